#pragma once

#include <QLockFile>
#include <QString>

// One running program per program folder: a lock file beside Config.ini,
// held for as long as the program runs. A second copy started on the same
// folder finds it held and must touch nothing there (bank, log, queue). The
// lock of a process that is gone (killed, crashed) is taken over; a lock
// held by a running program stays held however long it runs.
//
//   ProgramLock lock(QDir::currentPath());
//   if (!lock.take())
//       ... tell the user and end ...
class ProgramLock
{
public:
    static constexpr char fileName[] = "velmora.lock";

    explicit ProgramLock(const QString &folder);
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    // false only when another running program holds the folder. A lock
    // that cannot be made at all (a folder the user may not write to) does
    // not stop the start, which then runs as it always did.
    bool take();
    QString filePath() const;

private:
    const QString path;
    QLockFile lockFile;
};
