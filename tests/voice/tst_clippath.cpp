// Finding a clip's file: exactly, or letter case aside; inside a ClipFolderScope each folder is listed once, and a
// folder that has not changed for a while is not listed again until it changes. Folders listed ahead, by hand and
// by the ClipFolderLister, serve the lookups that follow; a lookup waits for a listing under way.
#include "ClipFolderLister.h"
#include "ClipPath.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <future>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestClipPath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void resolves_data();
    void resolves();
    void scopeListsEachFolderOnce();
    void scopesNest();
    void closedScopeForgets();
    void keepsListingOfQuietFolder();
    void seesChanges_data();
    void seesChanges();
    void lookupsFromThreads_data();
    void lookupsFromThreads();
    void listedAheadServesLookups_data();
    void listedAheadServesLookups();
    void lookupWaitsForListingUnderWay();
    void stoppedListingIsDropped();
    void listerListsChangedFolderAgain_data();
    void listerListsChangedFolderAgain();
    void listerLetsGoOfFolders();
    void listerEndsWhileListing();
    void listerKeepsNoMoreThanKept();

private:
    void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A file whose name is the bytes `name`, whatever they are.
    static void touchRaw(const QByteArray &name)
    {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    // The two voice folders most cases use, in `root`.
    void makeFolders(const QString &root)
    {
        QVERIFY(QDir(root).mkpath(u"English"_s));
        QVERIFY(QDir(root).mkpath(u"Voice"_s));
        for (const QString &name : {u"English/07h.wav"_s, u"English/05M.WAV"_s, u"Voice/30m.wav"_s, u"Voice/30M.wav"_s})
            touch(root + u'/' + name);
    }
    // Works in a copy of the two voice folders that has been left alone since the test began, as a voice folder
    // mostly is; each copy serves one case.
    void useQuietFolders()
    {
        QVERIFY(m_nextQuiet < QuietCopies);
        QVERIFY(QDir::setCurrent(m_quiet.filePath(QString::number(m_nextQuiet++))));
    }
    // The lister's check, as a tick makes it; how many listings it has reported.
    static qsizetype checked(ClipFolderLister &lister, const QSignalSpy &listed)
    {
        lister.check();
        return listed.size();
    }
    // More language folders than listings are kept.
    static QStringList lotsOfFolders()
    {
        QStringList folders;
        for (int i = 0; i <= ClipFoldersKept; ++i)
            folders << u"Lots/%1"_s.arg(i);
        return folders;
    }
    static constexpr int QuietCopies = 21;
    QTemporaryDir m_quiet;
    int m_nextQuiet = 0;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previous;
};

void TestClipPath::initTestCase()
{
    QVERIFY(m_quiet.isValid());
    for (int i = 0; i < QuietCopies; ++i) {
        makeFolders(m_quiet.filePath(QString::number(i)));
        for (const QString &folder : lotsOfFolders())
            QVERIFY(QDir(m_quiet.filePath(QString::number(i))).mkpath(folder));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ClipFolderQuietMs + 200));
}

void TestClipPath::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previous = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    makeFolders(u"."_s);
    // Several names of one clip letter case aside: the first in name order that is a file is taken.
    QVERIFY(QDir().mkpath(u"Many/07H.WAV"_s));
    touch(u"Many/07h.WAV"_s);
    touch(u"Many/07h.wav"_s);
    touch(u"Many/\u00c9T\u00c9.wav"_s);
    touch(u"Many/\u212a.wav"_s); // KELVIN SIGN, which folds to k
    // Names that are not UTF-8 beside ones that are: they compare as Qt decodes them, but no file has that name.
    QVERIFY(QDir().mkpath(u"Raw"_s));
    touchRaw("Raw/05m\xe9.wav");
    touchRaw("Raw/05M\xe9.WAV");
    touch(u"Raw/07H.wav"_s);
}

void TestClipPath::cleanup()
{
    setClipFolderListingProbe(nullptr);
    // Qt cannot name a file whose name is not UTF-8, so these go by their bytes.
    for (const char *name : {"/Raw/05m\xe9.wav", "/Raw/05M\xe9.WAV"})
        ::unlink((QFile::encodeName(m_dir->path()) + name).constData());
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
        QTest::addRow("first file of several%s", tag) << u"Many\\07H.Wav"_s << u"Many/07h.WAV"_s << scoped;
        QTest::addRow("non-ASCII in other case%s", tag)
            << u"many\\\u00e9t\u00e9.WAV"_s << u"Many/\u00c9T\u00c9.wav"_s << scoped;
        QTest::addRow("ASCII asked, non-ASCII found%s", tag) << u"Many\\K.WAV"_s << u"Many/\u212a.wav"_s << scoped;
        QTest::addRow("beside names not UTF-8%s", tag) << u"raw\\07h.wav"_s << u"Raw/07H.wav"_s << scoped;
        QTest::addRow("name not UTF-8%s", tag) << (u"Raw\\05m"_s + QFile::decodeName("\xe9") + u".wav"_s)
                                               << (u"Raw/05m"_s + QFile::decodeName("\xe9") + u".wav"_s) << scoped;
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

// A folder left alone is listed once, however many lookups follow, scoped or not.
void TestClipPath::keepsListingOfQuietFolder()
{
    useQuietFolders();
    const int before = clipFolderListings();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(resolveClipFile(u"English\\05m.wav"_s), u"English/05M.WAV"_s);
        QCOMPARE(resolveClipFile(u"english\\08h.wav"_s), u"english/08h.wav"_s);
        const ClipFolderScope scope;
        QCOMPARE(resolveClipFile(u"ENGLISH\\07H.wav"_s), u"English/07h.wav"_s);
    }
    QCOMPARE(clipFolderListings() - before, 2);
}

// What changes in a folder after it was listed is seen at the next lookup: the folders left alone before, or
// changed just before their listing (within the same second, as far as their times tell).
void TestClipPath::seesChanges_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("quiet"); // the folders were left alone before
    for (bool quiet : {true, false}) {
        const char *tag = quiet ? "" : ", just changed";
        QTest::addRow("added%s", tag) << u"English\\08h.wav"_s << u"English/08h.wav"_s << u"add English/08H.wav"_s
                                      << u"English/08H.wav"_s << quiet;
        QTest::addRow("renamed%s", tag) << u"English\\05m.wav"_s << u"English/05M.WAV"_s
                                        << u"rename English/05M.WAV English/05m.Wav"_s << u"English/05m.Wav"_s << quiet;
        QTest::addRow("removed%s", tag) << u"Voice\\30m.WAV"_s << u"Voice/30M.wav"_s << u"remove Voice/30M.wav"_s
                                        << u"Voice/30m.wav"_s << quiet;
        QTest::addRow("added, folder's time kept%s", tag)
            << u"English\\08h.wav"_s << u"English/08h.wav"_s << u"add-keep English/08H.wav"_s << u"English/08H.wav"_s
            << quiet;
        QTest::addRow("folder now a link to another%s", tag)
            << u"english\\30M.WAV"_s << u"english/30M.WAV"_s << u"link English Voice"_s << u"English/30M.wav"_s
            << quiet;
        QTest::addRow("folder gone%s", tag)
            << u"English\\05m.wav"_s << u"English/05M.WAV"_s << u"gone English"_s << u"English/05m.wav"_s << quiet;
    }
}

void TestClipPath::seesChanges()
{
    QFETCH(QString, clip);
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, after);
    QFETCH(bool, quiet);
    if (quiet)
        useQuietFolders();
    QCOMPARE(resolveClipFile(clip), before);
    const QStringList words = change.split(u' ');
    const QString &what = words.at(0);
    const QString &path = words.at(1);
    const QString folder = path.section(u'/', 0, 0);
    struct stat was = {};
    QVERIFY(::stat(QFile::encodeName(folder).constData(), &was) == 0); // for add-keep
    if (what == u"add"_s || what == u"add-keep"_s) {
        touch(path);
    } else if (what == u"rename"_s) {
        QVERIFY(QFile::rename(path, words.at(2)));
    } else if (what == u"remove"_s) {
        QVERIFY(QFile::remove(path));
    } else if (what == u"link"_s) {
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(QFile::link(words.at(2), path));
    } else if (what == u"gone"_s) {
        QVERIFY(QDir(path).removeRecursively());
    }
    if (what == u"add-keep"_s) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, was.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0);
    }
    QCOMPARE(resolveClipFile(clip), after);
}

// The clip device's worker looks clips up while the window does: in folders whose listing is kept, and in folders
// listed again at each scope.
void TestClipPath::lookupsFromThreads_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("left alone") << true;
    QTest::newRow("just changed") << false;
}

void TestClipPath::lookupsFromThreads()
{
    QFETCH(bool, quiet);
    if (quiet)
        useQuietFolders();
    const auto lookups = [] {
        QStringList found;
        for (int i = 0; i < 200; ++i) {
            const ClipFolderScope scope;
            found << resolveClipFile(i % 2 ? u"english\\05m.wav"_s : u"VOICE\\30m.wav"_s);
        }
        return found;
    };
    std::vector<std::future<QStringList>> others;
    for (int t = 0; t < 4; ++t)
        others.push_back(std::async(std::launch::async, lookups));
    const QStringList mine = lookups();
    QCOMPARE(mine.count(u"English/05M.WAV"_s), 100);
    QCOMPARE(mine.count(u"Voice/30M.wav"_s), 100);
    for (auto &other : others)
        QCOMPARE(other.get(), mine);
}

// A folder listed ahead is not listed again by the lookups that follow, whichever letter case names it.
void TestClipPath::listedAheadServesLookups_data()
{
    QTest::addColumn<QString>("clipFolder");
    QTest::addColumn<bool>("lister");
    for (bool lister : {false, true}) {
        const char *tag = lister ? ", by the lister" : "";
        QTest::addRow("as named%s", tag) << u"English"_s << lister;
        QTest::addRow("in other case%s", tag) << u"ENGLISH"_s << lister;
    }
}

void TestClipPath::listedAheadServesLookups()
{
    QFETCH(QString, clipFolder);
    QFETCH(bool, lister);
    useQuietFolders();
    const int before = clipFolderListings();
    if (lister) {
        ClipFolderLister folders;
        QSignalSpy listed(&folders, &ClipFolderLister::listed);
        folders.keepListed({clipFolder});
        QVERIFY(listed.wait());
        QCOMPARE(listed.at(0).at(0).toString(), clipFolder);
    } else {
        const ClipFolderListing listing = listClipFolderAhead(clipFolder);
        QCOMPARE(listing.folders, (QStringList{u"."_s, u"English"_s}));
        QCOMPARE(listing.quietInMs, 0);
    }
    QCOMPARE(clipFolderListings() - before, 2); // the working folder and the language folder
    QCOMPARE(resolveClipFile(clipFolder + u"\\05m.wav"_s), u"English/05M.WAV"_s);
    QCOMPARE(resolveClipFile(clipFolder + u"\\08h.wav"_s), hostPathOf(clipFolder + u"\\08h.wav"_s));
    QCOMPARE(clipFolderListings() - before, 2);
}

// A lookup that needs a folder being listed waits for that listing, and gets it whole.
void TestClipPath::lookupWaitsForListingUnderWay()
{
    useQuietFolders();
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    setClipFolderListingProbe([&, released](const QString &folder) {
        if (folder == u"English"_s) {
            started.set_value();
            released.wait();
        }
    });
    const int before = clipFolderListings();
    const int awaited = clipFolderListingsAwaited();
    auto ahead = std::async(std::launch::async, [] { return listClipFolderAhead(u"English"_s); });
    started.get_future().wait();
    auto lookup = std::async(std::launch::async, [] { return resolveClipFile(u"english\\05m.wav"_s); });
    QTRY_COMPARE(clipFolderListingsAwaited() - awaited, 1);
    release.set_value();
    QCOMPARE(lookup.get(), u"English/05M.WAV"_s);
    QCOMPARE(ahead.get().folders, (QStringList{u"."_s, u"English"_s}));
    QCOMPARE(clipFolderListings() - before, 2);
}

// A listing stopped half-way is never used: the next lookup lists the folder itself.
void TestClipPath::stoppedListingIsDropped()
{
    useQuietFolders();
    std::atomic<bool> stop{false};
    setClipFolderListingProbe([&](const QString &folder) {
        if (folder == u"English"_s)
            stop = true;
    });
    const int before = clipFolderListings();
    QCOMPARE(listClipFolderAhead(u"English"_s, &stop).folders, QStringList{u"."_s});
    setClipFolderListingProbe(nullptr);
    QCOMPARE(resolveClipFile(u"English\\05m.wav"_s), u"English/05M.WAV"_s);
    QCOMPARE(clipFolderListings() - before, 3);
}

// A change made after a folder's listing, or just before the folder was named (its listing could not be kept yet),
// is listed again by the lister's check (the clock's tick) once the folder has been left alone, ahead of the lookup
// that then finds it.
void TestClipPath::listerListsChangedFolderAgain_data()
{
    QTest::addColumn<bool>("changedBefore");
    QTest::newRow("changed after its listing") << false;
    QTest::newRow("changed just before it was named") << true;
}

void TestClipPath::listerListsChangedFolderAgain()
{
    QFETCH(bool, changedBefore);
    useQuietFolders();
    ClipFolderLister lister;
    QSignalSpy listed(&lister, &ClipFolderLister::listed);
    if (changedBefore)
        touch(u"English/08H.wav"_s);
    lister.keepListed({u"English"_s});
    if (!changedBefore) {
        QVERIFY(listed.wait());
        touch(u"English/08H.wav"_s);
    }
    const int listings = int(listed.size());
    QTRY_VERIFY_WITH_TIMEOUT(checked(lister, listed) > listings, 3 * ClipFolderQuietMs);
    const int before = clipFolderListings();
    QCOMPARE(resolveClipFile(u"English\\08h.wav"_s), u"English/08H.wav"_s);
    QCOMPARE(clipFolderListings() - before, 0);
}

// Folders no longer named are no longer checked, and the ones still named are not listed again.
void TestClipPath::listerLetsGoOfFolders()
{
    useQuietFolders();
    ClipFolderLister lister;
    QSignalSpy listed(&lister, &ClipFolderLister::listed);
    lister.keepListed({u"English"_s, u"Voice"_s});
    QTRY_COMPARE(listed.size(), 2);
    lister.keepListed({u"Voice"_s});
    QCOMPARE(lister.keptListed(), QStringList{u"Voice"_s});
    touch(u"English/08H.wav"_s);
    touch(u"Voice/08H.wav"_s);
    QTRY_VERIFY_WITH_TIMEOUT(checked(lister, listed) == 3, 3 * ClipFolderQuietMs);
    QCOMPARE(listed.at(2).at(0).toString(), u"Voice"_s);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(checked(lister, listed), 3);
}

// The lister goes while a listing is under way: its thread ends, and lookups find the folder as it is.
void TestClipPath::listerEndsWhileListing()
{
    useQuietFolders();
    std::promise<void> started;
    std::atomic<bool> ending{false};
    setClipFolderListingProbe([&](const QString &folder) {
        if (folder != u"English"_s)
            return;
        started.set_value();
        while (!ending)
            std::this_thread::yield();
    });
    auto lister = std::make_unique<ClipFolderLister>();
    lister->keepListed({u"English"_s});
    started.get_future().wait();
    ending = true;
    lister.reset();
    setClipFolderListingProbe(nullptr);
    QCOMPARE(resolveClipFile(u"English\\05m.wav"_s), u"English/05M.WAV"_s);
}

// Named more folders than listings are kept, the lister lists each once, and its checks do not list again the ones
// whose listings had to go.
void TestClipPath::listerKeepsNoMoreThanKept()
{
    useQuietFolders();
    ClipFolderLister lister;
    QSignalSpy listed(&lister, &ClipFolderLister::listed);
    lister.keepListed(lotsOfFolders());
    QTRY_COMPARE(listed.size(), ClipFoldersKept + 1);
    const int before = clipFolderListings();
    for (int i = 0; i < 3; ++i)
        lister.check();
    QTest::qWait(100);
    QCOMPARE(clipFolderListings() - before, 0);
}

QTEST_GUILESS_MAIN(TestClipPath)
#include "tst_clippath.moc"
