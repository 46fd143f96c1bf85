#include "PlayWav.h"

#include "ClipDevice.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Sleep for half of what is left, so the end is met within a millisecond or so while a long clip costs only
// a handful of wake-ups.
std::chrono::milliseconds pollStep(qint64 remainingMs)
{
    if (remainingMs < 0)
        return std::chrono::milliseconds(2);
    return std::chrono::milliseconds(std::clamp<qint64>(remainingMs / 2, 1, 100));
}

} // namespace

void PlayWav(ClipDevice &device, const QString &path)
{
    using Clock = std::chrono::steady_clock;

    device.setNotify(true);
    device.setFileName(path);
    device.setCommand(u"OPEN"_s);
    device.setCommand(u"PLAY"_s);

    const qint64 length = device.clipLengthMs();
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(length >= 0 ? length + PlayWavStallMarginMs : PlayWavUnknownLengthMs);
    // Plain sleeps, no event processing: an announcement must hold the thread until its last clip ends.
    while (device.Mode() == ClipDevice::ModePlaying) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
        std::this_thread::sleep_for(std::min(pollStep(device.remainingMs()), left));
    }

    device.setCommand(u"STOP"_s);
    device.setCommand(u"CLOSE"_s);
}
