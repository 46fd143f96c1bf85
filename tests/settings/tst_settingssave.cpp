// Saving the settings file: an atomic replace whose failures come back with a reason and spoil nothing.
#include "ExampleFile.h"
#include "FakeSettingsHost.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestSettingsSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createsTheFile();
    void replacesAtomically();
    void failures_data();
    void failures();

private:
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

void TestSettingsSave::createsTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeSettingsHost host;
    applySettingsBytes(host, exampleSettingsFile);
    const QString path = dir.filePath(u"nirp01.ini"_s);
    const SaveResult r = saveSettings(host, path);
    QVERIFY2(r.ok, qPrintable(r.reason));
    QVERIFY(r.reason.isEmpty());
    QCOMPARE(contents(path), exampleSettingsFile);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"nirp01.ini"_s});
}

// The new file takes the old one's place by rename: the old file is never truncated or rewritten in place, so a
// crash at any moment leaves either the old or the new contents. A hard link to the old file shows it.
void TestSettingsSave::replacesAtomically()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"nirp01.ini"_s);
    const QString witness = dir.filePath(u"old-contents"_s);
    const QByteArray old = "*ClockType\r\nAnalog\r\n"_ba;
    QVERIFY(put(path, old));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(witness).constData()), 0);

    const SaveResult r = saveSettingsFile(path, exampleSettingsFile);
    QVERIFY2(r.ok, qPrintable(r.reason));
    QCOMPARE(contents(path), exampleSettingsFile);
    QCOMPARE(contents(witness), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left over
}

void TestSettingsSave::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("parent is a file") << u"parent-file"_s;
    QTest::newRow("parent missing") << u"parent-missing"_s;
    QTest::newRow("target is a folder") << u"target-folder"_s;
    QTest::newRow("read-only folder") << u"read-only"_s;
}

void TestSettingsSave::failures()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = "*ClockType\r\nAnalog\r\n"_ba;
    QString path;
    QString keep; // a file whose contents must survive the failed save
    if (kind == u"parent-file") {
        QVERIFY(put(dir.filePath(u"plain"_s), old));
        path = dir.filePath(u"plain/nirp01.ini"_s);
        keep = dir.filePath(u"plain"_s);
    } else if (kind == u"parent-missing") {
        path = dir.filePath(u"no-such-folder/nirp01.ini"_s);
    } else if (kind == u"target-folder") {
        path = dir.filePath(u"nirp01.ini"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"nirp01.ini"_s));
        keep = path + u"/inside"_s;
        QVERIFY(put(keep, old));
    } else {
        if (::geteuid() == 0)
            QSKIP("permissions do not stop root from writing");
        const QString folder = dir.filePath(u"locked"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"locked"_s));
        path = folder + u"/nirp01.ini"_s;
        keep = path;
        QVERIFY(put(keep, old));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const SaveResult r = saveSettingsFile(path, exampleSettingsFile);
    if (kind == u"read-only")
        ::chmod(QFile::encodeName(dir.filePath(u"locked"_s)).constData(), 0755);

    QVERIFY(!r.ok);
    QVERIFY2(r.reason.contains(QFileInfo(path).absoluteFilePath()), qPrintable(r.reason));
    // The reason goes on past the file name: the system's own words for what went wrong.
    QVERIFY2(!r.reason.endsWith(u": "_s) && r.reason.size() > QFileInfo(path).absoluteFilePath().size() + 40,
             qPrintable(r.reason));
    if (!keep.isEmpty())
        QCOMPARE(contents(keep), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

QTEST_GUILESS_MAIN(TestSettingsSave)
#include "tst_settingssave.moc"
