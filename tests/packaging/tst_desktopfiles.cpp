// The desktop component as installed: layout, and the names that tie the files together.
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// The names of the desktop entry and the metainfo file, the component id and the launchable are
// all checked against this one string, so a rename is made here and in the installed files
// together.
const QString appId = u"io.github.nirp.Nirp"_s;

// Keys of one group of a desktop entry ([Desktop Entry] unless named); localised keys are kept with their
// [locale] suffix.
QHash<QString, QString> desktopEntry(const QString &path, const QString &group = u"Desktop Entry"_s)
{
    // A key that occurs twice in the group keeps its last value, and a missing key later reads as
    // an empty string. Values are cut at the first '=' only, so "A=b=c" gives "A" and "b=c".
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(readFile(path)).split(u'\n')) {
        // Each header line sets the flag anew, so the Exec of [Desktop Action say] cannot
        // overwrite the one of [Desktop Entry]. The whole line must match; a trailing blank would
        // hide the group.
        if (line.startsWith(u'['))
            inGroup = line == u'[' + group + u']';
        else if (inGroup && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0).trimmed(), line.section(u'=', 1).trimmed());
    }
    return keys;
}

// A string stays empty when its element is absent, which makes the comparisons in namesAgree()
// fail.
struct Metainfo
{
    bool wellFormed = false;
    QString root;
    QString id;
    QString launchable;
    QString icon;
    QStringList releases;
};

// Elements are matched by name at any depth: a repeated id, launchable or icon keeps the last
// text, while release versions are collected in document order.
Metainfo readMetainfo(const QString &path)
{
    Metainfo m;
    QXmlStreamReader xml(readFile(path));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // This is a view into the reader's data, and readElementText() moves the reader on. The
        // else-if chain ensures that name is not looked at again after that.
        const QStringView name = xml.name();
        if (m.root.isEmpty())
            m.root = name.toString();
        if (name == u"id"_s)
            m.id = xml.readElementText();
        else if (name == u"launchable"_s)
            m.launchable = xml.readElementText();
        else if (name == u"icon"_s)
            m.icon = xml.readElementText();
        else if (name == u"release"_s)
            m.releases.append(xml.attributes().value(u"version"_s).toString());
    }
    // atEnd() is also true after a parse error, so only hasError() tells a complete document from
    // a broken one. A child element inside id, launchable or icon counts as an error too.
    m.wellFormed = !xml.hasError();
    return m;
}

} // namespace

// Qt Test runs initTestCase() first and skips the other slots if it fails. Those only read the
// installed tree, so they do not depend on each other's order.
class TestDesktopFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layout();
    void manPages();
    void noRunPath();
    void namesAgree();
    void iconIsSvg();
    void validateTree();

private:
    // Deletes the installed tree when the test object is destroyed.
    QTemporaryDir m_tmp;
    QString m_prefix;
};

void TestDesktopFiles::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // The space makes the install step and all later checks work with a path that needs quoting.
    // QProcess takes the arguments as a list, so none is needed here.
    m_prefix = m_tmp.path() + u"/pre fix"_s;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // Installing does not build anything: the build directory must already hold the finished
    // programs.
    install.start(QString::fromUtf8(NIRP_CMAKE_COMMAND),
                  {u"--install"_s, QString::fromUtf8(NIRP_BUILD_DIR), u"--prefix"_s, m_prefix});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAll().constData());
}

void TestDesktopFiles::layout()
{
    // Must stay in the order of sort(), which goes by character code: "README.md" comes before
    // "changelog.gz", and "nirp-launch.1.gz" before "nirp.1.gz" because '-' is 0x2d and '.' is
    // 0x2e.
    const QStringList expected{
        u"bin/nirp"_s,
        u"bin/nirp-launch"_s,
        u"bin/nirp-voices"_s,
        u"libexec/nirp/nirp"_s,
        u"libexec/nirp/nirp-prepare"_s,
        u"libexec/nirp/nirp-say"_s,
        u"share/applications/"_s + appId + u".desktop"_s,
        u"share/doc/nirp/README.md"_s,
        u"share/doc/nirp/changelog.gz"_s,
        u"share/doc/nirp/copyright"_s,
        u"share/icons/hicolor/scalable/apps/nirp.svg"_s,
        u"share/man/man1/nirp-launch.1.gz"_s,
        u"share/man/man1/nirp-voices.1.gz"_s,
        u"share/man/man1/nirp.1.gz"_s,
        u"share/metainfo/"_s + appId + u".metainfo.xml"_s,
    };
    QStringList found;
    // System adds dangling links and Hidden adds dot files, so a stray one fails the comparison as
    // well. Empty directories go unnoticed.
    QDirIterator it(m_prefix, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(m_prefix).relativeFilePath(it.next()));
    found.sort();
    QCOMPARE(found, expected);

    // nirp-launch is the launcher under a second name.
    QCOMPARE(QFileInfo(m_prefix + u"/bin/nirp-launch"_s).symLinkTarget(),
             QFileInfo(m_prefix + u"/bin/nirp"_s).filePath());
    const QFileInfo launcher(m_prefix + u"/bin/nirp"_s);
    QVERIFY(launcher.isExecutable());
    // isExecutable() answers for the current user only; an installed program must also run for
    // others.
    QVERIFY(launcher.permissions().testFlag(QFileDevice::ExeOther));
    // The installed launcher finds its programs relative to itself: no build paths left in it.
    const QByteArray script = readFile(launcher.filePath());
    QVERIFY(script.startsWith("#!/bin/sh\n"));
    QVERIFY(!script.contains(NIRP_BUILD_DIR));
    QVERIFY(!script.contains('@'));
    // The line breaks on both sides require the path to stand alone on its line, so the longer
    // nirp-say path cannot satisfy the check for nirp.
    QVERIFY(script.contains("\n../libexec/nirp/nirp\n"));
    QVERIFY(script.contains("\n../libexec/nirp/nirp-say\n"));
    QVERIFY(script.contains("\n../libexec/nirp/nirp-prepare\n"));
}

void TestDesktopFiles::manPages()
{
    // Every program on the PATH has its page, compressed without a name or time stamp (gzip -n).
    const QStringList programs = QDir(m_prefix + u"/bin"_s).entryList(QDir::Files | QDir::System);
    QCOMPARE(programs, (QStringList{u"nirp"_s, u"nirp-launch"_s, u"nirp-voices"_s}));
    for (const QString &program : programs) {
        const QString page = m_prefix + u"/share/man/man1/"_s + program + u".1.gz"_s;
        const QByteArray gz = readFile(page);
        // A gzip header takes 10 bytes; the size check keeps the indexing below in bounds.
        QVERIFY2(gz.size() > 10, qPrintable(page));
        // The casts matter where char is signed: 0x8b would otherwise read as -117 and never
        // match.
        QCOMPARE(quint8(gz[0]), quint8(0x1f));
        QCOMPARE(quint8(gz[1]), quint8(0x8b));
        QCOMPARE(quint8(gz[3]) & 0x08, 0);           // no file name
        QCOMPARE(gz.mid(4, 4), QByteArray(4, '\0')); // no time stamp
        QProcess unzip;
        unzip.start(u"gzip"_s, {u"-dc"_s, page});
        QVERIFY(unzip.waitForFinished(10000));
        const QByteArray roff = unzip.readAllStandardOutput();
        QVERIFY2(roff.startsWith(".TH "), qPrintable(page));
        // The page names the program it belongs to (nirp-launch shares the page of nirp).
        QVERIFY2(roff.contains(("\n.SH NAME\n" + program.toUtf8()).constData()) || roff.contains(program.toUtf8()),
                 qPrintable(page));
    }
}

void TestDesktopFiles::noRunPath()
{
    const QString readelf = QStandardPaths::findExecutable(u"readelf"_s);
    if (readelf.isEmpty())
        QSKIP("readelf is not installed (Debian package binutils)");
    // bin/nirp and its link are left out because they are a shell script, which readelf cannot
    // inspect.
    for (const QString &program :
         {u"bin/nirp-voices"_s, u"libexec/nirp/nirp"_s, u"libexec/nirp/nirp-say"_s, u"libexec/nirp/nirp-prepare"_s}) {
        QProcess p;
        p.start(readelf, {u"-d"_s, m_prefix + u'/' + program});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        // Proves that a dynamic section was printed; with empty output the next check would pass
        // without having tested anything.
        QVERIFY2(out.contains("(NEEDED)"), out.constData());
        QVERIFY2(!out.contains("RUNPATH") && !out.contains("(RPATH)"),
                 qPrintable(program + u": "_s + QString::fromUtf8(out)));
    }
}

void TestDesktopFiles::namesAgree()
{
    const QString desktopPath = m_prefix + u"/share/applications/"_s + appId + u".desktop"_s;
    const QHash<QString, QString> entry = desktopEntry(desktopPath);
    QCOMPARE(entry.value(u"Exec"_s), u"nirp"_s);
    QVERIFY(QFileInfo(m_prefix + u"/bin/"_s + entry.value(u"Exec"_s)).isExecutable());
    // The window's class as Qt gives it on X11 is the application name, "Nirp".
    QCOMPARE(entry.value(u"StartupWMClass"_s), u"Nirp"_s);
    // The action's name here must match the suffix of the group read next, "Desktop Action say".
    QCOMPARE(entry.value(u"Actions"_s), u"say;"_s);
    const QHash<QString, QString> say = desktopEntry(desktopPath, u"Desktop Action say"_s);
    QCOMPARE(say.value(u"Name"_s), u"Speak the time"_s);
    QCOMPARE(say.value(u"Exec"_s), u"nirp --say"_s);
    QCOMPARE(entry.value(u"Icon"_s), u"nirp"_s);
    QVERIFY(
        QFileInfo::exists(m_prefix + u"/share/icons/hicolor/scalable/apps/"_s + entry.value(u"Icon"_s) + u".svg"_s));
    QCOMPARE(entry.value(u"Categories"_s), u"Utility;Clock;"_s);

    const Metainfo meta = readMetainfo(m_prefix + u"/share/metainfo/"_s + appId + u".metainfo.xml"_s);
    QVERIFY(meta.wellFormed);
    QCOMPARE(meta.root, u"component"_s);
    QCOMPARE(meta.id, appId);
    QCOMPARE(meta.launchable, QFileInfo(desktopPath).fileName());
    QCOMPARE(meta.icon, entry.value(u"Icon"_s));
    // first() must not be called on an empty list.
    QVERIFY2(!meta.releases.isEmpty(), "no release listed");
    // The newest release has to be listed first, so raising the version also needs a new entry at
    // the top of the metainfo.
    QCOMPARE(meta.releases.first(), QString::fromUtf8(NIRP_VERSION));
}

void TestDesktopFiles::iconIsSvg()
{
    QXmlStreamReader xml(readFile(m_prefix + u"/share/icons/hicolor/scalable/apps/nirp.svg"_s));
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), u"svg"_s);
    QCOMPARE(xml.namespaceUri(), u"http://www.w3.org/2000/svg"_s);
    // A square viewBox keeps the icon undistorted at every size.
    const QStringList box = xml.attributes().value(u"viewBox"_s).toString().split(u' ');
    // With "0 0 64 64" the last two parts are width and height. They are compared as text, so "64"
    // and "64.0" would differ.
    QCOMPARE(box.size(), 4);
    QCOMPARE(box[2], box[3]);
    // Reads on to the end, since an error after the root tag only shows once the parser gets
    // there.
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

void TestDesktopFiles::validateTree()
{
    const QString appstreamcli = QStandardPaths::findExecutable(u"appstreamcli"_s);
    if (appstreamcli.isEmpty())
        QSKIP("appstreamcli is not installed (Debian package appstream)");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Without network access the result does not depend on whether remote addresses in the
    // metainfo can be reached.
    p.start(appstreamcli, {u"validate-tree"_s, u"--no-net"_s, m_prefix});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray out = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, out.constData());
    // An empty tree also passes, so make sure our component was the one checked.
    QVERIFY2(out.contains((appId + u".metainfo.xml"_s).toUtf8()), out.constData());
}

// Creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
