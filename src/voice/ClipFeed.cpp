/*
 * Passes converted sound from a producing thread to an output queue that may be attached later.
 * put() holds a part back until attach() has supplied a queue and that queue has room. finish()
 * and attach() may come in either order; the later one tells the queue what follows. One mutex
 * guards the shared state.
 */
#include "ClipFeed.h"

#include "PlayWav.h"

#include <chrono>

namespace {

// How long the preparer's thread sleeps at most before it looks again whether the clips were stopped for good
// (which nobody signals).
constexpr std::chrono::milliseconds CheckStopped{100};

} // namespace

void ClipFeed::setExpectedBytes(std::int64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_expected = bytes;
}

bool ClipFeed::put(QByteArray pcm)
{
    while (!allClipsStopped()) {
        std::shared_ptr<OutputQueue> queue;
        std::int64_t room = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, CheckStopped, [this] { return m_dropped || m_queue != nullptr; });
            if (m_dropped)
                return false;
            queue = m_queue;
            room = m_room;
        }
        if (queue == nullptr)
            continue;
        // Waited for without m_mutex, so that drop() can get in meanwhile; on false, an open queue
        // is tried again with the same part.
        if (!queue->waitForRoom(room, CheckStopped)) {
            if (queue->closed())
                return false;
            continue;
        }
        // Held across both the check and append(): a drop() during the wait is seen here, a later
        // one blocks until the part is in.
        std::lock_guard lock(m_mutex);
        if (m_dropped)
            return false;
        // Counted before the move, which may empty pcm.
        m_appended += pcm.size();
        queue->append(std::move(pcm));
        m_most = std::max(m_most, queue->queuedBytes());
        return true;
    }
    return false;
}

void ClipFeed::finish(ClipError error, const QString &message)
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_error = error;
    m_message = message;
    if (m_queue != nullptr && !m_dropped && m_after != OutputQueue::Next::More)
        m_queue->expect(m_after);
}

void ClipFeed::attach(std::shared_ptr<OutputQueue> queue, OutputQueue::Next after, std::int64_t bytesPerSecond)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue = std::move(queue);
        m_after = after;
        m_room = bytesPerSecond * LookAheadMs / 1000;
        if (m_finished && !m_dropped && m_after != OutputQueue::Next::More)
            m_queue->expect(m_after);
    }
    m_changed.notify_all();
}

void ClipFeed::drop()
{
    std::shared_ptr<OutputQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        m_dropped = true;
        queue = m_queue;
    }
    // put() may be asleep on m_changed or in the queue's waitForRoom(), so both are woken.
    m_changed.notify_all();
    if (queue != nullptr)
        queue->wakeRoomWaiters();
}

bool ClipFeed::done() const
{
    std::lock_guard lock(m_mutex);
    return m_finished || m_dropped;
}

std::int64_t ClipFeed::pendingBytes() const
{
    std::lock_guard lock(m_mutex);
    // The expected size is an estimate: 1000 expected with 1200 appended gives 0, not -200.
    return m_finished || m_dropped ? 0 : std::max<std::int64_t>(0, m_expected - m_appended);
}

std::int64_t ClipFeed::mostQueuedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_most;
}

ClipError ClipFeed::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

QString ClipFeed::message() const
{
    std::lock_guard lock(m_mutex);
    return m_message;
}
