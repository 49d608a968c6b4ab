#include "ProgramLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

enum class Hold { Taken, Held, NoLock, NotAFile };

using BankFileId = std::pair<quint64, quint64>;

const QString notAFileText = QStringLiteral("不是普通文件");

#ifdef Q_OS_WIN

// Opened without sharing: no other process can open the file until this
// handle closes, which the system does when the process ends.
Hold holdFile(const QString &path, qintptr &file)
{
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ | GENERIC_WRITE,
                                      0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        file = reinterpret_cast<qintptr>(handle);
        return Hold::Taken;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? Hold::Held : Hold::NoLock;
}

void closeFile(qintptr file)
{
    CloseHandle(reinterpret_cast<HANDLE>(file));
}

// A handle's byte-range locks are its own: closing it drops no other
// handle's, SQLite's among them.
bool closeIfFree(qintptr file)
{
    closeFile(file);
    return true;
}

bool letGo(qintptr file)
{
    return closeIfFree(file);
}

// Shared with every other opener, SQLite's handles and a rename over the
// file among them: only the lock below keeps other programs out.
HANDLE openShared(const QString &path, DWORD access, DWORD share)
{
    const QString native = QDir::toNativeSeparators(path);
    return CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool bankFileIdOf(HANDLE handle, BankFileId &id, bool &folder)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    id = {info.dwVolumeSerialNumber, (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

bool bankFileIdOf(const QString &path, BankFileId &id)
{
    const HANDLE handle = openShared(path, 0, shareAll);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool folder = false;
    const bool known = bankFileIdOf(handle, id, folder);
    CloseHandle(handle);
    return known;
}

// A bank file is locked at one byte far past SQLite's locks (at 1 GiB) and
// any bank's end, where no read or write of the file ever comes, always
// exclusively: a read handle takes that lock as well. A folder takes no
// byte-range lock: it is held by a handle with delete access that shares no
// deletion, beside which no second such handle opens. why tells what kept
// the lock from being made, empty when there is nothing to lock.
Hold lockBankTarget(const QString &path, bool folder, qintptr &file, BankFileId &id, QString &why)
{
    const HANDLE handle = folder ? openShared(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE)
                                 : openShared(path, GENERIC_READ, shareAll);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD failure = GetLastError();
        if (failure == ERROR_SHARING_VIOLATION)
            return Hold::Held;
        if (failure != ERROR_FILE_NOT_FOUND && failure != ERROR_PATH_NOT_FOUND)
            why = qt_error_string(int(failure));
        return Hold::NoLock;
    }
    bool isFolder = false;
    if (!bankFileIdOf(handle, id, isFolder) || isFolder != folder) {
        CloseHandle(handle);
        why = notAFileText;
        return Hold::NoLock;
    }
    OVERLAPPED farByte = {};
    farByte.OffsetHigh = 0x7fffffff;
    if (!folder && !LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &farByte)) {
        const DWORD failure = GetLastError();
        CloseHandle(handle);
        if (failure == ERROR_LOCK_VIOLATION)
            return Hold::Held;
        why = qt_error_string(int(failure));
        return Hold::NoLock;
    }
    file = reinterpret_cast<qintptr>(handle);
    return Hold::Taken;
}

#else

// flock(2) belongs to the open file: the system drops it when the process
// ends. Close-on-exec, so no program started from here (the updater, the
// calculator) keeps it after this one has ended. Only a regular file in the
// folder is taken: a link is not followed (its target may lie anywhere), and
// nothing is waited for on opening (a pipe would block the start for ever).
Hold holdFile(const QString &path, qintptr &file)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0644);
    // A lock file someone else owns still takes a lock when it can be read.
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | flags);
    struct stat status;
    if (fd < 0) {
        // A link, say, refuses both opens.
        const bool other = ::lstat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode);
        return other ? Hold::NotAFile : Hold::NoLock;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Hold::NotAFile;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        file = fd;
        return Hold::Taken;
    }
    const int failure = errno;
    ::close(fd);
    return failure == EWOULDBLOCK ? Hold::Held : Hold::NoLock;
}

void closeFile(qintptr file)
{
    ::close(int(file));
}

bool bankFileIdOf(const QString &path, BankFileId &id)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    id = {quint64(status.st_dev), quint64(status.st_ino)};
    return true;
}

struct flock lockRange(short type, off_t start, off_t length)
{
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return range;
}

// The byte of the bank lock.
struct flock farByte(short type)
{
    return lockRange(type, 0x7fffffff00000000, 1);
}

// SQLite's own record locks on a bank: its pending and reserved bytes and
// the shared range, at 1 GiB.
struct flock sqliteLocks()
{
    return lockRange(F_WRLCK, 0x40000000, 512);
}

bool openForWriting(int fd)
{
    return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
}

// Closing any descriptor of a file drops every record lock this process
// holds on it, SQLite's too: a bank file's descriptor is closed only while
// SQLite holds no lock on the file, in this program or another (a lock of
// the open file meets this program's record locks as well). One open for
// writing locks SQLite's bytes itself first, so that no connection takes
// one before it is closed. Where the system has no locks of the open file
// nothing can be told, and the descriptor is closed. false when it stays
// open.
bool closeIfFree(qintptr file)
{
    const int fd = int(file);
    struct flock range = sqliteLocks();
    const bool writer = openForWriting(fd);
    if (::fcntl(fd, writer ? F_OFD_SETLK : F_OFD_GETLK, &range) != 0) {
        if (errno == EAGAIN || errno == EACCES)
            return false;
    } else if (!writer && range.l_type != F_UNLCK) {
        return false;
    }
    ::close(fd);
    return true;
}

// Lets other programs have the bank at once, and closes the descriptor
// when it may.
bool letGo(qintptr file)
{
    struct flock range = farByte(F_UNLCK);
    ::fcntl(int(file), F_OFD_SETLK, &range);
    return closeIfFree(file);
}

void releaseBankFile(qintptr file);

// A bank its owner may not write is opened for writing all the same, its
// mode lifted for that moment: the start makes such a bank writable before
// it opens it (the welcome page), and its lock must be a writer's from the
// first instant, or a second program would get in beside it meanwhile. The
// reader's descriptor when the mode cannot be lifted: the file of another
// user, a read-only file system.
int openAsOwner(int reader, const QByteArray &name, int flags)
{
    struct stat status;
    if (::fstat(reader, &status) != 0 || !S_ISREG(status.st_mode)
        || ::fchmod(reader, (status.st_mode & 07777) | S_IWUSR) != 0)
        return reader;
    const int writer = ::open(name.constData(), O_RDWR | flags);
    ::fchmod(reader, status.st_mode & 07777);
    if (writer < 0)
        return reader;
    releaseBankFile(reader);
    return writer;
}

// The bank file is locked at one byte far past SQLite's locks (at 1 GiB)
// and any bank's end, where no read or write of the file ever comes, with a
// lock of the open file (F_OFD_SETLK): it belongs to this descriptor alone,
// as flock(2) would, and stays off SQLite's fcntl(2) record locks, but
// unlike flock it takes no more than that byte where a network file system
// turns it into a lock every reader of the file meets. The descriptor stays
// open for as long as the lock is held (closeIfFree). Exclusive for every
// bank the program may write or make writable; shared only where it can do
// neither, which still keeps it off a bank that any program writes. Links
// followed, as SQLite follows them; nothing waited for on opening. A folder
// (a bank not there yet) is held by flock(2).
int lockDescriptor(int fd, bool folder)
{
    if (folder)
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    struct flock range = farByte(openForWriting(fd) ? F_WRLCK : F_RDLCK);
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0 ? 0 : errno;
}

// why tells what kept the lock from being made, empty when there is nothing
// to lock.
Hold lockBankTarget(const QString &path, bool folder, qintptr &file, BankFileId &id, QString &why)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0);
    int fd = folder ? -1 : ::open(name.constData(), O_RDWR | flags);
    const bool mayNotWrite = !folder && fd < 0 && errno == EACCES;
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | flags);
    if (fd < 0) {
        if (errno != ENOENT)
            why = qt_error_string(errno);
        return Hold::NoLock;
    }
    if (mayNotWrite)
        fd = openAsOwner(fd, name, flags);
    struct stat status;
    if (::fstat(fd, &status) != 0 || !(folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode))) {
        releaseBankFile(fd);
        why = notAFileText;
        return Hold::NoLock;
    }
    const int failure = lockDescriptor(fd, folder);
    if (failure != 0) {
        releaseBankFile(fd);
        if (failure == EWOULDBLOCK || failure == EACCES)
            return Hold::Held;
        why = qt_error_string(failure);
        return Hold::NoLock;
    }
    file = fd;
    id = {quint64(status.st_dev), quint64(status.st_ino)};
    return Hold::Taken;
}

#endif

// Every bank lock of the program (held, guards, those of a placement), the
// lock of the bank it has open (holdBank), and the descriptors of banks let
// go that stay open while SQLite holds a lock there. Never destroyed: the
// system lets the held bank go when the program ends, whatever else is gone
// then.
struct BankLocks
{
    QRecursiveMutex mutex;
    std::vector<ProgramLock *> all;
    std::unique_ptr<ProgramLock> held;
    std::vector<qintptr> stillOpen;
};

BankLocks &bankLocks()
{
    static auto *locks = new BankLocks;
    return *locks;
}

void releaseBankFile(qintptr file)
{
    BankLocks &locks = bankLocks();
    const QMutexLocker locker(&locks.mutex);
    if (!letGo(file))
        locks.stillOpen.push_back(file);
}

// Those let go before are closed once SQLite holds nothing there.
void closeLetGo()
{
    std::vector<qintptr> &open = bankLocks().stillOpen;
    open.erase(std::remove_if(open.begin(), open.end(), closeIfFree), open.end());
}

} // namespace

void ProgramLock::sqliteLockEnded()
{
    BankLocks &locks = bankLocks();
    const QMutexLocker locker(&locks.mutex);
    closeLetGo();
}

ProgramLock::ProgramLock(const QString &folder, const QString &name)
    : path(QDir(folder).filePath(name))
{
}

ProgramLock::ProgramLock(const QString &path, qintptr file, const FileId &id)
    : path(path), file(file), ofBank(true), id(id)
{
    BankLocks &locks = bankLocks();
    const QMutexLocker locker(&locks.mutex);
    locks.all.push_back(this);
}

ProgramLock::~ProgramLock()
{
    // The file stays: deleting it would let a start that opened it just
    // before lock a file that no longer has the name, beside a third one.
    if (!ofBank) {
        release();
        return;
    }
    BankLocks &locks = bankLocks();
    const QMutexLocker locker(&locks.mutex);
    if (file != -1)
        releaseBankFile(file);
    locks.all.erase(std::remove(locks.all.begin(), locks.all.end(), this), locks.all.end());
}

void ProgramLock::release()
{
    if (file != -1)
        closeFile(std::exchange(file, -1));
}

bool ProgramLock::take()
{
    if (file != -1)
        return true;
    const Hold hold = holdFile(path, file);
    notAFile = hold == Hold::NotAFile;
    return hold == Hold::Taken || hold == Hold::NoLock;
}

QString ProgramLock::filePath() const
{
    return path;
}

QString ProgramLock::bankFileTarget(const QString &bankFile)
{
    QFileInfo target(bankFile);
    // A link to nothing: the engine makes the bank where it points.
    for (int links = 0; target.isSymLink() && links < 40; ++links)
        target.setFile(target.symLinkTarget());
    return target.absoluteFilePath();
}

ProgramLock *ProgramLock::ownLock(const FileId &id)
{
    for (ProgramLock *lock : bankLocks().all)
        if (lock->file != -1 && lock->id == id)
            return lock;
    return nullptr;
}

QString ProgramLock::placeOf(const QString &bankFile)
{
    const QFileInfo target(bankFileTarget(bankFile));
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? target.absoluteFilePath() : folder + QLatin1Char('/') + target.fileName();
}

std::unique_ptr<ProgramLock> ProgramLock::lockBank(const QString &bankFile, ProgramLock *&own, QString *why)
{
    closeLetGo();
    // While there is no bank file, the folder it is to be made in.
    FileId found;
    const bool folder = !bankFileIdOf(bankFile, found);
    const QString target = folder ? QFileInfo(bankFileTarget(bankFile)).absolutePath() : bankFile;
    // Looked up before anything is opened, so that nothing is opened at all
    // on a bank this program holds.
    own = !folder || bankFileIdOf(target, found) ? ownLock(found) : nullptr;
    qintptr taken = -1;
    FileId id;
    QString failure;
    if (!own && lockBankTarget(target, folder, taken, id, failure) == Hold::Held)
        return nullptr;
    if (why)
        *why = failure;
    std::unique_ptr<ProgramLock> lock(new ProgramLock(target, taken, id));
    lock->place = placeOf(bankFile);
    return lock;
}

void ProgramLock::takeOver(ProgramLock &other)
{
    if (file != -1)
        releaseBankFile(file);
    file = std::exchange(other.file, -1);
    id = other.id;
}

bool ProgramLock::holdBank(const QString &bankFile)
{
    BankLocks &locks = bankLocks();
    const QMutexLocker locker(&locks.mutex);
    ProgramLock *own = nullptr;
    QString why;
    std::unique_ptr<ProgramLock> lock = lockBank(bankFile, own, &why);
    if (!lock)
        return false;
    if (own && own == locks.held.get()) {
        // The name the program opens it by now.
        own->place = lock->place;
        return true;
    }
    // The program runs on, as it did before there was a lock, but not
    // unknown: a file system without locks lets a second program in.
    if (!why.isEmpty())
        qWarning().noquote() << QStringLiteral("[%1]无法加锁:%2,题库未加锁.").arg(bankFile, why);
    // Held by a guard of this program's (a bank just put in place): the
    // lock itself passes on, so the bank is never free between the two.
    if (own)
        lock->takeOver(*own);
    locks.held = std::move(lock);
    return true;
}

void ProgramLock::letBankGo()
{
    BankLocks &locks = bankLocks();
    const QMutexLocker locker(&locks.mutex);
    locks.held.reset();
}

std::unique_ptr<ProgramLock> ProgramLock::guardBank(const QString &bankFile)
{
    const QMutexLocker locker(&bankLocks().mutex);
    ProgramLock *own = nullptr;
    return lockBank(bankFile, own);
}

int ProgramLock::placeBank(const QString &newFile, const QString &bankFile, const std::function<int()> &rename)
{
    BankLocks &locks = bankLocks();
    const QMutexLocker locker(&locks.mutex);
    ProgramLock *own = nullptr;
    // What stands at bankFile is this program's, or kept from others until
    // it has gone.
    const std::unique_ptr<ProgramLock> old = lockBank(bankFile, own);
    ProgramLock *ownNew = nullptr;
    const std::unique_ptr<ProgramLock> placed = lockBank(newFile, ownNew);
    if (!old || !placed)
        return EBUSY;
    // The bank the program holds by that name is the one it opens there,
    // whatever became of the file it had (moved or deleted under it).
    if (locks.held && locks.held->place == old->place)
        own = locks.held.get();
    const int failure = rename();
    if (failure == 0 && own)
        own->takeOver(*placed);
    return failure;
}
