// The clip device at the program's end (leaveForExit()): it lets go of SDL's output without closing it and
// without waiting for a sound server that does not answer, says so (leftRunning()), and plays nothing more.
// One process-wide state, set for good: the cases run in this order.
#include "PlayWav.h"
#include "SdlClipDevice.h"
#include "TestWav.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// SDL's opener behind a sound server that answers only once the test lets it.
class HungOpener final : public SdlClipDevice::Opener
{
public:
    SdlClipDevice::Opened open(OutputQueue &queue) override
    {
        m_answer.wait();
        SdlClipDevice::Opened opened = SdlClipDevice::sdlOpener()->open(queue);
        m_opened.set_value();
        return opened;
    }
    void close(std::uint32_t id) override { SdlClipDevice::sdlOpener()->close(id); }
    void answer() { m_answered.set_value(); }
    std::future<void> opened() { return m_opened.get_future(); }

private:
    std::promise<void> m_answered;
    std::shared_future<void> m_answer = m_answered.get_future().share();
    std::promise<void> m_opened;
};

} // namespace

class TestDeviceExit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void idleLeavesNothingRunning();
    void openOutputIsLeftOpen();
    void hungOpeningIsNotWaitedFor();

private:
    QString clip() const { return m_dir.filePath(u"tone.wav"_s); }
    QTemporaryDir m_dir;
};

void TestDeviceExit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile f(clip());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(toneWav(Tone{440, 200, 48000, 2, Enc::S16}));
}

void TestDeviceExit::idleLeavesNothingRunning()
{
    SdlClipDevice device;
    device.setOpenWaitMs(10000); // a loaded machine's opening is not dropped
    device.setIdleReleaseMs(0);
    PlayWav(device, clip());
    QTRY_VERIFY(!device.outputOpen() && !SdlClipDevice::audioStarted());
    device.leaveForExit();
    QVERIFY(!SdlClipDevice::leftRunning());
}

void TestDeviceExit::openOutputIsLeftOpen()
{
    SdlClipDevice device;
    device.setOpenWaitMs(10000);
    PlayWav(device, clip());
    QVERIFY(device.outputOpen());
    device.leaveForExit();
    // Not closed, and SDL's audio not stopped: the process's end does both.
    QVERIFY(!device.outputOpen());
    QVERIFY(SdlClipDevice::audioStarted());
    QVERIFY(SdlClipDevice::leftRunning());
    // Nothing opens again.
    device.setFileName(clip());
    device.setCommand(u"OPEN"_s);
    device.setCommand(u"PLAY"_s);
    QCOMPARE(device.Mode(), ClipDevice::ModeNotReady);
    QVERIFY(!device.outputOpen());
}

void TestDeviceExit::hungOpeningIsNotWaitedFor()
{
    auto opener = std::make_shared<HungOpener>();
    std::future<void> opened = opener->opened();
    {
        SdlClipDevice device(opener);
        device.prefetch({clip()});
        QVERIFY(device.opening());
        // Returns with the opening still held (were it waited for, the test would hang).
        device.leaveForExit();
        QVERIFY(!device.opening());
        QVERIFY(SdlClipDevice::leftRunning());
    }
    // The server answers after all: the output that opens behind the device's back is SDL's until the end.
    opener->answer();
    QCOMPARE(opened.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

QTEST_GUILESS_MAIN(TestDeviceExit)
#include "tst_deviceexit.moc"
