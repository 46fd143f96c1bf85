#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// The wall clock, behind a seam so that tests can set any moment.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The tick reads the time ten times a second; the system clock answers it without building a date.
    virtual QTime currentTime() const { return now().time(); }
    QDate currentDate() const { return now().date(); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QTime currentTime() const override { return QTime::currentTime(); }
};

// A clock that stands still until told otherwise.
class MockClock final : public Clock
{
public:
    explicit MockClock(QDateTime t = QDateTime(QDate(2026, 10, 22), QTime(7, 5, 30))) : m_now(t) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void set(const QTime &t) { m_now.setTime(t); }
    void advance(int msecs) { m_now = m_now.addMSecs(msecs); }

private:
    QDateTime m_now;
};
