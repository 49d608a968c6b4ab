#include "ProgramLock.h"

#include <QDir>
#include <QFile>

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

} // namespace

ProgramLock::ProgramLock(const QString &folder)
    : path(QDir(folder).filePath(QLatin1String(fileName)))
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
