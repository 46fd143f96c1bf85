// Finding a clip's file: exactly, or letter case aside; inside a ClipFolderScope each folder is listed once.
#include "ClipPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

class TestClipPath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void resolves_data();
    void resolves();
    void scopeListsEachFolderOnce();
    void scopesNest();
    void closedScopeForgets();

private:
    void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previous;
};

void TestClipPath::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previous = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    QVERIFY(QDir().mkpath(u"English"_s));
    QVERIFY(QDir().mkpath(u"Voice"_s));
    touch(u"English/07h.wav"_s);
    touch(u"English/05M.WAV"_s);
    touch(u"Voice/30m.wav"_s);
    touch(u"Voice/30M.wav"_s);
}

void TestClipPath::cleanup()
{
    QDir::setCurrent(m_previous);
    m_dir.reset();
}

void TestClipPath::resolves_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("scoped");
    for (bool scoped : {false, true}) {
        const char *tag = scoped ? " (in a scope)" : "";
        QTest::addRow("exact%s", tag) << u"English\\07h.wav"_s << u"English/07h.wav"_s << scoped;
        QTest::addRow("name in other case%s", tag) << u"English\\05m.wav"_s << u"English/05M.WAV"_s << scoped;
        QTest::addRow("folder in other case%s", tag) << u"english\\07h.wav"_s << u"English/07h.wav"_s << scoped;
        QTest::addRow("first in name order%s", tag) << u"Voice\\30M.WAV"_s << u"Voice/30M.wav"_s << scoped;
        QTest::addRow("missing%s", tag) << u"English\\08h.wav"_s << u"English/08h.wav"_s << scoped;
        QTest::addRow("missing folder%s", tag) << u"Nowhere\\08h.wav"_s << u"Nowhere/08h.wav"_s << scoped;
        QTest::addRow("empty%s", tag) << QString() << QString() << scoped;
    }
}

void TestClipPath::resolves()
{
    QFETCH(QString, clip);
    QFETCH(QString, file);
    QFETCH(bool, scoped);
    std::optional<ClipFolderScope> scope;
    if (scoped)
        scope.emplace();
    QCOMPARE(resolveClipFile(clip), file);
    // Asked again in the same scope, the answer stays.
    QCOMPARE(resolveClipFile(clip), file);
}

// Three missing clips of one announcement: without a scope the working folder and the language folder are listed
// for each of them; inside one, once each.
void TestClipPath::scopeListsEachFolderOnce()
{
    const QStringList clips{u"English\\08h.wav"_s, u"English\\05m.wav"_s, u"English\\99.wav"_s};
    int before = clipFolderListings();
    for (const QString &c : clips)
        resolveClipFile(c);
    QCOMPARE(clipFolderListings() - before, 2 * int(clips.size()));

    before = clipFolderListings();
    {
        ClipFolderScope scope;
        QStringList found;
        for (const QString &c : clips)
            found << resolveClipFile(c);
        QCOMPARE(found, (QStringList{u"English/08h.wav"_s, u"English/05M.WAV"_s, u"English/99.wav"_s}));
    }
    QCOMPARE(clipFolderListings() - before, 2);
}

void TestClipPath::scopesNest()
{
    const int before = clipFolderListings();
    ClipFolderScope outer;
    resolveClipFile(u"English\\08h.wav"_s);
    {
        ClipFolderScope inner;
        resolveClipFile(u"English\\09h.wav"_s);
    }
    resolveClipFile(u"English\\10h.wav"_s);
    QCOMPARE(clipFolderListings() - before, 2);
}

// A scope keeps its listings only while open: a clip added in another case afterwards is found.
void TestClipPath::closedScopeForgets()
{
    {
        ClipFolderScope scope;
        QCOMPARE(resolveClipFile(u"English\\11h.wav"_s), u"English/11h.wav"_s);
        touch(u"English/11H.wav"_s);
        QCOMPARE(resolveClipFile(u"English\\11h.wav"_s), u"English/11h.wav"_s);
    }
    QCOMPARE(resolveClipFile(u"English\\11h.wav"_s), u"English/11H.wav"_s);
}

QTEST_GUILESS_MAIN(TestClipPath)
#include "tst_clippath.moc"
