#include "ProgramLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>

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
// any bank's end, where no read or write of the file ever comes. A folder
// takes no byte-range lock: it is held by a handle with delete access that
// shares no deletion, beside which no second such handle opens.
Hold lockBankTarget(const QString &path, bool folder, qintptr &file, BankFileId &id)
{
    const HANDLE handle = folder ? openShared(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE)
                                 : openShared(path, GENERIC_READ, shareAll);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION ? Hold::Held : Hold::NoLock;
    bool isFolder = false;
    if (!bankFileIdOf(handle, id, isFolder) || isFolder != folder) {
        CloseHandle(handle);
        return Hold::NoLock;
    }
    OVERLAPPED farByte = {};
    farByte.OffsetHigh = 0x7fffffff;
    if (!folder && !LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &farByte)) {
        const DWORD failure = GetLastError();
        CloseHandle(handle);
        return failure == ERROR_LOCK_VIOLATION ? Hold::Held : Hold::NoLock;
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

// The bank file is locked at one byte far past SQLite's locks (at 1 GiB)
// and any bank's end, where no read or write of the file ever comes, with a
// lock of the open file (F_OFD_SETLK): it belongs to this descriptor alone,
// as flock(2) would, and stays off SQLite's fcntl(2) record locks, but
// unlike flock it takes no more than that byte where a network file system
// turns it into a lock every reader of the file meets. Closing any
// descriptor of the file drops this process's record locks on it, SQLite's
// too: the descriptor stays open for as long as the lock is held. A bank
// the user may not write takes a shared lock, which still keeps out every
// program that can write it. Links followed, as SQLite follows them;
// nothing waited for on opening. A folder (a bank not there yet) is held
// by flock(2).
int lockDescriptor(int fd, bool folder, bool writable)
{
    if (folder)
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    struct flock farByte = {};
    farByte.l_type = writable ? F_WRLCK : F_RDLCK;
    farByte.l_whence = SEEK_SET;
    farByte.l_start = 0x7fffffff00000000;
    farByte.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &farByte) == 0 ? 0 : errno;
}

Hold lockBankTarget(const QString &path, bool folder, qintptr &file, BankFileId &id)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0);
    int fd = folder ? -1 : ::open(name.constData(), O_RDWR | flags);
    const bool writable = fd >= 0;
    if (!writable)
        fd = ::open(name.constData(), O_RDONLY | flags);
    if (fd < 0)
        return Hold::NoLock;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !(folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode))) {
        ::close(fd);
        return Hold::NoLock;
    }
    const int failure = lockDescriptor(fd, folder, writable);
    if (failure != 0) {
        ::close(fd);
        return failure == EWOULDBLOCK || failure == EACCES ? Hold::Held : Hold::NoLock;
    }
    file = fd;
    id = {quint64(status.st_dev), quint64(status.st_ino)};
    return Hold::Taken;
}

#endif

// Every bank lock of the program (held, guards, those of a placement), and
// the lock of the bank it has open (holdBank). Never destroyed: the system
// lets the held bank go when the program ends, whatever else is gone then.
struct BankLocks
{
    QRecursiveMutex mutex;
    std::vector<ProgramLock *> all;
    std::unique_ptr<ProgramLock> held;
};

BankLocks &bankLocks()
{
    static auto *locks = new BankLocks;
    return *locks;
}

} // namespace

ProgramLock::ProgramLock(const QString &folder, const QString &name)
    : path(QDir(folder).filePath(name))
{
}

ProgramLock::ProgramLock(const QString &path, qintptr file, const FileId &id)
    : path(path), file(file), id(id)
{
    BankLocks &locks = bankLocks();
    const QMutexLocker locker(&locks.mutex);
    locks.all.push_back(this);
}

ProgramLock::~ProgramLock()
{
    // The file stays: deleting it would let a start that opened it just
    // before lock a file that no longer has the name, beside a third one.
    if (file != -1)
        closeFile(file);
    BankLocks &locks = bankLocks();
    const QMutexLocker locker(&locks.mutex);
    locks.all.erase(std::remove(locks.all.begin(), locks.all.end(), this), locks.all.end());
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

ProgramLock *ProgramLock::ownLock(const FileId &id)
{
    for (ProgramLock *lock : bankLocks().all)
        if (lock->file != -1 && lock->id == id)
            return lock;
    return nullptr;
}

std::unique_ptr<ProgramLock> ProgramLock::lockBank(const QString &bankFile, ProgramLock *&own)
{
    // While there is no bank file, the folder it is to be made in.
    FileId found;
    const bool folder = !bankFileIdOf(bankFile, found);
    const QString target = folder ? QFileInfo(bankFile).absolutePath() : bankFile;
    // Looked up before anything is opened: closing a descriptor of this
    // program's bank would take SQLite's locks on it.
    own = !folder || bankFileIdOf(target, found) ? ownLock(found) : nullptr;
    qintptr taken = -1;
    FileId id;
    if (!own && lockBankTarget(target, folder, taken, id) == Hold::Held)
        return nullptr;
    return std::unique_ptr<ProgramLock>(new ProgramLock(target, taken, id));
}

void ProgramLock::takeOver(ProgramLock &other)
{
    if (file != -1)
        closeFile(file);
    file = std::exchange(other.file, -1);
    id = other.id;
}

bool ProgramLock::holdBank(const QString &bankFile)
{
    BankLocks &locks = bankLocks();
    const QMutexLocker locker(&locks.mutex);
    ProgramLock *own = nullptr;
    std::unique_ptr<ProgramLock> lock = lockBank(bankFile, own);
    if (!lock)
        return false;
    if (own && own == locks.held.get())
        return true;
    // Held by a guard of this program's (a bank just put in place): the
    // lock itself passes on, so the bank is never free between the two.
    if (own)
        lock->takeOver(*own);
    locks.held = std::move(lock);
    return true;
}

std::unique_ptr<ProgramLock> ProgramLock::guardBank(const QString &bankFile)
{
    const QMutexLocker locker(&bankLocks().mutex);
    ProgramLock *own = nullptr;
    return lockBank(bankFile, own);
}

int ProgramLock::placeBank(const QString &newFile, const QString &bankFile, const std::function<int()> &rename)
{
    const QMutexLocker locker(&bankLocks().mutex);
    ProgramLock *own = nullptr;
    // What stands at bankFile is this program's, or kept from others until
    // it has gone.
    const std::unique_ptr<ProgramLock> old = lockBank(bankFile, own);
    ProgramLock *ownNew = nullptr;
    const std::unique_ptr<ProgramLock> placed = lockBank(newFile, ownNew);
    if (!old || !placed)
        return EBUSY;
    const int failure = rename();
    if (failure == 0 && own)
        own->takeOver(*placed);
    return failure;
}
