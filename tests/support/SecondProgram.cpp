/*
 * Runs the test executable again as a child process and exchanges lines with it. The test reads
 * the child's standard output line by line against deadlines, and it ends the child by closing its
 * input. The child writes flushed lines and reads its input until it closes. Standard error is
 * kept apart from the lines read.
 */
#include "SecondProgram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTextStream>

#include <cstdio>

SecondProgram::SecondProgram(const QStringList &arguments)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QCoreApplication::applicationFilePath(), arguments);
}

SecondProgram::~SecondProgram()
{
    if (process.state() != QProcess::NotRunning)
        kill();
}

QString SecondProgram::nextLine(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A ready read may bring part of a line, so the loop waits until a whole line is buffered or
    // the deadline passes.
    while (!process.canReadLine()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !process.waitForReadyRead(int(left)))
            break;
    }
    return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed() : QString();
}

bool SecondProgram::waitForLine(const QString &line, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // One deadline covers every line skipped. A blank line trims to empty and also ends the
        // search.
        const QString read = nextLine(int(qMax<qint64>(0, deadline.remainingTime())));
        if (read == line)
            return true;
        if (read.isEmpty())
            return false;
    }
}

int SecondProgram::end(int timeoutMs)
{
    // Closing the input is what lets waitForEnd return in the child.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        kill();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void SecondProgram::kill()
{
    process.kill();
    // This waits for the killed process to be reaped before the QProcess goes.
    process.waitForFinished(30000);
}

QString SecondProgram::errors()
{
    return QString::fromLocal8Bit(process.readAllStandardError());
}

void SecondProgram::report(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    // The flush lets the test see the line at once instead of when the buffer fills.
    std::fflush(stdout);
}

void SecondProgram::waitForEnd()
{
    // Reads until the test closes the input (or goes).
    while (std::fgetc(stdin) != EOF) {
    }
}
