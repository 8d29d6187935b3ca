#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The usual console table, and the CPU time of one item (a frame, a call) of
// every run in nanoseconds, by benchmark name, for the figures and ratios a
// program prints after the table.
class PerItemReporter : public benchmark::ConsoleReporter {
 public:
  explicit PerItemReporter(double itemsPerIteration) : itemsPerIteration_(itemsPerIteration) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      nsPerItem[run.benchmark_name()] = seconds * 1e9 / itemsPerIteration_;
    }
  }

  std::map<std::string, double> nsPerItem;

 private:
  double itemsPerIteration_;
};
