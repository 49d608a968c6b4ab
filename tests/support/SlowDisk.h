#pragma once

#include <QByteArray>

#include <functional>

// A disk that reads slowly, for tests and benchmarks of what runs beside a
// long read of the bank: a file layer under the codec's that can wait
// before each page read of a database file and lets a test watch the reads
// of files opened read-only (the whole-bank check's). It can also fail a
// read once, as a flaky disk or network share does.
//
// install() must come before the first bank of the process is opened: the
// codec takes the default file layer of that moment as the one below it.
// The layer then stays for the life of the process and passes every read
// straight on until slowDown() is called.
class SlowDisk
{
public:
    enum class Files { All, ReadOnly };

    // False when a bank was opened before.
    static bool install();
    // From now on each page read of the files named waits that long first.
    static void slowDown(int microseconds, Files files);
    // Called on the reading thread before each page read of a file opened
    // read-only, after the wait, with the file's name; an empty one for none.
    static void watchReadOnly(const std::function<void(const char *file)> &watch);
    // The page reads of files opened read-only since the layer was installed.
    static int readOnlyReads();
    // The database files opened read-only that are open now.
    static int readOnlyFilesOpen();
    // The nth read from now (1 the next one) of a database file whose path
    // ends in fileEnd fails with the engine's read error, once.
    static void failRead(const QByteArray &fileEnd, int nth);
    // The reads failed so since the layer was installed.
    static int failedReads();
};
