// The clip device's plan for an announcement due at a moment known ahead, against SDL's disk driver, which
// records what would have been heard: the clips handed in ahead are the ones the announcement plays, once and
// in order; anything else the caller does instead drops the plan and plays as without one.

#include "PlayWav.h"
#include "SdlClipDevice.h"
#include "TestFiles.h"
#include "TestWav.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// How far ahead the tests plan: past the output's warm-up, as the clock's tick a second ahead is.
constexpr int LeadMs = 700;

// One stretch of sound in the recording: its first frame, its length, and its pitch at the start and the end.
struct Stretch
{
    qsizetype begin = 0;
    double ms = 0;
    double startHz = 0, endHz = 0;
};

class StrokeOutput
{
public:
    StrokeOutput() : m_path(m_dir.filePath(u"out.raw"_s))
    {
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_path));
        device = std::make_unique<SdlClipDevice>();
        // A loaded test machine may take its time to open a file or to write it.
        device->setOpenWaitMs(30000);
        device->setStalledOutputMs(30000);
    }
    QString clip(const QString &name, const Tone &tone) const
    {
        writeFile(m_dir.filePath(name), toneWav(tone));
        return m_dir.filePath(name);
    }
    // The announcement's moment, LeadMs from now, on the wall clock and on the steady one.
    QDateTime moment()
    {
        m_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(LeadMs);
        return QDateTime::currentDateTime().addMSecs(LeadMs);
    }
    // Until `beforeMs` before the moment.
    void waitForMoment(int beforeMs = 0) const
    {
        std::this_thread::sleep_until(m_at - std::chrono::milliseconds(beforeMs));
    }
    // Closes the output; the stretches of sound it wrote, split by a millisecond or more of silence.
    QList<Stretch> heard()
    {
        const SdlClipDevice::OutputFormat fmt = device->outputFormat();
        device.reset();
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly) || fmt.channels <= 0)
            return {};
        const QByteArray raw = f.readAll();
        QList<qint16> s(raw.size() / fmt.frameBytes());
        for (qsizetype i = 0; i < s.size(); ++i)
            std::memcpy(&s[i], raw.constData() + i * fmt.frameBytes(), 2);
        QList<Stretch> out;
        const qsizetype gap = fmt.rate / 1000;
        qsizetype quiet = gap, begin = -1;
        for (qsizetype i = 0; i <= s.size(); ++i) {
            const bool sound = i < s.size() && std::abs(int(s[i])) > 16;
            if (sound && begin < 0)
                begin = i;
            quiet = sound ? 0 : quiet + 1;
            if (begin >= 0 && (quiet >= gap || i == s.size())) {
                const qsizetype end = i - quiet + 1;
                const qsizetype window = std::min<qsizetype>(fmt.rate / 50, (end - begin) / 2);
                out.append({begin, 1000.0 * double(end - begin) / fmt.rate, pitch(s, begin, begin + window, fmt.rate),
                            pitch(s, end - window, end, fmt.rate)});
                begin = -1;
            }
        }
        return out;
    }
    std::unique_ptr<SdlClipDevice> device;

private:
    // Upward zero crossings a second.
    static double pitch(const QList<qint16> &s, qsizetype from, qsizetype to, int rate)
    {
        int up = 0;
        for (qsizetype i = from + 1; i < to; ++i)
            up += s[i - 1] < 0 && s[i] >= 0 ? 1 : 0;
        return to > from ? up * double(rate) / double(to - from) : 0;
    }
    QTemporaryDir m_dir;
    QString m_path;
    std::chrono::steady_clock::time_point m_at;
};

bool near(double hz, double expected)
{
    return std::abs(hz - expected) < expected * 0.1;
}

} // namespace

class TestStrokePlan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void plannedClipsPlayOnce();
    void otherAnnouncementsDropThePlan_data();
    void otherAnnouncementsDropThePlan();
    void unclaimedPlanPlaysNothingMore();
};

void TestStrokePlan::plannedClipsPlayOnce()
{
    // Handed in ahead, the clips play when the announcement comes: once, in order, joined, after silence.
    StrokeOutput out;
    const QString a = out.clip(u"a.wav"_s, {440, 200});
    const QString b = out.clip(u"b.wav"_s, {880, 100, 22050});
    SdlClipDevice &device = *out.device;
    device.expectAt(out.moment(), {a, b});
    QVERIFY(device.planned());
    QVERIFY(device.outputOpen());
    out.waitForMoment();
    device.prefetch({a, b});
    PlayWav(device, a);
    PlayWav(device, b);
    QVERIFY(!device.planned());
    QCOMPARE(device.outputOpenings(), 1);
    const QList<Stretch> heard = out.heard();
    QCOMPARE(heard.size(), 1);
    QVERIFY2(std::abs(heard[0].ms - 300) < 3, qPrintable(u"%1 ms of sound"_s.arg(heard[0].ms)));
    QVERIFY2(near(heard[0].startHz, 440) && near(heard[0].endHz, 880),
             qPrintable(u"%1 Hz, then %2 Hz"_s.arg(heard[0].startHz).arg(heard[0].endHz)));
    QVERIFY(heard[0].begin > 0); // the plan's silence before it
}

void TestStrokePlan::otherAnnouncementsDropThePlan_data()
{
    // The other announcement comes this long before the moment (before any of the plan's sound has gone to
    // the output), with a prefetch() or as a clip nobody announced.
    QTest::addColumn<int>("beforeMs");
    QTest::addColumn<bool>("prefetched");
    QTest::newRow("other clips shortly before the moment") << 300 << true;
    QTest::newRow("a press during the lead-in") << LeadMs << true;
    QTest::newRow("a clip nobody announced") << LeadMs << false;
}

void TestStrokePlan::otherAnnouncementsDropThePlan()
{
    QFETCH(int, beforeMs);
    QFETCH(bool, prefetched);
    StrokeOutput out;
    const QString a = out.clip(u"a.wav"_s, {440, 200});
    const QString b = out.clip(u"b.wav"_s, {880, 100});
    SdlClipDevice &device = *out.device;
    device.expectAt(out.moment(), {a});
    out.waitForMoment(beforeMs);
    if (prefetched)
        device.prefetch({b});
    PlayWav(device, b);
    QVERIFY(!device.planned());
    const QList<Stretch> heard = out.heard();
    QCOMPARE(heard.size(), 1);
    QVERIFY2(std::abs(heard[0].ms - 100) < 3, qPrintable(u"%1 ms of sound"_s.arg(heard[0].ms)));
    QVERIFY(near(heard[0].startHz, 880));
}

void TestStrokePlan::unclaimedPlanPlaysNothingMore()
{
    // The tick that was to take it does not announce (the schedule changed): dropped, nothing plays; and a
    // plan nobody takes or drops is let go by the device itself.
    StrokeOutput out;
    const QString a = out.clip(u"a.wav"_s, {440, 200});
    SdlClipDevice &device = *out.device;
    device.expectAt(out.moment(), {a});
    device.expectAt({}, {});
    QVERIFY(!device.planned());
    out.waitForMoment();
    QTest::qWait(300);
    device.expectAt(out.moment(), {a});
    QVERIFY(device.planned());
    QTRY_VERIFY_WITH_TIMEOUT(!device.planned(), LeadMs + SdlClipDevice::PlanLateMs + 5000);
    QVERIFY(out.heard().size() <= 1);
}

QTEST_GUILESS_MAIN(TestStrokePlan)
#include "tst_strokeplan.moc"
