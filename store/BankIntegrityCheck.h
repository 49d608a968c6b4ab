#pragma once

#include <QString>

#include <functional>

// Checks every page of a bank file, also those of the tables the start does
// not read (exam records, answer log): damage there shows only when a page
// reaches it. The check goes table by table, so a write of the program waits
// for one table's check at most, and a stop waits for one table too. It can
// take a while on a large bank: call it on a worker thread.
class BankIntegrityCheck
{
public:
    enum Outcome { Sound = 0, Damaged = 1, Unknown = -1 };
    // Damaged when the engine finds damage in file (findings says where);
    // Unknown when it could not look (busy, missing, wrong key; findings
    // says why) or stopped said so between tables. Reads on a read-only
    // connection of its own, for the calling thread.
    static Outcome check(const QString &file, QString &findings,
                         const std::function<bool()> &stopped = [] { return false; });
    // Whether a check of this process is reading: the store's writes wait
    // for it, however long one table takes, since it lets go by itself.
    static bool isReading();
};
