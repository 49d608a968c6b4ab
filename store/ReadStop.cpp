/*
 * Lets another thread stop one thread's reads: a Scope makes a ReadStop the thread's current one,
 * reading records the connection in use so stop can interrupt it, and readEnded clears it under
 * the same lock.
 */
#include "ReadStop.h"

#include <QMutexLocker>

#include <sqlite3.h>

namespace {

thread_local ReadStop *threadStop = nullptr;

} // namespace

void ReadStop::stop()
{
    const QMutexLocker locker(&lock);
    stopped = true;
    if (connection)
        sqlite3_interrupt(connection);
}

bool ReadStop::isStopped()
{
    const QMutexLocker locker(&lock);
    return stopped;
}

ReadStop::Scope::Scope(ReadStop &stop)
    : outer(threadStop)
{
    threadStop = &stop;
}

ReadStop::Scope::~Scope()
{
    // Restores the enclosing scope's stop, so nested scopes unwind in order.
    threadStop = outer;
}

bool ReadStop::reading(sqlite3 *connection)
{
    ReadStop *const stop = threadStop;
    if (!stop)
        return true;
    const QMutexLocker locker(&stop->lock);
    if (stop->stopped)
        return false;
    stop->connection = connection;
    return true;
}

void ReadStop::readEnded()
{
    ReadStop *const stop = threadStop;
    if (!stop)
        return;
    const QMutexLocker locker(&stop->lock);
    stop->connection = nullptr;
}
