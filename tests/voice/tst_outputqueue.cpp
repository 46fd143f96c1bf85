#include "OutputQueue.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

QByteArray bytes(int n, char value)
{
    return QByteArray(n, value);
}

// What fill() hands out for a request of `len` bytes.
QByteArray filled(OutputQueue &q, int len)
{
    std::vector<std::uint8_t> out(size_t(len), 0xAA);
    q.fill(out.data(), len);
    return QByteArray(reinterpret_cast<const char *>(out.data()), len);
}

// Whether a fill() of sound's size, with nothing queued, is still waiting after a while and then returns
// exactly `sound` once it is appended.
bool waitsUntilAppended(OutputQueue &q, const QByteArray &sound)
{
    auto got = std::async(std::launch::async, [&] { return filled(q, int(sound.size())); });
    if (got.wait_for(std::chrono::milliseconds(100)) != std::future_status::timeout)
        return false;
    q.append(sound);
    return got.get() == sound;
}

} // namespace

class TestOutputQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fillsInOrder_data();
    void fillsInOrder();
    void waitsForSound();
    void closeLetsAWaitingFillGo();
    void clearDropsEverything();
    void shortFillWaitsForAWholeBuffer_data();
    void shortFillWaitsForAWholeBuffer();
    void waitsLongerWhileTheBufferBeforePlays_data();
    void waitsLongerWhileTheBufferBeforePlays();
    void nothingToComePadsAtOnce_data();
    void nothingToComePadsAtOnce();
    void placedSoundStartsAtItsFrame_data();
    void placedSoundStartsAtItsFrame();
    void droppedPlacingKeepsWhatCameBefore();
};

void TestOutputQueue::fillsInOrder_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<int>>("requests");
    QTest::addColumn<QList<QByteArray>>("expected");

    QTest::newRow("one chunk, exact") << QList<QByteArray>{"abcd"} << QList<int>{4} << QList<QByteArray>{"abcd"};
    QTest::newRow("across chunks") << QList<QByteArray>{"ab", "cd", "ef"} << QList<int>{3, 3}
                                   << QList<QByteArray>{"abc", "def"};
    QTest::newRow("last buffer padded with silence")
        << QList<QByteArray>{"abc"} << QList<int>{5} << QList<QByteArray>{QByteArray("abc") + bytes(2, 0)};
    QTest::newRow("empty chunks ignored")
        << QList<QByteArray>{"", "ab", ""} << QList<int>{2} << QList<QByteArray>{"ab"};
}

void TestOutputQueue::fillsInOrder()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<int>, requests);
    QFETCH(QList<QByteArray>, expected);
    OutputQueue q;
    std::int64_t total = 0;
    for (const QByteArray &c : chunks) {
        q.append(c);
        total += c.size();
    }
    QCOMPARE(q.queuedBytes(), total);
    for (qsizetype i = 0; i < requests.size(); ++i)
        QCOMPARE(filled(q, requests[i]), expected[i]);
    QCOMPARE(q.queuedBytes(), 0);
}

void TestOutputQueue::waitsForSound()
{
    // With nothing queued the output's thread sleeps in fill() instead of taking silence, until sound comes.
    OutputQueue q;
    QVERIFY(waitsUntilAppended(q, "wxyz"));
}

void TestOutputQueue::closeLetsAWaitingFillGo()
{
    OutputQueue q;
    auto got = std::async(std::launch::async, [&] { return filled(q, 4); });
    QCOMPARE(got.wait_for(50ms), std::future_status::timeout);
    q.close();
    QCOMPARE(got.get(), bytes(4, 0));
    // Closed, it never waits; what is still queued is handed out.
    QCOMPARE(filled(q, 2), bytes(2, 0));
    q.append("ab");
    QCOMPARE(filled(q, 2), QByteArray("ab"));
    // Opened again, it waits again.
    q.open();
    QVERIFY(waitsUntilAppended(q, "cd"));
}

void TestOutputQueue::clearDropsEverything()
{
    OutputQueue q;
    q.append("abcd");
    QCOMPARE(filled(q, 1), QByteArray("a")); // the front chunk partly handed out
    q.append("ef");
    q.clear();
    QCOMPARE(q.queuedBytes(), 0);
    q.append("gh");
    QCOMPARE(filled(q, 2), QByteArray("gh"));
}

void TestOutputQueue::shortFillWaitsForAWholeBuffer_data()
{
    QTest::addColumn<QByteArray>("later");
    QTest::addColumn<bool>("closeInstead");
    QTest::addColumn<QByteArray>("expected");

    // The next clip is queued a moment after the first: the buffer is all sound, no silence between them.
    QTest::newRow("the rest comes") << QByteArray("cd") << false << QByteArray("abcd");
    QTest::newRow("more than the rest comes") << QByteArray("cdef") << false << QByteArray("abcd");
    // The last clip's end: after the wait it is padded with silence.
    QTest::newRow("nothing comes") << QByteArray() << false << QByteArray("ab") + bytes(2, 0);
    // A closing output does not wait.
    QTest::newRow("the output closes") << QByteArray() << true << QByteArray("ab") + bytes(2, 0);
}

void TestOutputQueue::shortFillWaitsForAWholeBuffer()
{
    QFETCH(QByteArray, later);
    QFETCH(bool, closeInstead);
    QFETCH(QByteArray, expected);
    OutputQueue q;
    q.append("ab");
    QElapsedTimer took;
    took.start();
    auto got = std::async(std::launch::async, [&] { return filled(q, 4); });
    if (!later.isEmpty()) {
        std::this_thread::sleep_for(2ms);
        q.append(later);
    } else if (closeInstead) {
        q.close();
    }
    QCOMPARE(got.get(), expected);
    if (later.isEmpty() && !closeInstead)
        QVERIFY(took.elapsed() >= OutputQueue::ShortFillWait.count());
    QCOMPARE(q.queuedBytes(), later.size() > 2 ? later.size() - 2 : 0);
}

void TestOutputQueue::waitsLongerWhileTheBufferBeforePlays_data()
{
    QTest::addColumn<QByteArray>("before");      // what the buffer before is filled from
    QTest::addColumn<OutputQueue::Next>("next"); // what the queue is told comes next
    QTest::addColumn<int>("idleMs");             // how long the next fill waits with nothing queued
    QTest::addColumn<QByteArray>("expected");    // the next buffer: "ef", and "gh" 200 ms later

    using Next = OutputQueue::Next;
    // The buffers here play for 1 s: a fill after a buffer of sound waits up to 500 ms for more to come,
    // else ShortFillWait.
    QTest::newRow("after a buffer of sound") << QByteArray("abcd") << Next::More << 0 << QByteArray("efgh");
    QTest::newRow("after a buffer of sound, maybe more")
        << QByteArray("abcd") << Next::Unknown << 0 << QByteArray("ef") + bytes(2, 0);
    QTest::newRow("after a padded buffer") << QByteArray("abc") << Next::More << 0 << QByteArray("ef") + bytes(2, 0);
    // The server has played that buffer out while the fill waited for any sound at all.
    QTest::newRow("after a buffer of sound and a pause")
        << QByteArray("abcd") << Next::More << 700 << QByteArray("ef") + bytes(2, 0);
}

void TestOutputQueue::waitsLongerWhileTheBufferBeforePlays()
{
    QFETCH(QByteArray, before);
    QFETCH(OutputQueue::Next, next);
    QFETCH(int, idleMs);
    QFETCH(QByteArray, expected);
    OutputQueue q;
    q.setBufferTime(1s);
    q.expect(next);
    q.append(before);
    QCOMPARE(filled(q, 4).left(before.size()), before);
    if (idleMs == 0)
        q.append("ef");
    std::promise<void> began;
    auto got = std::async(std::launch::async, [&] {
        began.set_value();
        return filled(q, 4);
    });
    began.get_future().wait();
    if (idleMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        q.append("ef");
    }
    std::this_thread::sleep_for(200ms);
    q.append("gh");
    QCOMPARE(got.get(), expected);
}

void TestOutputQueue::nothingToComePadsAtOnce_data()
{
    QTest::addColumn<bool>("whileWaiting");

    QTest::newRow("told before the fill") << false;
    QTest::newRow("told while the fill waits") << true;
}

void TestOutputQueue::nothingToComePadsAtOnce()
{
    // The announcement's end: its last sound goes without a wait, whose silence would come before it.
    QFETCH(bool, whileWaiting);
    OutputQueue q;
    q.setBufferTime(200s); // a fill that waited for more would wait 100 s
    q.expect(OutputQueue::Next::More);
    q.append("abcd");
    QCOMPARE(filled(q, 4), QByteArray("abcd"));
    q.append("ef");
    if (!whileWaiting)
        q.expect(OutputQueue::Next::Nothing);
    auto got = std::async(std::launch::async, [&] { return filled(q, 4); });
    if (whileWaiting) {
        QCOMPARE(got.wait_for(50ms), std::future_status::timeout);
        q.expect(OutputQueue::Next::Nothing);
    }
    QCOMPARE(got.wait_for(30s), std::future_status::ready);
    QCOMPARE(got.get(), QByteArray("ef") + bytes(2, 0));
    // What comes next is unknown again once the queue is cleared.
    q.clear();
    q.append("gh");
    auto next = std::async(std::launch::async, [&] { return filled(q, 4); });
    QCOMPARE(next.wait_for(5ms), std::future_status::timeout);
    QCOMPARE(next.get(), QByteArray("gh") + bytes(2, 0));
}

void TestOutputQueue::placedSoundStartsAtItsFrame_data()
{
    // A rate of 1000 frames a second and one byte a frame: a frame is a millisecond.
    QTest::addColumn<int>("inMs");           // the moment, from the placing's start
    QTest::addColumn<int>("before");         // bytes of sound queued before the placing began
    QTest::addColumn<bool>("behindSilence"); // the sound comes after at least one buffer of silence
    QTest::newRow("ahead") << 200 << 0 << true;
    QTest::newRow("passed") << -10 << 0 << false;
    QTest::newRow("ahead, an announcement's end before it") << 200 << 10 << true;
    QTest::newRow("passed, an announcement's end before it") << -10 << 10 << false;
    QTest::newRow("passed, more than a buffer before it") << -10 << 30 << false;
}

void TestOutputQueue::placedSoundStartsAtItsFrame()
{
    // While placing, fill() hands out silence without waiting, then the placed sound, whole and once, from
    // its frame on; a moment that has passed starts it at once. Sound queued before the placing goes out
    // first, and one whose moment has passed follows it without a gap.
    QFETCH(int, inMs);
    QFETCH(int, before);
    QFETCH(bool, behindSilence);
    OutputQueue q;
    q.setBufferTime(20ms);
    q.append(bytes(before, 't'));
    q.placeAt(std::chrono::steady_clock::now() + std::chrono::milliseconds(inMs), 0ms, 1000, 1);
    QVERIFY(q.placing());
    auto first = std::async(std::launch::async, [&] { return filled(q, 20); });
    QVERIFY(first.wait_for(5s) == std::future_status::ready); // nothing placed queued, and no wait
    const QByteArray firstBuffer = first.get();
    QCOMPARE(firstBuffer, bytes(std::min(before, 20), 't') + bytes(20 - std::min(before, 20), 0));
    QByteArray heard = firstBuffer.left(before);
    q.append(bytes(30, 'x'));
    // At the output's pace: without a first buffer of its own to count from, the placing goes by the time.
    for (int i = 0; i < 20 && !heard.contains('x'); ++i) {
        heard += filled(q, 20);
        std::this_thread::sleep_for(20ms);
    }
    QVERIFY(!q.placing());
    q.close(); // what is left comes without waiting for more
    for (int i = 0; i < 2; ++i)
        heard += filled(q, 20);
    QCOMPARE(heard.left(before), bytes(before, 't'));
    heard.remove(0, before);
    const qsizetype at = heard.indexOf('x');
    QVERIFY(at >= 0);
    QCOMPARE(heard.mid(at, 30), bytes(30, 'x'));
    QCOMPARE(heard.count('x'), 30);
    QCOMPARE(heard.left(at), bytes(int(at), 0));
    QCOMPARE(at >= 20, behindSilence);
    if (!behindSilence && before >= 20)
        QCOMPARE(at, 0); // straight after what was queued before
}

void TestOutputQueue::droppedPlacingKeepsWhatCameBefore()
{
    // A plan dropped while the end of the announcement before is still queued: that end plays out, the
    // placed sound does not.
    OutputQueue q;
    q.setBufferTime(20ms);
    q.append(bytes(30, 't'));
    q.placeAt(std::chrono::steady_clock::now() + 200ms, 0ms, 1000, 1);
    q.append(bytes(30, 'x'));
    q.unplace();
    QVERIFY(!q.placing());
    QCOMPARE(q.queuedBytes(), 30);
    QCOMPARE(filled(q, 40), bytes(30, 't') + bytes(10, 0));
}

QTEST_GUILESS_MAIN(TestOutputQueue)
#include "tst_outputqueue.moc"
