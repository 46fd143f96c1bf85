/*
 * Keeps one stored moment that tests move by hand.
 */
#pragma once

#include "Clock.h"

// A clock that stands still until told otherwise.
class MockClock final : public Clock
{
public:
    explicit MockClock(QDateTime t = QDateTime(QDate(2026, 10, 22), QTime(7, 5, 30))) : m_now(t) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    // Keeps the date, so an earlier time goes back within the same day.
    void set(const QTime &t) { m_now.setTime(t); }
    void advance(int msecs) { m_now = m_now.addMSecs(msecs); }

private:
    QDateTime m_now;
};
