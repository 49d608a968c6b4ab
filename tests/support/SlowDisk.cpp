/*
 * Registers a pass-through SQLite VFS named "slow-disk" as the default. Each file of the previous
 * default is wrapped in one allocation, and every call is forwarded to it. Whole-page reads of
 * main database files can be delayed, counted and passed to a watch callback. One chosen read can
 * be made to fail with an I/O error. Tests steer this through process-wide atomics and two
 * mutex-guarded settings. Open read-only database files are counted from open to close. install()
 * must run before the cipher VFS is registered.
 */
#include "SlowDisk.h"

#include "CipherCodec.h"

#include <QAtomicInt>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cstring>

#include <sqlite3.h>

namespace {

struct SlowFile
{
    sqlite3_file file; // first: the engine sees a SlowFile as an sqlite3_file
    // This points into the same allocation, headerSize bytes past the start, where the base VFS
    // keeps its file object.
    sqlite3_file *real;
    bool pages;        // a database file, not a journal
    bool readOnly;
    const char *name;  // the engine keeps it until the file is closed
};

// Rounding up to a multiple of 8 keeps the base file behind the header aligned; for example,
// (36+7)&~7 = 40.
constexpr int headerSize = (int(sizeof(SlowFile)) + 7) & ~7;

sqlite3_vfs slowVfs;
sqlite3_vfs *base = nullptr;
// This is the delay per page read; 0 turns it off.
QAtomicInt waitMicroseconds;
// A value of 1 limits the delay to read-only files.
QAtomicInt onlyReadOnly;
QAtomicInt readOnlyPageReads;
QAtomicInt readOnlyOpen;
QMutex watchLock;
std::function<void(const char *)> watch;
// The read to fail: of which file, how many reads from now.
QMutex failLock;
QByteArray failFileEnd;
// A value of 0 means no failure is armed. Otherwise it counts the matching reads left, the last of
// which fails.
int failIn = 0;
QAtomicInt failed;

bool failsNow(const SlowFile *slow)
{
    const QMutexLocker locker(&failLock);
    // Every read of a matching database file counts down, whatever its size. With failIn 3, the
    // reads leave 2, then 1, and the third fails and leaves 0, so each failRead fails one read.
    if (failIn == 0 || !slow->pages || !QByteArray(slow->name).endsWith(failFileEnd) || --failIn > 0)
        return false;
    failed.ref();
    return true;
}

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<SlowFile *>(file)->real;
}

// Read-only database files are counted open from their open to their close.
bool countedOpen(const SlowFile *slow)
{
    return slow->pages && slow->readOnly;
}

int slowClose(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    // This decrements under the same test that slowOpen used to increment.
    if (countedOpen(reinterpret_cast<SlowFile *>(file)))
        readOnlyOpen.deref();
    return rc;
}

int slowRead(sqlite3_file *file, void *out, int amount, sqlite3_int64 offset)
{
    const auto *slow = reinterpret_cast<SlowFile *>(file);
    // The armed failure comes before the delay and the counters, so a failed read is neither
    // slowed nor counted.
    if (failsNow(slow))
        return SQLITE_IOERR_READ;
    // Whole pages only: the engine's short reads of the header are not the disk's seeks.
    if (slow->pages && amount >= 512) {
        const int wait = waitMicroseconds.loadRelaxed();
        // Read-only files are slowed whenever a delay is set; other files only when onlyReadOnly
        // is 0.
        if (wait > 0 && (slow->readOnly || onlyReadOnly.loadRelaxed() == 0))
            QThread::usleep(ulong(wait));
        if (slow->readOnly) {
            readOnlyPageReads.ref();
            std::function<void(const char *)> watching;
            {
                const QMutexLocker locker(&watchLock);
                // The callback is copied under the lock and run outside it. HeldCheck's callback
                // can block for 20 s, and holding watchLock that long would stall watchReadOnly on
                // the test's thread.
                watching = watch;
            }
            if (watching)
                watching(slow->name);
        }
    }
    return slow->real->pMethods->xRead(slow->real, out, amount, offset);
}

int slowWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
}

int slowTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}

int slowSync(sqlite3_file *file, int flags)
{
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}

int slowFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}

int slowLock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

int slowUnlock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}

int slowCheckReservedLock(sqlite3_file *file, int *out)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}

int slowFileControl(sqlite3_file *file, int op, void *arg)
{
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}

int slowSectorSize(sqlite3_file *file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int slowDeviceCharacteristics(sqlite3_file *file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// Version 1: the codec above uses no shared memory and no mapping.
const sqlite3_io_methods slowMethods = {
    1,
    slowClose,
    slowRead,
    slowWrite,
    slowTruncate,
    slowSync,
    slowFileSize,
    slowLock,
    slowUnlock,
    slowCheckReservedLock,
    slowFileControl,
    slowSectorSize,
    slowDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int slowOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *slow = reinterpret_cast<SlowFile *>(file);
    std::memset(slow, 0, sizeof(SlowFile));
    slow->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + headerSize);
    // Only the main database file counts as pages; journals and temporary files pass straight
    // through.
    slow->pages = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    slow->readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
    // Temporary files come with no name, and the empty string keeps endsWith and the callback
    // usable.
    slow->name = name ? name : "";
    const int rc = base->xOpen(base, name, slow->real, flags, outFlags);
    // Methods are set only when the base opened the file. The engine calls xClose only on files
    // with methods, so the open count stays balanced.
    if (slow->real->pMethods) {
        slow->file.pMethods = &slowMethods;
        if (countedOpen(slow))
            readOnlyOpen.ref();
    }
    return rc;
}

int slowDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return base->xDelete(base, name, syncDir);
}

int slowAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return base->xAccess(base, name, flags, out);
}

int slowFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return base->xFullPathname(base, name, n, out);
}

void *slowDlOpen(sqlite3_vfs *, const char *name)
{
    return base->xDlOpen(base, name);
}

void slowDlError(sqlite3_vfs *, int n, char *out)
{
    base->xDlError(base, n, out);
}

void (*slowDlSym(sqlite3_vfs *, void *handle, const char *symbol))()
{
    return base->xDlSym(base, handle, symbol);
}

void slowDlClose(sqlite3_vfs *, void *handle)
{
    base->xDlClose(base, handle);
}

int slowRandomness(sqlite3_vfs *, int n, char *out)
{
    return base->xRandomness(base, n, out);
}

int slowSleep(sqlite3_vfs *, int microseconds)
{
    return base->xSleep(base, microseconds);
}

int slowCurrentTime(sqlite3_vfs *, double *out)
{
    return base->xCurrentTime(base, out);
}

int slowGetLastError(sqlite3_vfs *, int n, char *out)
{
    return base->xGetLastError(base, n, out);
}

int slowCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return base->xCurrentTimeInt64(base, out);
}

} // namespace

bool SlowDisk::install()
{
    // A set base means the VFS is already registered, so a second call does nothing.
    if (base)
        return true;
    // After the cipher VFS exists, this refuses and returns false.
    if (sqlite3_initialize() != SQLITE_OK || sqlite3_vfs_find(cipherVfsName()))
        return false;
    // The current default becomes base, and every call is forwarded to it.
    base = sqlite3_vfs_find(nullptr);
    // Version 2 covers xCurrentTimeInt64 but none of the later system-call hooks.
    slowVfs.iVersion = 2;
    // The engine allocates the header and the base file together in this many bytes.
    slowVfs.szOsFile = headerSize + base->szOsFile;
    slowVfs.mxPathname = base->mxPathname;
    slowVfs.zName = "slow-disk";
    slowVfs.xOpen = slowOpen;
    slowVfs.xDelete = slowDelete;
    slowVfs.xAccess = slowAccess;
    slowVfs.xFullPathname = slowFullPathname;
    slowVfs.xDlOpen = slowDlOpen;
    slowVfs.xDlError = slowDlError;
    slowVfs.xDlSym = slowDlSym;
    slowVfs.xDlClose = slowDlClose;
    slowVfs.xRandomness = slowRandomness;
    slowVfs.xSleep = slowSleep;
    slowVfs.xCurrentTime = slowCurrentTime;
    slowVfs.xGetLastError = slowGetLastError;
    slowVfs.xCurrentTimeInt64 = slowCurrentTimeInt64;
    // Registering as the default sends databases opened without a named VFS through this one.
    return sqlite3_vfs_register(&slowVfs, 1) == SQLITE_OK;
}

void SlowDisk::slowDown(int microseconds, Files files)
{
    onlyReadOnly.storeRelaxed(files == Files::ReadOnly ? 1 : 0);
    waitMicroseconds.storeRelaxed(microseconds);
}

void SlowDisk::watchReadOnly(const std::function<void(const char *file)> &watching)
{
    const QMutexLocker locker(&watchLock);
    watch = watching;
}

int SlowDisk::readOnlyReads()
{
    return readOnlyPageReads.loadRelaxed();
}

int SlowDisk::readOnlyFilesOpen()
{
    return readOnlyOpen.loadRelaxed();
}

// Arms one failure, replacing any earlier one: the nth read from now of a database file whose name
// ends in fileEnd. An nth of 0 disarms it.
void SlowDisk::failRead(const QByteArray &fileEnd, int nth)
{
    const QMutexLocker locker(&failLock);
    failFileEnd = fileEnd;
    failIn = nth;
}

// This is the running total of failed reads, never reset.
int SlowDisk::failedReads()
{
    return failed.loadRelaxed();
}
