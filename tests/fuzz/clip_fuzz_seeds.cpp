// Writes the seed corpus of the clip decoder's fuzz target into the folder given as the only argument.
#include "TestFiles.h"
#include "TestWav.h"

#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir))
        return 1;
    for (const auto &[name, bytes] : clipSeeds()) {
        if (!writeFile(dir + u'/' + name + QStringLiteral(".wav"), bytes))
            return 1;
    }
    return 0;
}
