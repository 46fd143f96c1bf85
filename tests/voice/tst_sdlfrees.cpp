// What SDL frees while the audio thread closes an output stays allocated until the close has returned, so that
// a thread of SDL's driver that still touches it (PipeWire's, on its way into the output's callback) touches
// memory nobody else has been given. In a sanitizer build a block freed too early is a reported use after free.

#include "SdlLibrary.h"

#include <QTest>

#include <SDL_stdinc.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr unsigned char Pattern = 0x5a;
constexpr size_t BlockBytes = 40; // an SDL mutex's size

bool intact(const unsigned char *block)
{
    for (size_t i = 0; i < BlockBytes; ++i)
        if (block[i] != Pattern)
            return false;
    return true;
}

unsigned char *patternedBlock()
{
    auto *block = static_cast<unsigned char *>(SDL_malloc(BlockBytes));
    std::memset(block, Pattern, BlockBytes);
    return block;
}

} // namespace

class TestSdlFrees : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void heldUntilTheOutermostEnds_data();
    void heldUntilTheOutermostEnds();
};

void TestSdlFrees::initTestCase()
{
    // Loading SDL puts its free through the library's.
    QVERIFY2(sdl() != nullptr, qPrintable(sdlLoadError()));
}

void TestSdlFrees::heldUntilTheOutermostEnds_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("one hold") << 1;
    QTest::newRow("a hold within holds") << 3;
}

void TestSdlFrees::heldUntilTheOutermostEnds()
{
    QFETCH(int, depth);
    std::vector<std::unique_ptr<SdlFreesHeld>> holds;
    for (int i = 0; i < depth; ++i)
        holds.push_back(std::make_unique<SdlFreesHeld>());
    unsigned char *block = patternedBlock();
    SDL_free(block);
    // Until the outermost hold ends the block is the caller's still, as SDL left it.
    while (!holds.empty()) {
        QVERIFY(intact(block));
        holds.pop_back();
    }
}

QTEST_GUILESS_MAIN(TestSdlFrees)
#include "tst_sdlfrees.moc"
