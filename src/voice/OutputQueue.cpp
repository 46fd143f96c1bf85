#include "OutputQueue.h"

#include <algorithm>
#include <cstring>

OutputQueue::OutputQueue()
{
    m_spent.reserve(SpentRoom);
}

void OutputQueue::append(QByteArray pcm)
{
    if (pcm.isEmpty())
        return;
    // Room made here, so that the output's thread finds it when it hands back what it used up.
    std::vector<QByteArray> spent;
    spent.reserve(SpentRoom);
    {
        std::lock_guard lock(m_mutex);
        if (m_queued == 0)
            m_soundSince = std::chrono::steady_clock::now();
        m_queued += pcm.size();
        m_chunks.push_back(std::move(pcm));
        spent.swap(m_spent);
    }
    m_wake.notify_all();
}

void OutputQueue::clear()
{
    std::vector<QByteArray> spent;
    spent.reserve(SpentRoom);
    std::deque<QByteArray> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_chunks);
        spent.swap(m_spent);
        m_frontUsed = 0;
        m_queued = 0;
        m_next = Next::Unknown;
        m_placing.reset();
    }
    m_taken.notify_all();
}

bool OutputQueue::waitForRoom(std::int64_t below, std::chrono::milliseconds max)
{
    std::unique_lock lock(m_mutex);
    ++m_roomWaiters;
    m_roomBelow = std::max(m_roomBelow, below);
    m_taken.wait_for(lock, max, [this, below] { return m_queued < below || m_closed; });
    if (--m_roomWaiters == 0)
        m_roomBelow = 0;
    return m_queued < below && !m_closed;
}

void OutputQueue::wakeRoomWaiters()
{
    m_taken.notify_all();
}

bool OutputQueue::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

std::int64_t OutputQueue::queuedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_queued;
}

std::chrono::milliseconds OutputQueue::untakenFor() const
{
    std::lock_guard lock(m_mutex);
    if (m_queued == 0)
        return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 std::max(m_lastTake, m_soundSince));
}

void OutputQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_wake.notify_all();
    m_taken.notify_all();
}

void OutputQueue::open()
{
    std::lock_guard lock(m_mutex);
    m_closed = false;
    // A new output has no earlier buffer still playing, so its first fill() gets only the short
    // wait.
    m_lastWasSound = false;
    m_next = Next::Unknown;
}

void OutputQueue::expect(Next next)
{
    {
        std::lock_guard lock(m_mutex);
        m_next = next;
    }
    m_wake.notify_all();
}

void OutputQueue::setBufferTime(std::chrono::microseconds time)
{
    std::lock_guard lock(m_mutex);
    m_bufferTime = time;
}

std::chrono::microseconds OutputQueue::bufferTime() const
{
    std::lock_guard lock(m_mutex);
    return m_bufferTime;
}

void OutputQueue::placeAt(std::chrono::steady_clock::time_point at, std::chrono::nanoseconds startDelay, int rate,
                          int frameBytes)
{
    {
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        Placing p;
        p.at = at;
        p.startDelay = startDelay;
        p.rate = rate;
        p.frameBytes = frameBytes;
        p.since = now;
        p.ahead = m_queued;
        p.midStream = m_queued > 0;
        // The server has played all it had: the first buffer handed out starts afresh.
        p.fromEmpty = m_queued == 0 &&
                      (m_lastTake == std::chrono::steady_clock::time_point{} || now - m_lastTake > 2 * m_bufferTime);
        m_placing = p;
    }
    m_wake.notify_all();
}

void OutputQueue::unplace()
{
    std::deque<QByteArray> dropped;
    {
        std::lock_guard lock(m_mutex);
        // What was queued before the placing began is not the placed sound's: it plays out.
        const std::int64_t keep = m_placing ? std::min(m_placing->ahead, m_queued) : 0;
        while (!m_chunks.empty()) {
            const std::int64_t back = m_chunks.back().size() - (m_chunks.size() == 1 ? m_frontUsed : 0);
            if (m_queued - back < keep)
                break;
            m_queued -= back;
            dropped.push_front(std::move(m_chunks.back()));
            m_chunks.pop_back();
        }
        if (m_chunks.empty())
            m_frontUsed = 0;
        m_next = keep > 0 ? Next::Nothing : Next::Unknown;
        m_placing.reset();
    }
    m_taken.notify_all();
}

bool OutputQueue::placing() const
{
    std::lock_guard lock(m_mutex);
    return m_placing.has_value();
}

std::chrono::nanoseconds OutputQueue::placedWait() const
{
    std::lock_guard lock(m_mutex);
    if (!m_placing)
        return std::chrono::nanoseconds(0);
    return std::max(std::chrono::nanoseconds(0), m_placing->at - std::chrono::steady_clock::now());
}

bool OutputQueue::fillPlacing(std::uint8_t *out, int len, std::chrono::steady_clock::time_point called)
{
    using namespace std::chrono;
    Placing &p = *m_placing;
    const std::int64_t frames = len / p.frameBytes;
    const auto framesIn = [&p](nanoseconds t) { return t.count() * p.rate / 1000000000; };
    if (p.handed == 0 && p.fromEmpty)
        p.first = called;
    // An output still playing when the placing began takes its buffers at its pace from the first call on; one
    // that starts (or starts again) fills the server's buffer first.
    if (p.midStream || called - p.since >= WarmUp) {
        const steady_clock::time_point pace = called - nanoseconds(p.handed * 1000000000 / p.rate);
        if (!p.paced || pace < p.pace)
            p.pace = pace;
        p.paced = true;
        if (p.first)
            m_depth = *p.first - p.pace;
    }
    // What was queued before the placing began (the end of the announcement before) goes out first, as it
    // would have: the placed sound never comes before it ends.
    const std::int64_t ahead = std::min({p.ahead, m_queued, frames * p.frameBytes}) / p.frameBytes * p.frameBytes;
    const bool placedQueued = m_queued > p.ahead;
    // The frame, counted from the placing's start, that reaches the loudspeaker at `at`: from the first
    // buffer, which the server plays at once, or else from the pace and the depth measured before; one past
    // this buffer while nothing is placed yet, or while neither is known and the moment has not come.
    std::int64_t start = p.handed + frames;
    if (placedQueued && p.first)
        start = framesIn(duration_cast<nanoseconds>(p.at - p.startDelay - *p.first));
    else if (placedQueued && p.paced && m_depth)
        start = framesIn(duration_cast<nanoseconds>(p.at - p.startDelay - *m_depth - p.pace));
    else if (placedQueued && called >= p.at - m_bufferTime)
        start = 0;
    if (p.ahead > ahead)
        start = p.handed + frames; // more of it than this buffer holds
    start = std::max(start, p.handed + ahead / p.frameBytes);
    bool room = false;
    if (ahead > 0) {
        room = take(out, 0, int(ahead));
        p.ahead -= ahead;
    }
    const std::int64_t silenceEnd = std::clamp<std::int64_t>(start - p.handed, 0, frames) * p.frameBytes;
    if (silenceEnd > ahead)
        std::memset(out + ahead, 0, size_t(silenceEnd - ahead));
    if (start >= p.handed + frames) {
        p.handed += frames;
        return take(out, len, len) || room;
    }
    m_placing.reset();
    // The rest of this buffer from the queue, without waiting: the placed sound is all queued by now.
    return take(out, silenceEnd, len) || room;
}

void OutputQueue::fill(std::uint8_t *out, int len)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point called = Clock::now();
    std::unique_lock lock(m_mutex);
    // A placing that begins while this waits takes over at once.
    const auto placing = [this] { return m_placing && !m_closed; };
    m_wake.wait(lock, [&] { return m_queued > 0 || m_closed || placing(); });
    bool room = false;
    if (placing()) {
        room = fillPlacing(out, len, called);
    } else {
        // Time spent waiting above for any sound at all is time the server has played on meanwhile.
        Clock::time_point until = Clock::now() + ShortFillWait;
        if (m_next == Next::More && m_lastWasSound)
            until = std::max(until, called + m_bufferTime / 2);
        m_wake.wait_until(lock, until,
                          [&] { return m_queued >= len || m_closed || m_next == Next::Nothing || placing(); });
        room = placing() ? fillPlacing(out, len, called) : take(out, 0, len);
    }
    // A worker waiting for room to queue more is woken outside the lock.
    lock.unlock();
    if (room)
        m_taken.notify_all();
}

bool OutputQueue::take(std::uint8_t *out, std::int64_t from, int len)
{
    std::int64_t done = from;
    while (done < len && !m_chunks.empty()) {
        const QByteArray &front = m_chunks.front();
        const std::int64_t n = std::min<std::int64_t>(len - done, front.size() - m_frontUsed);
        std::memcpy(out + done, front.constData() + m_frontUsed, size_t(n));
        done += n;
        m_frontUsed += n;
        m_queued -= n;
        if (m_frontUsed == front.size()) {
            m_spent.push_back(std::move(m_chunks.front()));
            m_chunks.pop_front();
            m_frontUsed = 0;
        }
    }
    std::memset(out + done, 0, size_t(len - done));
    m_lastWasSound = done == len && from == 0;
    m_lastTake = std::chrono::steady_clock::now();
    return done > from && m_queued < m_roomBelow;
}

void OutputQueue::fillCallback(void *self, std::uint8_t *out, int len)
{
    static_cast<OutputQueue *>(self)->fill(out, len);
}
