// The clip device's plan for an announcement due at a moment known ahead, against SDL's disk driver, which
// records what would have been heard: the clips handed in ahead are the ones the announcement plays, once and
// in order; anything else the caller does instead drops the plan and plays as without one.

#include "DiskOutput.h"
#include "PlayWav.h"
#include "SdlClipDevice.h"
#include "TestWav.h"

#include <QDateTime>
#include <QTest>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// How far ahead the tests plan: past the output's warm-up, as the clock's tick a second ahead is.
constexpr int LeadMs = 700;

// The announcement's moment, LeadMs from when it is made, on the wall clock and on the steady one.
class Moment
{
public:
    QDateTime make()
    {
        m_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(LeadMs);
        return QDateTime::currentDateTime().addMSecs(LeadMs);
    }
    // Until `beforeMs` before the moment.
    void waitFor(int beforeMs = 0) const { std::this_thread::sleep_until(m_at - std::chrono::milliseconds(beforeMs)); }

private:
    std::chrono::steady_clock::time_point m_at;
};

double lengthMs(const Recording &r, const std::pair<qsizetype, qsizetype> &span)
{
    return 1000.0 * double(span.second - span.first) / r.rate;
}

// The stretch of sound lasts `ms`, to within its edges' few samples; says how long it lasted when not.
bool lasts(const Recording &r, const std::pair<qsizetype, qsizetype> &span, double ms)
{
    if (std::abs(lengthMs(r, span) - ms) < 3)
        return true;
    qWarning("%.1f ms of sound, not %.1f", lengthMs(r, span), ms);
    return false;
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
    void planRightAfterAnAnnouncement();
};

void TestStrokePlan::plannedClipsPlayOnce()
{
    // Handed in ahead, the clips play when the announcement comes: once, in order, joined, after silence.
    DiskOutput out;
    Moment moment;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 200}));
    const QString b = out.clip(u"b.wav"_s, toneWav({880, 100, 22050}));
    SdlClipDevice &device = *out.device;
    device.expectAt(moment.make(), {a, b});
    QVERIFY(device.planned());
    QVERIFY(device.outputOpen());
    moment.waitFor();
    device.prefetch({a, b});
    PlayWav(device, a);
    PlayWav(device, b);
    QVERIFY(!device.planned());
    QCOMPARE(device.outputOpenings(), 1);
    const Recording r = out.read();
    const auto spans = soundSpans(r.mono);
    QCOMPARE(spans.size(), 1);
    QVERIFY(lasts(r, spans[0], 300));
    QCOMPARE(toneSequence(r, {440, 880}), (QList<double>{440, 880}));
    QVERIFY(spans[0].first > 0); // the plan's silence before it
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
    DiskOutput out;
    Moment moment;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 200}));
    const QString b = out.clip(u"b.wav"_s, toneWav({880, 100}));
    SdlClipDevice &device = *out.device;
    device.expectAt(moment.make(), {a});
    moment.waitFor(beforeMs);
    if (prefetched)
        device.prefetch({b});
    PlayWav(device, b);
    QVERIFY(!device.planned());
    const Recording r = out.read();
    const auto spans = soundSpans(r.mono);
    QCOMPARE(spans.size(), 1);
    QVERIFY(lasts(r, spans[0], 100));
    QCOMPARE(toneSequence(r, {440, 880}), QList<double>{880});
}

void TestStrokePlan::unclaimedPlanPlaysNothingMore()
{
    // The tick that was to take it does not announce (the schedule changed): dropped, nothing plays; and a
    // plan nobody takes or drops is let go by the device itself.
    DiskOutput out;
    Moment moment;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 200}));
    SdlClipDevice &device = *out.device;
    device.expectAt(moment.make(), {a});
    device.expectAt({}, {});
    QVERIFY(!device.planned());
    moment.waitFor();
    QTest::qWait(300);
    device.expectAt(moment.make(), {a});
    QVERIFY(device.planned());
    QTRY_VERIFY_WITH_TIMEOUT(!device.planned(), LeadMs + SdlClipDevice::PlanLateMs + 5000);
    QVERIFY(soundSpans(out.read().mono).size() <= 1);
}

void TestStrokePlan::planRightAfterAnAnnouncement()
{
    // The ringing plans its next step as soon as an announcement has returned, while its end is still queued:
    // that end plays whole, and the plan's clip after it, apart.
    DiskOutput out;
    Moment moment;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 300}));
    const QString b = out.clip(u"b.wav"_s, toneWav({880, 100}));
    SdlClipDevice &device = *out.device;
    device.prefetch({a});
    PlayWav(device, a);
    device.expectAt(moment.make(), {b});
    QVERIFY(device.planned());
    moment.waitFor();
    device.prefetch({b});
    PlayWav(device, b);
    QVERIFY(!device.planned());
    const Recording r = out.read();
    const auto spans = soundSpans(r.mono);
    QCOMPARE(spans.size(), 2);
    QVERIFY(lasts(r, spans[0], 300));
    QVERIFY(lasts(r, spans[1], 100));
    QCOMPARE(toneSequence(r, {440, 880}), (QList<double>{440, 880}));
}

QTEST_GUILESS_MAIN(TestStrokePlan)
#include "tst_strokeplan.moc"
