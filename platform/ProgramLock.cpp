#include "ProgramLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

enum class Hold { Taken, Held, NoLock, NotAFile };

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

#endif

// The lock of the bank this program has open (holdBank).
std::unique_ptr<ProgramLock> &heldBank()
{
    static std::unique_ptr<ProgramLock> held;
    return held;
}

} // namespace

ProgramLock::ProgramLock(const QString &folder, const QString &name)
    : path(QDir(folder).filePath(name))
{
}

ProgramLock::~ProgramLock()
{
    // The file stays: deleting it would let a start that opened it just
    // before lock a file that no longer has the name, beside a third one.
    if (file != -1)
        closeFile(file);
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

QString ProgramLock::bankLockFile(const QString &bankFile)
{
    const QFileInfo bank(bankFile);
    QString real = bank.canonicalFilePath();
    if (real.isEmpty()) {
        // Not there yet: the bank that will be made in that folder.
        const QString folder = QFileInfo(bank.absolutePath()).canonicalFilePath();
        real = folder.isEmpty() ? bank.absoluteFilePath() : QDir(folder).filePath(bank.fileName());
    }
    const QFileInfo target(real);
    return target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".lock"));
}

bool ProgramLock::holdBank(const QString &bankFile)
{
    std::unique_ptr<ProgramLock> &held = heldBank();
    const QFileInfo lockFile(bankLockFile(bankFile));
    if (held && held->filePath() == lockFile.filePath())
        return true;
    auto lock = std::make_unique<ProgramLock>(lockFile.path(), lockFile.fileName());
    if (!lock->take()) {
        if (!lock->isNotAFile())
            return false;
        // No program of ours made that: the bank goes unguarded, as where
        // no lock can be made.
        qWarning().noquote() << QStringLiteral("[%1]不是普通文件,题库未加锁.").arg(lock->filePath());
    }
    held = std::move(lock);
    return true;
}

std::unique_ptr<ProgramLock> ProgramLock::guardBank(const QString &bankFile)
{
    const QFileInfo lockFile(bankLockFile(bankFile));
    auto lock = std::make_unique<ProgramLock>(lockFile.path(), lockFile.fileName());
    // A second lock of this program's own on its bank would keep it out too.
    const std::unique_ptr<ProgramLock> &held = heldBank();
    if (held && held->filePath() == lock->filePath())
        return lock;
    if (!lock->take() && !lock->isNotAFile())
        return nullptr;
    return lock;
}
