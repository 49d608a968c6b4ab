#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <utility>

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
// One program per bank file as well: the bank file itself is locked, so no
// name that leads to it (a linked data folder, a Config.ini naming another
// program's folder, a link, a second hard link) lets a second program in,
// and no file beside it has a say: holdBank.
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
    // Lets the folder go before the lock goes: the program is done with it.
    void release();
    // After a refused take(): refused because the name is not a regular file.
    bool isNotAFile() const { return notAFile; }
    QString filePath() const;

    // Holds the bank file for this program until the program ends or holds
    // another one: the file its path leads to (links followed), or while
    // there is none (a subject not installed yet) the folder it is to be
    // made in. Exclusively, unless the user can neither write the bank nor
    // make it writable (another user's file): a bank the user owns but may
    // not write is held as the writer the start makes of it. A new bank's
    // lock is taken before the old one's goes, and the bank held already
    // stays held. false when another running program holds it (the bank
    // held before stays held). A lock that cannot be made (a file the user
    // may not read, a file system without locks) does not stop the program,
    // as take(), and is logged. The held bank follows the name the program
    // opens it by: a file put in place there (placeBank) is held instead,
    // whatever became of the file held before. A file let go while SQLite
    // holds a lock on it in this program keeps its descriptor (closing it
    // would drop that lock) until SQLite lets its lock on a bank go or
    // closes one (sqliteLockEnded).
    static bool holdBank(const QString &bankFile);
    // Lets the bank held go: the program is done with it.
    static void letBankGo();
    // Keeps other programs off a bank file while this one reads it or puts
    // a new bank in its place (a subject fetched again): a lock of its own
    // until it goes, or one that takes nothing when a lock of this program
    // has that bank already. Null when another running program holds it.
    static std::unique_ptr<ProgramLock> guardBank(const QString &bankFile);
    // Puts newFile in the place of bankFile by rename (rename(2): 0 or the
    // errno value) so that the file there is never free for another
    // program: newFile is locked before the rename, and after it the lock of
    // this program that had bankFile (the bank held, a guard), or the bank
    // held by that name whatever became of its file (moved or deleted under
    // the program), holds newFile instead. EBUSY, nothing renamed, when
    // another running program holds bankFile or newFile.
    static int placeBank(const QString &newFile, const QString &bankFile, const std::function<int()> &rename);
    // The file bankFile leads to, links followed, whether it is there or
    // not: where the engine makes a bank that is missing.
    static QString bankFileTarget(const QString &bankFile);
    // To be run whenever SQLite lets its lock on a bank file go or closes
    // one, on any thread (whoever opens banks wires it to the engine's file
    // layer): a descriptor kept for that lock is closed then, not left open
    // for as long as no bank lock is asked for. Calls nothing of SQLite.
    static void sqliteLockEnded();

private:
    // A file whatever its names: device and inode (volume and file index on
    // Windows).
    using FileId = std::pair<quint64, quint64>;

    // A lock of the bank functions on path, the file or folder id; file is
    // -1 when it holds nothing.
    ProgramLock(const QString &path, qintptr file, const FileId &id);
    // The lock on what stands for bankFile (its file, or its folder while it
    // has none): a new one, one that takes nothing when own, this program's
    // lock on it, is set, or when no lock can be made (why then tells what
    // kept it, empty when there is nothing to lock); null when another
    // running program holds it.
    static std::unique_ptr<ProgramLock> lockBank(const QString &bankFile, ProgramLock *&own, QString *why = nullptr);
    // This program's bank lock on the file or folder id, or null.
    static ProgramLock *ownLock(const FileId &id);
    // Where bankFile is, or is to be made: its folder's own path (links
    // followed) and its name, however the name given reaches it.
    static QString placeOf(const QString &bankFile);
    // Holds what other holds instead of what it held; other holds nothing.
    void takeOver(ProgramLock &other);

    const QString path;
    // The open lock file, or a bank lock's file or folder (a descriptor, or
    // a handle on Windows); -1 when none.
    qintptr file = -1;
    bool notAFile = false;
    // A lock of the bank, not of the program folder.
    bool ofBank = false;
    // What a bank lock holds.
    FileId id;
    // Where the bank it was taken for is (placeOf): the held bank's follows
    // the name the program opens, whatever file is there.
    QString place;
};
