// A language folder of 200,000 files with one clip missing: how long a press of "Time" holds the window, from
// the press to the return of its handler, through the real window, the real SDL device (any driver; "dummy"
// without a sound card) and short real clips; first with the hour clip missing, then with all of the
// announcement's clips missing. It also times that announcement's clip lookups alone, one by one and inside one
// ClipFolderScope, and counts the folder listings.
//
// Then the same folder with every clip there but named in another letter case than the grammar's (07H.WAV for
// 07h.wav), beside the exact names: the press to the first clip's start being queued to the output (the first
// sound but for the output's own latency), the first press in the folder apart from the ones after it, and the
// first clip's lookup alone. The folder is left alone for a few seconds before, as a voice folder is (a folder
// changed less than ClipFolderQuietMs before is listed again at each announcement).
//
//   bench_bigfolder [files] [presses]        (defaults 200000 and 5; QT_QPA_PLATFORM=offscreen works)

#include "ClipNames.h"
#include "ClipPath.h"
#include "Grammars.h"
#include "MockClock.h"
#include "NirpState.h"
#include "RandomSource.h"
#include "ScriptedFileDialog.h"
#include "ScriptedMessageBoxes.h"
#include "SdlClipDevice.h"
#include "Startup.h"
#include "TestWav.h"
#include "frmNirp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// The paths one announcement at `time` plays in `folder` with the "En" grammar.
QStringList announcementPaths(const QString &folder, const QTime &time)
{
    NirpState state;
    state.LangFolder = folder;
    state.CurLangType = u"En"_s;
    state.HourText = u"%1"_s.arg(time.hour() % 12 == 0 ? 12 : time.hour() % 12, 2, 10, QChar(u'0'));
    state.MinTens = QString::number(time.minute() / 10);
    state.MinOnes = QString::number(time.minute() % 10);
    QStringList paths;
    SpeakByType(state, time.hour() < 12 ? u"AM"_s : u"PM"_s, [&](const QString &p) { paths << p; });
    return paths;
}

// The clip device the window drives, passed through to the real one; it notes when the first "PLAY" after
// arm() has returned, which is when that clip's start is in the output's queue.
class StampingDevice final : public ClipDevice
{
public:
    explicit StampingDevice(ClipDevice &inner) : m_inner(inner)
    {
        connect(&m_inner, &ClipDevice::Done, this, &ClipDevice::Done);
    }
    void arm()
    {
        m_played = -1;
        m_timer.start();
    }
    // Milliseconds from arm() to the first "PLAY"'s return, -1 before it.
    double firstPlayMs() const { return m_played < 0 ? -1 : double(m_played) / 1e6; }

    void setNotify(bool on) override { m_inner.setNotify(on); }
    void setWait(bool on) override { m_inner.setWait(on); }
    void setFileName(const QString &path) override { m_inner.setFileName(path); }
    void setCommand(const QString &command) override
    {
        m_inner.setCommand(command);
        if (command == u"PLAY"_s && m_played < 0 && m_timer.isValid())
            m_played = m_timer.nsecsElapsed();
    }
    int Mode() const override { return m_inner.Mode(); }
    void prefetch(const QStringList &clipPaths) override { m_inner.prefetch(clipPaths); }
    void expectSoon() override { m_inner.expectSoon(); }
    qint64 clipLengthMs() const override { return m_inner.clipLengthMs(); }
    qint64 remainingMs() const override { return m_inner.remainingMs(); }

private:
    ClipDevice &m_inner;
    QElapsedTimer m_timer;
    qint64 m_played = -1;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("SDL_AUDIODRIVER", qgetenv("SDL_AUDIODRIVER").isEmpty() ? "dummy" : qgetenv("SDL_AUDIODRIVER"));
    QApplication app(argc, argv);
    const int files = argc >= 2 ? std::max(0, atoi(argv[1])) : 200000;
    const int presses = argc >= 3 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QDir().mkdir(u"English"_s);
    const QTime at(7, 5, 30);
    const QStringList paths = announcementPaths(u"English"_s, at);

    // 20 ms clips for everything "En" needs, but the hour clip of the announcement.
    QList<qint16> silence(441, 0);
    const QByteArray clip = monoPcm16Wav(silence, 22050);
    const QString missing = hostPathOf(paths.value(0));
    for (const QString &name : requiredClips(u"En"_s)) {
        const QString path = u"English/"_s + name;
        if (path == missing)
            continue;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(clip);
    }
    std::printf("Making %d files in the language folder...\n", files);
    std::fflush(stdout);
    for (int i = 0; i < files; ++i) {
        const QByteArray name = QByteArray("English/filler") + QByteArray::number(i).rightJustified(6, '0') + ".txt";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    {
        QFile ini(u"nirp01.ini"_s);
        if (ini.open(QIODevice::WriteOnly))
            ini.write("*EngloNEn\r\nEnglish\r\n*Language\r\nEnglish\r\n");
    }

    MockClock clock(QDateTime(QDate(2026, 10, 21), at));
    FixedStartRandom random;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialog files_;
    SdlClipDevice sdl;
    StampingDevice device(sdl);
    // Started as the clock is, its tick running.
    const std::unique_ptr<frmNirp> window = loadWindow(NirpServices{&clock, &random, &boxes, &files_, &device});
    frmNirp &w = *window;
    startTick(w);

    std::printf("Announcement: %s\n", qPrintable(paths.join(u", "_s)));
    std::printf("%-58s %10s %10s %9s\n", "", "median ms", "max ms", "listings");
    const auto row = [](const char *what, const QList<double> &ms, int listings) {
        std::printf("%-58s %10.1f %10.1f %9d\n", what, median(ms), *std::max_element(ms.begin(), ms.end()), listings);
    };
    // Runs `step` once per press and prints its times and the folder listings of the last run.
    const auto measure = [&](const char *what, const std::function<void()> &step) {
        QList<double> ms;
        int listings = 0;
        for (int i = 0; i < presses; ++i) {
            const int before = clipFolderListings();
            QElapsedTimer t;
            t.start();
            step();
            ms << double(t.nsecsElapsed()) / 1e6;
            listings = clipFolderListings() - before;
        }
        row(what, ms, listings);
    };
    const auto press = [&](const char *what) { measure(what, [&] { w.cmdNowTime_Click(); }); };
    const auto lookups = [&](const char *what, bool scoped) {
        measure(what, [&] {
            std::optional<ClipFolderScope> scope;
            if (scoped)
                scope.emplace();
            for (const QString &p : paths)
                resolveClipFile(p);
        });
    };

    press("press to return of \"Time\", the hour clip missing");
    for (const QString &p : paths)
        QFile::remove(hostPathOf(p));
    press("press to return of \"Time\", all three clips missing");
    lookups("  its clip lookups one by one, no scope", false);
    lookups("  the same lookups inside one ClipFolderScope", true);
    std::printf("(%d files in the folder, %d presses)\n", files, presses);

    // The case-mismatch folder.
    for (const QString &p : paths) {
        QFile f(hostPathOf(p));
        if (f.open(QIODevice::WriteOnly))
            f.write(clip);
    }
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(ClipFolderQuietMs + 500)); };
    // Presses "Time" `count` times; the times from each press to its first clip's start queued.
    const auto firstSounds = [&](int count) {
        QList<double> ms;
        for (int i = 0; i < count; ++i) {
            device.arm();
            w.cmdNowTime_Click();
            ms << device.firstPlayMs();
        }
        return ms;
    };
    std::printf("\nThe clips all there, named as the grammar says or in another letter case\n");
    std::printf("%-58s %10s %10s %9s\n", "", "median ms", "max ms", "");
    const auto rowOf = [](const char *what, const QList<double> &ms) {
        std::printf("%-58s %10.1f %10.1f\n", what, median(ms), *std::max_element(ms.begin(), ms.end()));
    };
    settle();
    firstSounds(1); // the output opens and SDL is loaded, as for any first press
    rowOf("press to first clip queued, exact names", firstSounds(presses));

    const QStringList clipNames = QDir(u"English"_s).entryList({u"*.wav"_s}, QDir::Files);
    for (const QString &name : clipNames)
        QFile::rename(u"English/"_s + name, u"English/"_s + name.toUpper());
    settle();
    rowOf("press to first clip queued, other case, first press", firstSounds(1));
    rowOf("press to first clip queued, other case, later presses", firstSounds(presses));
    measure("  the first clip's lookup alone, in a scope of its own", [&] {
        const ClipFolderScope scope;
        resolveClipFile(paths.value(0));
    });
    std::printf("(%d clips renamed to upper case)\n", int(clipNames.size()));
    return 0;
}
