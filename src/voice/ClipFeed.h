#pragma once

#include "ClipDecoder.h"
#include "OutputQueue.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// The rest of a clip whose start is queued: the preparer's thread converts it part by part and puts each part
// here, and from here it goes on into the output's queue once the clip plays, never while the queue already
// holds LookAheadMs of sound. A clip of any length therefore holds no more than that much converted sound, plus
// the part being converted, and the preparer's thread waits meanwhile.
//
//     preparer thread:  while (more) if (!feed.put(part)) break;  feed.finish();
//     clip device:      feed.attach(queue, after, bytesPerSecond);  ...  feed.drop();
//
// Thread-safe.
class ClipFeed
{
public:
    // Converted sound held ahead of what the output has taken: the time the preparer's thread has to convert
    // the next part, and, once the clip's last part is in, to prepare the announcement's next clip.
    static constexpr int LookAheadMs = 1000;

    // `expectedBytes`: what the rest will come to, about (for the clip's length before it is all converted).
    void setExpectedBytes(std::int64_t bytes);

    // The preparer's thread: waits until the clip plays and its queue has room, then appends `pcm`. False once
    // nothing more is wanted: the feed was dropped, the output closed, the clips stopped for good.
    bool put(QByteArray pcm);
    // The preparer's thread: nothing more comes; `error` says why the rest cannot play, if it cannot.
    void finish(ClipError error = ClipError::None, const QString &message = {});

    // The clip device: the clip plays into `queue`. Once the last part is in, `after` is told to it (unless it
    // is More: the queue keeps waiting for more).
    void attach(std::shared_ptr<OutputQueue> queue, OutputQueue::Next after, std::int64_t bytesPerSecond);
    // The clip device: nothing more of this clip plays (stopped, skipped, closed). Nothing is appended to the
    // queue after this returns.
    void drop();

    // Finished or dropped: nothing more will be appended.
    bool done() const;
    // What is still to be appended, about; 0 once done.
    std::int64_t pendingBytes() const;
    // The most sound the queue held just after a part of this clip was appended: at most LookAheadMs and a
    // part.
    std::int64_t mostQueuedBytes() const;
    // Why the rest cannot play (None when it played, or was dropped).
    ClipError error() const;
    QString message() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::shared_ptr<OutputQueue> m_queue;
    OutputQueue::Next m_after = OutputQueue::Next::Unknown;
    std::int64_t m_room = 0;
    std::int64_t m_expected = 0;
    std::int64_t m_appended = 0;
    std::int64_t m_most = 0;
    bool m_finished = false;
    bool m_dropped = false;
    ClipError m_error = ClipError::None;
    QString m_message;
};
