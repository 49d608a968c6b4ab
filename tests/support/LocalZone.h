#pragma once

#include <QByteArray>

// The process's local time zone (TZ) set to another for one test, the
// previous one back when it goes out of scope.
class LocalZone
{
public:
    explicit LocalZone(const QByteArray &zone);
    ~LocalZone();
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool wasSet;
    QByteArray previous;
};
