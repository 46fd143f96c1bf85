// Writes the fuzzer's seed corpus into the folder named by the argument: the example settings file as it is
// (CR LF), and the same with lone LF and lone CR line ends.
#include "ExampleFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_settings_seeds FOLDER\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const struct
    {
        const char *name;
        const char *eol;
    } endings[] = {{"crlf", "\r\n"}, {"lf", "\n"}, {"cr", "\r"}};
    for (const auto &e : endings) {
        QByteArray seed = exampleSettingsFile;
        seed.replace("\r\n", e.eol);
        QFile f(dir + QStringLiteral("/example-") + QString::fromLatin1(e.name) + QStringLiteral(".ini"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(seed) != seed.size()) {
            std::fprintf(stderr, "fuzz_settings_seeds: cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
    }
    return 0;
}
