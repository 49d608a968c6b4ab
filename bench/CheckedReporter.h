#pragma once

// Every benchmark checks that it measured what it names and reports an error
// otherwise (SkipWithError). The library still ends such a run with status
// 0; run through this reporter, the program ends with a failure instead, so
// that a benchmark that measured nothing cannot pass unnoticed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <unistd.h>

class CheckedReporter : public benchmark::ConsoleReporter
{
public:
    CheckedReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            failed = failed || run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }

    // Runs the benchmarks the command line chose (again for a second set);
    // false once one has reported an error or a run has chosen none.
    bool run()
    {
        if (benchmark::RunSpecifiedBenchmarks(this) == 0)
            failed = true;
        return !failed;
    }

private:
    bool failed = false;
};
