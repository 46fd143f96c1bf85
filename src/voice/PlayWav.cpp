#include "PlayWav.h"

#include "ClipDevice.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> stopped{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Sleep for half of what is left, so the end is met within a millisecond or so while a long clip costs only
// a handful of wake-ups.
std::chrono::milliseconds pollStep(qint64 remainingMs)
{
    if (remainingMs < 0)
        return std::chrono::milliseconds(2);
    return std::chrono::milliseconds(std::clamp<qint64>(remainingMs / 2, 1, PlayWavMaxStepMs));
}

} // namespace

void stopAllClips(bool stop) noexcept
{
    stopped.store(stop, std::memory_order_relaxed);
}

bool allClipsStopped() noexcept
{
    return stopped.load(std::memory_order_relaxed);
}

void PlayWav(ClipDevice &device, const QString &path)
{
    using Clock = std::chrono::steady_clock;

    if (allClipsStopped())
        return;
    device.setNotify(true);
    device.setFileName(path);
    device.setCommand(u"OPEN"_s);
    device.setCommand(u"PLAY"_s);

    const qint64 length = device.clipLengthMs();
    const Clock::time_point start = Clock::now();
    // The clip's length and the margin; a device still making headway past that may take up to as long again,
    // and one of unknown length has the one bound.
    const auto due =
        start + std::chrono::milliseconds(length >= 0 ? length + PlayWavStallMarginMs : PlayWavUnknownLengthMs);
    const auto bound = length >= 0 ? start + 2 * (due - start) : due;
    // How long the device has been seen making no headway: each look adds at most the step it slept, so that
    // time this thread itself was held (a machine that stalls) does not count against the device.
    qint64 left = device.remainingMs();
    Clock::duration stuck{};
    Clock::time_point looked = start;
    // Plain sleeps, no event processing: an announcement must hold the thread until its last clip ends.
    while (device.Mode() == ClipDevice::ModePlaying && !allClipsStopped()) {
        const Clock::time_point now = Clock::now();
        const qint64 l = device.remainingMs();
        if (l >= 0 && l < left) {
            left = l;
            stuck = {};
        } else {
            stuck += std::min<Clock::duration>(now - looked, std::chrono::milliseconds(PlayWavMaxStepMs));
        }
        looked = now;
        if (now >= bound || (now >= due && stuck >= std::chrono::milliseconds(PlayWavStallMarginMs)))
            break;
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>((now < due ? due : bound) - now) +
                          std::chrono::milliseconds(1);
        std::this_thread::sleep_for(std::min(pollStep(l), rest));
    }

    device.setCommand(u"STOP"_s);
    device.setCommand(u"CLOSE"_s);
}
