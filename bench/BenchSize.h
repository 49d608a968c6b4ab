#pragma once

// The benchmarks' sizes: a 20,000-question bank and each benchmark's own
// number of iterations, unless the environment asks for a small run (the
// tests' smoke run of every benchmark, see CMakeLists.txt):
//   VELMORA_BENCH_QUESTIONS=N   questions in the large bank (and in the
//                               driver's and the codec's tables);
//   VELMORA_BENCH_ITERATIONS=N  iterations of the benchmarks that fix theirs.

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace benchsize {

inline int fromEnvironment(const char *name, int otherwise)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : otherwise;
}

inline int questions()
{
    return fromEnvironment("VELMORA_BENCH_QUESTIONS", 20000);
}

inline int iterations(int standard)
{
    return fromEnvironment("VELMORA_BENCH_ITERATIONS", standard);
}

// Writes the large bank into dir with banktool of the same build, answered
// questions in the proportion of answeredPer20000 to 20,000. False, with
// the reason on stderr, when it failed.
inline bool writeLargeBank(const QString &dir, int answeredPer20000)
{
    const int count = questions();
    const int answered = int(qint64(count) * answeredPer20000 / 20000);
    const QString banktool = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/bank/banktool");
    if (QProcess::execute(banktool, {QStringLiteral("large"), dir, QString::number(count), QString::number(answered)})
        != 0) {
        std::fprintf(stderr, "cannot write the large bank with %s\n", qPrintable(banktool));
        return false;
    }
    return true;
}

} // namespace benchsize
