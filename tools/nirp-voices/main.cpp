// nirp-voices: makes and checks the clock's voice folders with flite and espeak-ng.
#include "Setup.h"
#include "Voices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Goes to standard output when help is asked for or no argument is given, and to standard error
// after a command line that cannot be used, so a script reading the output never takes it for a
// result.
const QString usageText = uR"(usage:
  nirp-voices [--time] make LANGUAGE FOLDER [--replace]
                                write every clip LANGUAGE's grammar type needs into FOLDER; in a folder made
                                by nirp-voices, clips changed since it made them are kept
  nirp-voices [--time] make all ROOT [--replace]
                                make every language into ROOT/<its folder name>
  nirp-voices check FOLDER TYPE name each clip of grammar TYPE that the clock would skip in FOLDER (missing,
                                unreadable, cut short, too large, silent); exit status 0 only when none is
  nirp-voices list              one line per language: ID, TYPE, FOLDER, SLOT (tab-separated)
  nirp-voices say LANGUAGE HH:MM
                                the clips, and their words, spoken at a 24-hour time
  nirp-voices setup DIR         prepare the clock's folder DIR: make the missing clips of every language, remake
                                the bad or outdated ones nirp-voices made there (never a clip you recorded or
                                changed) and, when DIR has no nirp01.ini, write a starter one; prints nothing
                                when DIR is complete, and leaves DIR/.nirp-voices.stamp, by which nirp-prepare
                                skips this check while nothing it looked at changes
  nirp-voices --help            this text
  nirp-voices --version         the version
LANGUAGE is an ID or a folder name from the list, in any letter case; TYPE one of Ja En Th Da It Ge Ta Sp Fr Ru Ch.
--replace also replaces clips nirp-voices did not make, or that were changed since, and names each one.
A folder that holds clips but no nirp-voices.manifest is left alone unless --replace is given.
--time prints the time taken on standard error.
)"_s;

// The positional arguments as the bytes they came as, or nothing when they cannot be told apart from the
// options. Qt decodes every argument as UTF-8, and a byte that is not UTF-8 comes back as another one.
QList<QByteArray> rawPositionals(int argc, char **argv, qsizetype expected)
{
    QList<QByteArray> raw;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        // Has to sort arguments as QCommandLineParser does: "--" ends the options and a lone "-"
        // is positional. It works because no option here takes a value; with one that did, "--opt
        // x" would count x as positional and spoil the match.
        if (!optionsEnd && a == "--")
            optionsEnd = true;
        else if (optionsEnd || !a.startsWith('-') || a == "-")
            raw.append(a);
    }
    // The lists are paired by index, so a differing count makes all of it useless. The empty list
    // gives a null name later, and usableFolder then keeps the decoded one.
    return raw.size() == expected ? raw : QList<QByteArray>{};
}

// Makes the parents first, then the folder itself, and stops at the first real failure.
bool makeFolders(const QByteArray &path)
{
    // The search starts at 1 to step over the slash of an absolute path: "/a/b" makes "/a" here
    // and "/a/b" below.
    for (qsizetype at = path.indexOf('/', 1); at != -1; at = path.indexOf('/', at + 1))
        if (::mkdir(path.left(at).constData(), 0777) != 0 && errno != EEXIST)
            return false;
    // EEXIST is also what a plain file of that name gives, so true does not prove that a folder is
    // there.
    return ::mkdir(path.constData(), 0777) == 0 || errno == EEXIST;
}

// The folder argument `decoded`, whose bytes were `raw`, as a name the rest of the program can open. A name
// that does not survive decoding (not UTF-8, whatever the locale) is made when `create` asks for it and
// becomes the working folder, named ".", so that the clips land in the folder given, byte for byte; nothing
// when that folder cannot be entered.
std::optional<QString> usableFolder(const QString &decoded, const QByteArray &raw, bool create)
{
    // A byte such as 0xE9 alone decodes to U+FFFD, which encodes as three other bytes, so the
    // comparison fails and the name needs the detour below.
    if (raw.isNull() || QFile::encodeName(decoded) == raw)
        return decoded;
    // The result can be ignored, because a folder that could not be made also fails the chdir.
    if (create)
        makeFolders(raw);
    // This moves the whole process, so relative paths used afterwards start from the new folder.
    // main reads the errno set here for its message.
    if (::chdir(raw.constData()) != 0)
        return std::nullopt;
    return u"."_s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"nirp-voices"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(NIRP_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"this text"_s);
    const QCommandLineOption version(u"version"_s, u"the version"_s);
    const QCommandLineOption time(u"time"_s, u"print the time taken"_s);
    const QCommandLineOption replace(u"replace"_s, u"replace clips nirp-voices did not make"_s);
    parser.addOptions({help, version, time, replace});
    // parse() only reports an error, where process() would print and exit by itself, so the text
    // and exit status stay under main's control.
    if (!parser.parse(app.arguments())) {
        err << parser.errorText() << u'\n' << usageText;
        return voices::ExitUsage;
    }
    QStringList args = parser.positionalArguments();
    const QList<QByteArray> raw = rawPositionals(argc, argv, args.size());
    if (parser.isSet(version) && args.isEmpty()) {
        out << u"nirp-voices %1"_s.arg(QCoreApplication::applicationVersion()) << Qt::endl;
        return voices::ExitOk;
    }
    if (parser.isSet(help) || (args.isEmpty() && !parser.isSet(version))) {
        out << usageText;
        return voices::ExitOk;
    }

    QElapsedTimer clock;
    clock.start();
    // -1 stands for "no verb ran" and ends in the usage text below.
    int rc = -1;
    const QString verb = args.value(0);
    const bool makes = verb == u"make";
    // The folder a verb works on, by the bytes it was named with.
    const qsizetype folderAt = makes && args.size() == 3              ? 2
                               : verb == u"check" && args.size() == 3 ? 1
                               : verb == u"setup" && args.size() == 2 ? 1
                                                                      : 0;
    // Resolving can create folders and change the working folder, so it waits until the command
    // line is one the chain below will run: "check X En --replace" touches nothing. Index 0 is the
    // verb itself and so can mean "no folder".
    if (folderAt > 0 && !args[folderAt].isEmpty() && !parser.isSet(version) && (makes || !parser.isSet(replace))) {
        // check only looks, so a missing folder must not be created for it.
        const std::optional<QString> folder = usableFolder(args[folderAt], raw.value(folderAt), verb != u"check");
        if (!folder) {
            err << u"nirp-voices: cannot use the folder %1: %2"_s.arg(args[folderAt],
                                                                      QString::fromLocal8Bit(std::strerror(errno)))
                << Qt::endl;
            return voices::ExitBad;
        }
        args[folderAt] = *folder;
    }
    // This branch comes first to keep a verb from running with an option it does not take; "list
    // --replace" ends in the usage text.
    if (parser.isSet(version) || (parser.isSet(replace) && !makes))
        rc = -1;
    else if (makes && args.size() == 3)
        rc = voices::makeVoices(args[1], args[2],
                                parser.isSet(replace) ? voices::Replace::Everything : voices::Replace::Ours, out, err);
    else if (verb == u"check" && args.size() == 3)
        rc = voices::checkFolder(args[1], args[2], out, err);
    else if (verb == u"list" && args.size() == 1)
        rc = voices::listLanguages(out);
    else if (verb == u"say" && args.size() == 3)
        rc = voices::sayTime(args[1], args[2], out, err);
    else if (verb == u"setup" && args.size() == 2 && !args[1].isEmpty())
        rc = voices::setupFolder(args[1], out, err);

    // A verb can also reject its own arguments with ExitUsage, which is answered like an unknown
    // verb, without a time.
    if (rc == -1 || rc == voices::ExitUsage) {
        err << usageText;
        return voices::ExitUsage;
    }
    // Standard error keeps the tab-separated lines of list clean for a reader. The time includes
    // preparing the folder, and is printed for a failed verb too.
    if (parser.isSet(time))
        err << u"%1: %2 ms"_s.arg(verb).arg(clock.elapsed()) << Qt::endl;
    return rc;
}
