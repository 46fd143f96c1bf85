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
    std::lock_guard lock(m_mutex);
    dropped.swap(m_chunks);
    spent.swap(m_spent);
    m_frontUsed = 0;
    m_queued = 0;
    m_next = Next::Unknown;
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
}

void OutputQueue::open()
{
    std::lock_guard lock(m_mutex);
    m_closed = false;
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

void OutputQueue::fill(std::uint8_t *out, int len)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point called = Clock::now();
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_queued > 0 || m_closed; });
    // Time spent waiting above for any sound at all is time the server has played on meanwhile.
    Clock::time_point until = Clock::now() + ShortFillWait;
    if (m_next == Next::More && m_lastWasSound)
        until = std::max(until, called + m_bufferTime / 2);
    m_wake.wait_until(lock, until, [this, len] { return m_queued >= len || m_closed || m_next == Next::Nothing; });
    std::int64_t done = 0;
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
    m_lastWasSound = done == len;
    m_lastTake = Clock::now();
}

void OutputQueue::fillCallback(void *self, std::uint8_t *out, int len)
{
    static_cast<OutputQueue *>(self)->fill(out, len);
}
