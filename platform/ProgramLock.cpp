#include "ProgramLock.h"

#include <QDir>

ProgramLock::ProgramLock(const QString &folder)
    : path(QDir(folder).filePath(QLatin1String(fileName)))
    , lockFile(path)
{
    // Only a holder that is gone makes the lock stale, never its age: the
    // program runs for hours.
    lockFile.setStaleLockTime(0);
}

bool ProgramLock::take()
{
    return lockFile.tryLock(0) || lockFile.error() != QLockFile::LockFailedError;
}

QString ProgramLock::filePath() const
{
    return path;
}
