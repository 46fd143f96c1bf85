#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// The sound that waits for the output, in the output's own sample format, filled into the output's buffers
// by its audio thread (fill()) and appended to by the clip device (append()).
//
// When nothing is queued, fill() does not hand out silence but waits until something is appended or the
// output closes. An open output therefore costs nothing between announcements (its thread sleeps), and the
// sound server, whose buffer runs empty meanwhile, plays the next sound as soon as it comes instead of behind
// a buffer of silence queued ahead of it. Within an announcement the next clip is queued before the last one
// has left the queue, so fill() never waits there.
class OutputQueue
{
public:
    OutputQueue();

    // Appends bytes of sound; wakes a fill() that waits.
    void append(QByteArray pcm);
    // Drops everything queued.
    void clear();
    // Bytes queued and not yet handed to the output.
    std::int64_t queuedBytes() const;
    // How long sound has been waiting here without the output taking any of it: zero while nothing is queued
    // or the output takes its buffers; growing while the output's thread is held (by a server that does not
    // answer, say).
    std::chrono::milliseconds untakenFor() const;
    // Waits, at most `max`, until less than `below` bytes are queued; false while as much is still queued, or
    // once the queue is closed.
    bool waitForRoom(std::int64_t below, std::chrono::milliseconds max);
    bool closed() const;
    // Wakes every waitForRoom(), to look again whether it still waits for anything.
    void wakeRoomWaiters();
    // From now on fill() never waits, and one that waits returns silence: the output is about to close and
    // its thread must be free to end. open() undoes it for the next output.
    void close();
    void open();

    // How long one of the output's buffers plays. Set before the output starts to take sound.
    void setBufferTime(std::chrono::microseconds time);
    std::chrono::microseconds bufferTime() const;

    // What the queue's owner knows of the sound to come after what is queued now.
    enum class Next
    {
        Unknown, // maybe more, soon
        More,    // more is coming: the rest of a clip, or the announcement's next clip
        Nothing, // what is queued is all: the announcement's end
    };
    // Unknown again after clear() and open().
    void expect(Next next);

    // Fills `out` with up to `len` queued bytes, the rest with silence (zero, signed samples); waits first
    // while nothing is queued and the queue is open, and then, while less than `len` is queued, for more:
    // up to ShortFillWait, or, with More to come, until half a buffer's time after the call when the buffer
    // before was all sound; with Nothing to come, not at all. Called on the output's audio thread.
    void fill(std::uint8_t *out, int len);

    // How long fill() waits at least for a whole buffer's worth before it pads what it has with silence. A
    // buffer is longer than many a clip: when an announcement starts, its second clip is queued a moment after
    // its first, and a buffer handed out meanwhile would put silence between them.
    //
    // When the buffer before was all sound, the output asks for the next one as soon as it has handed that
    // one on, and the server still has up to a buffer's time of sound to play: the next clip, or the next
    // part of a long one, may come up to half of that later and still follow without a gap, where padding
    // after ShortFillWait would put silence into a clip whose next part is converted a little late (see
    // docs/sound.md). Where nothing more comes, the wait is for nothing, and the server may have less left
    // than that after a stall: the announcement's last sound then goes at once, so that no silence comes
    // before it.
    static constexpr std::chrono::milliseconds ShortFillWait{20};
    // Placing the next sound at a moment known ahead (an announcement on the stroke of its boundary): from now
    // on fill() never waits but hands out silence, and the first byte queued goes out at the frame that
    // reaches the loudspeaker at `at`; then the queue runs as before. The output's frames are of `frameBytes`
    // at `rate`.
    //
    // Where a frame reaches the loudspeaker is read off the times of the output's calls: when the placing
    // begins on an output that has played all it had (just opened, or idle), the server plays the first
    // buffer handed out at once, `startDelay` after the call (the server's own start), and every frame after
    // it follows at the rate. On an output that still plays, the frame is found from the output's pace
    // instead: after WarmUp (the output fills the server's buffer at once on its start; at once when sound was
    // still queued, the output playing on at its pace) each call's time less the frames handed out before it, the
    // earliest of these being the undelayed pace, and the server's depth ahead of it, measured by an earlier placing on
    // this output as its first call's time less the pace. A start whose frame has passed goes at once; one with neither
    // known, at the moment less a buffer. Sound queued before the placing (the end of an announcement before) goes out
    // first, and the placed sound follows it without a gap when its frame comes earlier than that sound's end.
    void placeAt(std::chrono::steady_clock::time_point at, std::chrono::nanoseconds latency, int rate, int frameBytes);
    // Drops the placing and what was queued since it began.
    void unplace();
    // The placing waits for its frame to come.
    bool placing() const;
    // How long until the placed sound's moment; zero when nothing is placed.
    std::chrono::nanoseconds placedWait() const;
    static constexpr std::chrono::milliseconds WarmUp{250};

    // The same as a C callback for SDL, `self` being the queue.
    static void fillCallback(void *self, std::uint8_t *out, int len);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_taken; // the output took sound, or the queue was cleared or closed
    // What the waitForRoom() calls wait for: the output's thread wakes them only once there is room.
    int m_roomWaiters = 0;
    std::int64_t m_roomBelow = 0;
    std::deque<QByteArray> m_chunks;
    // Chunks the output has used up, freed by the caller's thread (append(), clear()) rather than by the
    // output's, which must not wait for the memory system.
    std::vector<QByteArray> m_spent;
    static constexpr size_t SpentRoom = 64;
    std::int64_t m_frontUsed = 0; // bytes of the front chunk already handed out
    std::int64_t m_queued = 0;
    bool m_closed = false;
    // The last take by the output, and when sound came into an empty queue.
    std::chrono::steady_clock::time_point m_lastTake;
    std::chrono::steady_clock::time_point m_soundSince;
    std::chrono::microseconds m_bufferTime{0};
    bool m_lastWasSound = false; // the last buffer handed out was all sound, no silence
    Next m_next = Next::Unknown;

    struct Placing
    {
        std::chrono::steady_clock::time_point at;
        std::chrono::nanoseconds startDelay{0};
        int rate = 0;
        int frameBytes = 0;
        std::chrono::steady_clock::time_point since; // when placing began
        bool fromEmpty = false;                      // ... on an output that had played all it had
        std::int64_t ahead = 0;  // bytes queued when it began, still to go out ahead of the placed sound
        bool midStream = false;  // sound was queued when it began: the output played on at its pace
        std::int64_t handed = 0; // frames handed out since then
        std::optional<std::chrono::steady_clock::time_point> first; // the first call, on such an output
        bool paced = false;
        std::chrono::steady_clock::time_point pace; // when frame 0 would have been taken, undelayed
    };
    std::optional<Placing> m_placing;
    // How far ahead of the output's pace the server plays, once a placing has measured it.
    std::optional<std::chrono::nanoseconds> m_depth;
    // Fills the buffer while placing: silence until the placed sound's frame, then the sound. Returns take()'s.
    bool fillPlacing(std::uint8_t *out, int len, std::chrono::steady_clock::time_point called);
    // Fills out[from, len) from the queue, the rest with silence; under the lock. True when it took sound and
    // left the queue below what a worker waits for room under (the caller wakes it once unlocked).
    bool take(std::uint8_t *out, std::int64_t from, int len);
};
