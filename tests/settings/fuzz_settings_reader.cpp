// libFuzzer entry for the settings reader. Any bytes as nirp01.ini must be read without a crash, a hang or a
// sanitizer report, and the state they leave must survive a save and a restart: the file written from it,
// read into a freshly started window, writes back the same bytes.
#include "FakeSettingsHost.h"
#include "SettingsFile.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "settings reader: %s\ninput (%lld bytes, hex): %s\n", what,
                 static_cast<long long>(input.size()), input.left(512).toHex().constData());
    std::abort();
}

bool isWholeFile(const QByteArray &file)
{
    return file.count("\r\n") == 74 && file.count('\r') == 74 && file.count('\n') == 74 && file.endsWith("\r\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    FakeSettingsHost first;
    first.recording = false;
    applySettingsBytes(first, input);
    const QByteArray written = settingsFileBytes(first);
    if (!isWholeFile(written))
        fail("the written file is not 74 lines ended by CR LF", input);

    FakeSettingsHost second;
    second.recording = false;
    applySettingsBytes(second, written);
    if (settingsFileBytes(second) != written)
        fail("reading the written file back and writing again changes it", input);
    return 0;
}
