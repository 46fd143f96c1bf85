// Resident memory over many announcements: the real clip device and the "En" grammar speak the minutes of the
// day one after another from a folder of short generated clips, and the resident set is printed after 10, 100,
// 500 and the last announcement. Memory that grows with every clip shows as a rising column.
//
//   bench_soak [announcements]      (default 1000; SDL's dummy driver unless SDL_AUDIODRIVER says otherwise)
#include "Announce.h"
#include "ClipNames.h"
#include "ClipPath.h"
#include "Grammars.h"
#include "NirpState.h"
#include "PlayWav.h"
#include "SdlClipDevice.h"
#include "TestFiles.h"
#include "TestWav.h"
#include "TimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

long residentKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (total < 1) {
        std::fprintf(stderr, "usage: bench_soak [announcements]\n");
        return 2;
    }

    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path()))
        return 1;
    // Every "En" clip: a 15 ms tone, so the run measures the device, not the length of the clips.
    for (const QString &name : requiredClips(u"En"_s))
        writeFile(work.filePath(u"English/"_s + name), toneWav({440, 15, 48000, 1, Enc::S16}));

    SdlClipDevice device;
    NirpState state;
    state.LangFolder = u"English"_s;
    state.CurLangType = u"En"_s;
    QElapsedTimer timer;
    timer.start();
    long after100 = -1;
    std::printf("announcements  resident kB\n");
    for (int i = 1; i <= total; ++i) {
        // The time text and its pieces as the "Time" button makes them.
        const int minuteOfDay = (i * 7) % (24 * 60);
        state.TimeText = FormatTime12(state, clockText(QTime(minuteOfDay / 60, minuteOfDay % 60)));
        cutTimeText(state);
        const ClipFolderScope folders;
        SpeakByType(
            state, state.TimeText.left(2), [&](const QString &path) { PlayWav(device, path); },
            [&](const QStringList &paths) { device.prefetch(paths); });
        if (i == 10 || i == 100 || i == 500 || i == total) {
            const long kb = residentKb();
            if (i == 100)
                after100 = kb;
            std::printf("%13d  %11ld\n", i, kb);
            std::fflush(stdout);
        }
    }
    const long last = residentKb();
    std::printf("%d announcements in %.1f s\n", total, timer.elapsed() / 1000.0);
    if (after100 >= 0 && total > 100)
        std::printf("growth from 100 to %d announcements: %ld kB (goal: under 512 kB)\n", total, last - after100);
    return 0;
}
