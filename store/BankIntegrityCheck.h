#pragma once

#include "ReadStop.h"

#include <QString>

class QSqlDatabase;
class QStringList;

// Checks every page of a bank file: the tables the start does not read
// (exam records, answer log), whose damage shows only when a page reaches
// it, and the free pages and the file's page accounting, whose damage shows
// only when a save needs a new page. It reads without taking the file's
// lock, so a save of the program never waits for it. It can take a while on
// a large bank: run it on a worker thread.
class BankIntegrityCheck
{
public:
    enum Outcome { Sound = 0, Damaged = 1, Unknown = -1 };

    explicit BankIntegrityCheck(const QString &file);
    BankIntegrityCheck(const BankIntegrityCheck &) = delete;
    BankIntegrityCheck &operator=(const BankIntegrityCheck &) = delete;

    // Damaged when the engine finds damage in the file and the file stood
    // still while it was read (findings says where); Unknown when it could
    // not look (busy, missing, wrong key, written to while damage showed;
    // findings says why) or was stopped (no findings). Reads on read-only
    // connections of its own, for the calling thread.
    Outcome run(QString &findings);
    // The backup beside the file, as SqliteClass::checkBackup tells of it
    // (subjectName, the result and the error text), read under the same stop:
    // -1 once stopped.
    int checkBackup(QString &subjectName);
    // From any thread: the run and the backup's check end at once. A stop
    // that comes just as they start a statement can be missed: ask again
    // until they ended.
    void stop();

private:
    // Reads every page of the file on db; damage names the tables it is in,
    // or else the pages of no table (free pages, page accounting).
    Outcome readPages(const QSqlDatabase &db, QStringList &damage, QString &findings);

    const QString file;
    ReadStop stopper;
};
