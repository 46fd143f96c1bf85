// nirp-voices: makes and checks the clock's voice folders with espeak-ng.
#include "Setup.h"
#include "Voices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString usageText = uR"(usage:
  nirp-voices [--time] make LANGUAGE FOLDER   write every clip LANGUAGE's grammar type needs into FOLDER
  nirp-voices [--time] make all ROOT          make every language into ROOT/<its folder name>
  nirp-voices check FOLDER TYPE               name each clip of grammar TYPE that is missing, unreadable
                                              or silent in FOLDER; exit status 0 only when none is
  nirp-voices list                            one line per language: ID, TYPE, FOLDER, SLOT (tab-separated)
  nirp-voices say LANGUAGE HH:MM              the clips, and their words, spoken at a 24-hour time
  nirp-voices setup DIR                       prepare the clock's folder DIR: make the missing or bad clips of
                                              every language (good clips are kept) and, when DIR has no
                                              nirp01.ini, write a starter one; prints nothing when DIR is complete
  nirp-voices --help                          this text
LANGUAGE is an ID from the list; TYPE one of Ja En Th Da It Ge Ta Sp Fr Ru Ch.
--time prints the time taken on standard error.
)"_s;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    const bool timed = args.removeAll(u"--time"_s) > 0;
    if (args.isEmpty() || args == QStringList{u"--help"_s} || args == QStringList{u"-h"_s}) {
        out << usageText;
        return voices::ExitOk;
    }

    QElapsedTimer clock;
    clock.start();
    int rc = -1;
    const QString verb = args.first();
    if (verb == u"make" && args.size() == 3)
        rc = voices::makeVoices(args[1], args[2], out, err);
    else if (verb == u"check" && args.size() == 3)
        rc = voices::checkFolder(args[1], args[2], out, err);
    else if (verb == u"list" && args.size() == 1)
        rc = voices::listLanguages(out);
    else if (verb == u"say" && args.size() == 3)
        rc = voices::sayTime(args[1], args[2], out, err);
    else if (verb == u"setup" && args.size() == 2 && !args[1].isEmpty())
        rc = voices::setupFolder(args[1], out, err);

    if (rc == -1 || rc == voices::ExitUsage) {
        err << usageText;
        return voices::ExitUsage;
    }
    if (timed)
        err << u"%1: %2 ms"_s.arg(verb).arg(clock.elapsed()) << Qt::endl;
    return rc;
}
