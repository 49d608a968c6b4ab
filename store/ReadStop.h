#pragma once

#include <QMutex>

struct sqlite3;

// Ends a thread's reads on connections of their own at once, asked from any
// other thread: the statement under way is interrupted, and no read begins
// after. The reads of a thread obey a stop for as long as a Scope of it
// lives there: the whole-bank check's and the store's checks of a bank file
// (SqliteClass::checkBankFile, checkBackup and what they read).
class ReadStop
{
public:
    ReadStop() = default;
    ReadStop(const ReadStop &) = delete;
    ReadStop &operator=(const ReadStop &) = delete;

    // From any thread. A stop that comes just as a statement starts can be
    // missed by the engine: ask again until the reads ended.
    void stop();
    bool isStopped();

    // Puts the reads of the calling thread under stop while it lives.
    class Scope
    {
    public:
        explicit Scope(ReadStop &stop);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ReadStop *const outer;
    };

    // The calling thread reads on connection, under its stop if it has one,
    // until readEnded(), which must come before the connection closes. false
    // when that stop came already: nothing is to be read.
    static bool reading(sqlite3 *connection);
    static void readEnded();

private:
    QMutex lock;
    sqlite3 *connection = nullptr;
    bool stopped = false;
};
