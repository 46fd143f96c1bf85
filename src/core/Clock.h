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
    // The tick reads the time once or twice a second; the system clock answers it without building a date.
    virtual QTime currentTime() const { return now().time(); }
    QDate currentDate() const { return now().date(); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QTime currentTime() const override { return QTime::currentTime(); }
};
