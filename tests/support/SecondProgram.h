#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The test executable started once more as a second program beside the
// test, for what two processes on one folder or bank do. The test's own main
// hands the arguments to the second program's part, which reports with lines
// on its standard output and ends when its standard input closes.
//
//   int main(int argc, char *argv[]) {
//       QCoreApplication app(argc, argv);
//       if (app.arguments().value(1) == "--hold") { ...; SecondProgram::report("held");
//                                                   SecondProgram::waitForEnd(); return 0; }
//       ...QTest::qExec...
//   }
//   SecondProgram holder({"--hold", dir});
//   QVERIFY(holder.waitForLine("held"));
class SecondProgram
{
public:
    explicit SecondProgram(const QStringList &arguments);
    // Kills it when it still runs.
    ~SecondProgram();
    SecondProgram(const SecondProgram &) = delete;
    SecondProgram &operator=(const SecondProgram &) = delete;

    // Waits for the next line it writes; false when it ends or the time is up first.
    bool waitForLine(const QString &line, int timeoutMs = 60000);
    // The next line it writes, empty when it ends or the time is up first.
    QString nextLine(int timeoutMs = 60000);
    // Closes its input and waits for its exit; its exit code, -1 when it crashed or hung.
    int end(int timeoutMs = 60000);
    // Ends it at once (SIGKILL), as a crash or a power cut would.
    void kill();
    qint64 processId() const { return process.processId(); }
    // What it wrote to its error output so far.
    QString errors();

    // In the second program.
    static void report(const QString &line);
    static void waitForEnd();

private:
    QProcess process;
};
