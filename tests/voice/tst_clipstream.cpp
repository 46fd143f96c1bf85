#include "ClipDecoder.h"
#include "PlayWav.h"
#include "SdlClipDevice.h"
#include "TestFiles.h"
#include "TestWav.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;

// Long clips through the real clip device, streamed as they play: SDL's disk driver records what is heard.
class TestClipStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void longClipsPlayWholeAnywhere();
    void stoppedClipLetsItsRestGo();

private:
    QString clip(const QString &name, const Tone &tone);
    // What the output recorded, once the device is gone (its output closed).
    QByteArray recorded();

    QTemporaryDir m_dir;
    std::unique_ptr<SdlClipDevice> m_device;
    int m_case = 0;
};

void TestClipStream::init()
{
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_dir.filePath(u"out%1.raw"_s.arg(++m_case))));
    m_device = std::make_unique<SdlClipDevice>();
    // A loaded test machine may take its time to open the file or to write it.
    m_device->setOpenWaitMs(30000);
    m_device->setStalledOutputMs(30000);
}

QString TestClipStream::clip(const QString &name, const Tone &tone)
{
    writeFile(m_dir.filePath(name), toneWav(tone));
    return m_dir.filePath(name);
}

QByteArray TestClipStream::recorded()
{
    m_device.reset();
    QFile f(m_dir.filePath(u"out%1.raw"_s.arg(m_case)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestClipStream::longClipsPlayWholeAnywhere()
{
    // A long first clip, a long clip after a short one, and a long clip nobody announced: each streamed as it
    // plays, and together exactly what the clips convert to, back to back, with nothing lost, doubled or
    // padded between them.
    const QString a = clip(u"a.wav"_s, {440, 1700, 96000, 2, Enc::S24});
    const QString b = clip(u"b.wav"_s, {660, 100, 44100, 1, Enc::S16});
    const QString c = clip(u"c.wav"_s, {550, 1300, 96000, 2, Enc::S24});
    const QString d = clip(u"d.wav"_s, {880, 1200, 22050, 2, Enc::F32});
    m_device->prefetch({a, b, c});
    PlayWav(*m_device, a);
    PlayWav(*m_device, b);
    PlayWav(*m_device, c);
    PlayWav(*m_device, d);
    const SdlClipDevice::OutputFormat format = m_device->outputFormat();
    QCOMPARE(format.channels, 2);
    QByteArray expected;
    for (const QString &path : {a, b, c, d})
        expected += convertClip(decodeClipFile(path).clip, format.rate, format.channels).pcm;
    const QByteArray heard = recorded();
    // The output starts with the first clip's first sample: it hands out nothing before.
    QVERIFY(heard.size() >= expected.size());
    const int worst = maxSampleDifference(heard.left(expected.size()), expected);
    QVERIFY2(worst <= 2, qPrintable(u"samples differ by up to %1"_s.arg(worst)));
    // Nothing but silence after them.
    QCOMPARE(heard.mid(expected.size()).count('\0'), heard.size() - expected.size());
}

void TestClipStream::stoppedClipLetsItsRestGo()
{
    // A long clip stopped in its first second: the rest is not converted for nobody, the worker is let go,
    // and the next announcement plays at once after it.
    const QString a = clip(u"a.wav"_s, {440, 20000, 96000, 2, Enc::S24});
    const QString b = clip(u"b.wav"_s, {660, 200, 48000, 2, Enc::S16});
    m_device->prefetch({a, b});
    m_device->setFileName(a);
    m_device->command(ClipDevice::Command::Open);
    m_device->command(ClipDevice::Command::Play);
    QCOMPARE(m_device->Mode(), ClipDevice::ModePlaying);
    QTRY_VERIFY(m_device->remainingMs() < 19800);
    m_device->command(ClipDevice::Command::Stop);
    m_device->command(ClipDevice::Command::Close);
    QVERIFY(m_device->Mode() != ClipDevice::ModePlaying);
    m_device->prefetch({b});
    PlayWav(*m_device, b);
    const QByteArray second = convertClip(decodeClipFile(b).clip, 48000, 2).pcm;
    const QByteArray heard = recorded();
    // All of the second clip, after less than the first's length: the rest of the first never played.
    QVERIFY(heard.size() < qsizetype(20000) * 48 * 4);
    QVERIFY(heard.contains(second.mid(4000, 4000)));
}

QTEST_GUILESS_MAIN(TestClipStream)
#include "tst_clipstream.moc"
