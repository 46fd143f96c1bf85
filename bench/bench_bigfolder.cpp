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
// changed less than ClipFolderQuietMs before is listed again at each announcement). The window here has its tick
// but was never shown, so nothing is listed ahead: these rows time the lookups themselves.
//
// Last, the clock started cold on such a folder, as users start it, each start a process of its own: the window
// loaded, its tick running, shown (the folders listed ahead after its first frame, or, for the figure before, not),
// the pointer coming in, and "Time" pressed SettleMs after the window was shown; then the same press as the
// listing ahead begins, the window's end at that moment and after the listing, when the listing was done, and
// the resident memory with and without the listing.
//
//   bench_bigfolder [files] [presses]        (defaults 200000 and 5; QT_QPA_PLATFORM=offscreen works)

#include "AppIdentity.h"
#include "ClipFolderLister.h"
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
#include "audio/Util.h"
#include "frmNirp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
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

// The clock's window on a mock clock at `at` of a fixed day and the real SDL device, started as the clock is, its
// tick running (not shown).
struct BenchClock
{
    explicit BenchClock(const QTime &at) : clock(QDateTime(QDate(2026, 10, 21), at))
    {
        window = loadWindow(NirpServices{&clock, &random, &boxes, &files, &device});
        startTick(*window);
    }
    MockClock clock;
    FixedStartRandom random;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialog files;
    SdlClipDevice sdl;
    StampingDevice device{sdl};
    std::unique_ptr<frmNirp> window;
};

// How long after the window is shown "Time" is pressed in a cold start. A user sees the window come, finds the
// button and moves the pointer there: a second is quick for that, and the listing ahead takes some 50 ms of it.
constexpr int SettleMs = 1000;

// 20 ms of silence, the clips of every bench here.
QByteArray shortClip()
{
    QList<qint16> silence(441, 0);
    return monoPcm16Wav(silence, 22050);
}

void makeEmptyFiles(const QString &folder, int files)
{
    std::printf("Making %d files in %s...\n", files, qPrintable(folder));
    std::fflush(stdout);
    for (int i = 0; i < files; ++i) {
        const QByteArray name =
            QFile::encodeName(folder) + "/filler" + QByteArray::number(i).rightJustified(6, '0') + ".txt";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One cold start in this process, in the working folder made by coldStarts(); prints its figures on one line:
// the first press's time to its first clip queued (ms), the folder listings it made, the listings it waited for,
// the resident memory just before it (MiB), when the listing ahead was done after the window was shown (ms, -1:
// none was), and how long the window took to go (ms). Modes: "before" (shown, nothing listed ahead), "ahead"
// (shown as the clock shows it), "during" (the press as the listing ahead begins), "end" (the window goes then).
int coldStart(const QString &mode)
{
    BenchClock bench(QTime(7, 5, 30));
    StampingDevice &device = bench.device;
    std::unique_ptr<frmNirp> &window = bench.window;
    frmNirp &w = *window;
    std::atomic<bool> listing{false};
    setClipFolderListingProbe([&](const QString &folder) {
        if (folder == u"English"_s)
            listing = true;
    });
    QElapsedTimer shown;
    double listedAt = -1;
    QObject::connect(&w.folderLister(), &ClipFolderLister::listed, &w,
                     [&] { listedAt = double(shown.nsecsElapsed()) / 1e6; });
    shown.start();
    if (mode == u"before"_s) {
        setIconAfterFirstFrame(&w);
        w.show();
    } else {
        showClockWindow(w);
    }
    // The pointer comes in over the window, as it does before a click: the clip device gets ready.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(w.windowHandle(), &enter);
    if (mode == u"during"_s || mode == u"end"_s) {
        while (!listing)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    } else {
        runEventLoop(SettleMs);
    }
    const double rss = nirpbench::statusMiB(QCoreApplication::applicationPid(), "VmRSS");
    const int listings = clipFolderListings();
    const int awaited = clipFolderListingsAwaited();
    double firstMs = -1;
    if (mode != u"end"_s) {
        device.arm();
        w.cmdNowTime_Click();
        firstMs = device.firstPlayMs();
    }
    const int pressListings = clipFolderListings() - listings;
    const int pressAwaited = clipFolderListingsAwaited() - awaited;
    QElapsedTimer ending;
    ending.start();
    window.reset();
    const double endMs = double(ending.nsecsElapsed()) / 1e6;
    setClipFolderListingProbe(nullptr);
    std::printf("%.3f %d %d %.2f %.1f %.3f\n", firstMs, pressListings, pressAwaited, rss, listedAt, endMs);
    return 0;
}

// The clock started cold, `presses` times in each mode of coldStart(), on a folder of `files` files whose clips
// are all named in another letter case.
void coldStarts(int files, int presses)
{
    QTemporaryDir cold;
    QDir dir(cold.path());
    dir.mkdir(u"English"_s);
    const QByteArray clip = shortClip();
    for (const QString &name : requiredClips(u"En"_s)) {
        QFile f(cold.filePath(u"English/"_s + name.toUpper()));
        if (f.open(QIODevice::WriteOnly))
            f.write(clip);
    }
    makeEmptyFiles(cold.filePath(u"English"_s), files);
    {
        QFile ini(cold.filePath(u"nirp01.ini"_s));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("*EngloNEn\r\nEnglish\r\n*Language\r\nEnglish\r\n");
    }
    // A voice folder is made long before the clock starts on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(ClipFolderQuietMs + 500));

    struct Figures
    {
        QList<double> first, rss, listedAt, end;
        int listings = 0, awaited = 0;
    };
    const auto run = [&](const char *mode) {
        Figures f;
        for (int i = 0; i < presses; ++i) {
            QProcess child;
            child.setWorkingDirectory(cold.path());
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {u"--cold-start"_s, QString::fromLatin1(mode)});
            child.waitForFinished(60000);
            const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
            if (v.size() != 6) {
                std::printf("cold start (%s) failed\n", mode);
                continue;
            }
            f.first << v[0].toDouble();
            f.listings = std::max(f.listings, v[1].toInt());
            f.awaited = std::max(f.awaited, v[2].toInt());
            f.rss << v[3].toDouble();
            f.listedAt << v[4].toDouble();
            f.end << v[5].toDouble();
        }
        return f;
    };
    const Figures before = run("before");
    const Figures ahead = run("ahead");
    const Figures during = run("during");
    const Figures end = run("end");
    if (before.first.isEmpty() || ahead.first.isEmpty() || during.first.isEmpty() || end.end.isEmpty())
        return;

    std::printf("\nThe clock started cold, every clip in another letter case (%d starts a row, a process each)\n",
                presses);
    std::printf("%-58s %10s %10s %9s %7s\n", "", "median ms", "max ms", "listings", "waited");
    const auto row = [](const char *what, const QList<double> &ms, int listings, int awaited) {
        std::printf("%-58s %10.1f %10.1f", what, median(ms), *std::max_element(ms.begin(), ms.end()));
        if (listings >= 0)
            std::printf(" %9d %7d", listings, awaited);
        std::printf("\n");
    };
    char settled[80];
    std::snprintf(settled, sizeof settled, "first press %d ms after shown, nothing listed ahead", SettleMs);
    row(settled, before.first, before.listings, before.awaited);
    std::snprintf(settled, sizeof settled, "first press %d ms after shown, listed ahead", SettleMs);
    row(settled, ahead.first, ahead.listings, ahead.awaited);
    row("first press as the listing ahead begins", during.first, during.listings, during.awaited);
    row("  listing ahead done, after the window was shown", ahead.listedAt, -1, 0);
    row("window's end as the listing ahead begins", end.end, -1, 0);
    row("window's end, nothing listed ahead", before.end, -1, 0);
    std::printf("%-58s %10.1f MiB\n", "resident before the press, nothing listed ahead", median(before.rss));
    std::printf("%-58s %10.1f MiB\n", "resident before the press, listed ahead", median(ahead.rss));
    std::printf("%-58s %10.1f MiB\n", "  the listing's part", median(ahead.rss) - median(before.rss));
    std::printf("(%d files in the folder)\n", files);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("SDL_AUDIODRIVER", qgetenv("SDL_AUDIODRIVER").isEmpty() ? "dummy" : qgetenv("SDL_AUDIODRIVER"));
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--cold-start") == 0)
        return coldStart(QString::fromLatin1(argv[2]));
    const int files = argc >= 2 ? std::max(0, atoi(argv[1])) : 200000;
    const int presses = argc >= 3 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QDir().mkdir(u"English"_s);
    const QTime at(7, 5, 30);
    const QStringList paths = announcementPaths(u"English"_s, at);

    // 20 ms clips for everything "En" needs, but the hour clip of the announcement.
    const QByteArray clip = shortClip();
    const QString missing = hostPathOf(paths.value(0));
    for (const QString &name : requiredClips(u"En"_s)) {
        const QString path = u"English/"_s + name;
        if (path == missing)
            continue;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(clip);
    }
    makeEmptyFiles(u"English"_s, files);
    {
        QFile ini(u"nirp01.ini"_s);
        if (ini.open(QIODevice::WriteOnly))
            ini.write("*EngloNEn\r\nEnglish\r\n*Language\r\nEnglish\r\n");
    }

    BenchClock bench(at);
    MockClock &clock = bench.clock;
    StampingDevice &device = bench.device;
    std::unique_ptr<frmNirp> &window = bench.window;
    frmNirp &w = *window;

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

    // The same folder, its listing kept, as the clock running keeps it: the folder changes (its clips renamed
    // again, 07H.WAV to 07H.wav), the clock's ticks go on, and "Time" is pressed ChangeSettleMs later. A user who
    // renamed the clips then turns back to the clock: by then the folder has been left alone ClipFolderQuietMs,
    // a tick (one a second) has seen the change, and its listing ahead (some 50 ms) is done.
    constexpr int ChangeSettleMs = ClipFolderQuietMs + 1500;
    w.startListingAhead();
    QEventLoop untilListed;
    QObject::connect(&w.folderLister(), &ClipFolderLister::listed, &untilListed, &QEventLoop::quit);
    QTimer::singleShot(10000, &untilListed, &QEventLoop::quit);
    untilListed.exec();
    for (const QString &name : clipNames) {
        const QString upper = name.toUpper();
        QFile::rename(u"English/"_s + upper, u"English/"_s + upper.chopped(4) + u".wav"_s);
    }
    // The mock clock follows the real one, so that each tick sees a new second.
    QElapsedTimer changed;
    changed.start();
    while (!changed.hasExpired(ChangeSettleMs)) {
        clock.set(at.addMSecs(int(changed.elapsed())));
        runEventLoop(50);
    }
    const int listingsBefore = clipFolderListings();
    const QList<double> afterChange = firstSounds(1);
    std::printf("%-58s %10.1f %10.1f %9d\n", "other case, first press after a change, clock running",
                median(afterChange), afterChange.value(0), clipFolderListings() - listingsBefore);
    std::printf("(the clips renamed again, \"Time\" pressed %d ms later)\n", ChangeSettleMs);

    window.reset();
    coldStarts(files, presses);
    return 0;
}
