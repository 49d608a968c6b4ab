#pragma once

#include <QString>

#include <memory>

// One running program per program folder: the file "velmora.lock" beside
// Config.ini, locked by the operating system for as long as the program
// runs. A second copy started on the same folder finds it locked and must
// touch nothing there (bank, log, queue). The system drops the lock when
// its holder ends in any way (closed, killed, crashed), so whatever the file
// holds never keeps anyone out: a file left by a program that is gone, one
// copied from another machine or written by one, an empty one.
//
//   ProgramLock lock(QDir::currentPath());
//   if (!lock.take())
//       ... tell the user (lock.isNotAFile() or held) and end ...
//
// The same kind of lock keeps one program per bank file, however the bank
// is reached (a linked data folder, a Config.ini naming another program's
// folder): holdBank.
class ProgramLock
{
public:
    static constexpr char fileName[] = "velmora.lock";

    // The lock file is folder/name.
    explicit ProgramLock(const QString &folder, const QString &name = QLatin1String(fileName));
    // Lets the folder go.
    ~ProgramLock();
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    // false when another running program holds the folder, or when the
    // lock's name stands for something other than a regular file (a pipe,
    // a link, a folder), which is never opened as the lock. A lock that
    // cannot be made at all (a folder the user may not write to, a file
    // system without locks) does not stop the start, which then runs as it
    // always did.
    bool take();
    // After a refused take(): refused because the name is not a regular file.
    bool isNotAFile() const { return notAFile; }
    QString filePath() const;

    // Holds the bank file for this program until the program ends or holds
    // another one: the lock lies beside the file its path leads to (links
    // followed), hidden, named after it. A new bank's lock is taken before
    // the old one's goes, and the bank held already stays held. false when
    // another running program holds it (the bank held before stays held).
    // A lock that cannot be made does not stop the program, as take().
    static bool holdBank(const QString &bankFile);
    // Keeps other programs off a bank file while this one puts a new bank
    // in its place (a subject fetched again): a lock of its own until it
    // goes, or one that takes nothing when this program holds that bank
    // already. Null when another running program holds it.
    static std::unique_ptr<ProgramLock> guardBank(const QString &bankFile);
    // The lock file of the bank file, as holdBank takes it.
    static QString bankLockFile(const QString &bankFile);

private:
    const QString path;
    // The open lock file (a descriptor, or a handle on Windows); -1 when none.
    qintptr file = -1;
    bool notAFile = false;
};
