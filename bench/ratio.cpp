// The main of every benchmark program: runs the benchmarks with the usual
// console output, collecting each run's time, then prints the ratio rows.

#include "ratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

struct Row {
  std::string row, ours, peer;
  double goal;
  BenchClock clock;
};

std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}

struct Times {
  std::vector<double> cpu, wall;  // seconds per iteration, one per repetition
};

// The console reporter, also keeping the seconds per iteration of every
// repetition by benchmark name (function and arguments).
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (run.error_occurred) (run.error_message == kBenchLacksForm ? lacking : failed).insert(name);
      if (run.error_occurred || run.iterations <= 0) continue;
      const double n = static_cast<double>(run.iterations);
      times[name].cpu.push_back(run.cpu_accumulated_time / n);
      times[name].wall.push_back(run.real_accumulated_time / n);
    }
  }
  std::map<std::string, Times> times;
  std::set<std::string> failed;  // stopped with an error (results differed, peer missing)
  std::set<std::string> lacking;  // skipped: the processor lacks the form
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

const char kBenchLacksForm[] = "the processor lacks this form";

BenchRatio::BenchRatio(const std::string& row, const std::string& ours, const std::string& peer, double goal,
                       BenchClock clock) {
  Rows().push_back({row, ours, peer, goal, clock});
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  bool header = false;
  int result = 0;
  auto printHeader = [&header] {
    if (header) return;
    std::printf("\n%-44s %8s %7s  %s\n", "ratio (peer time / our time)", "ratio", "goal", "clock, runs");
    header = true;
  };
  for (const Row& r : Rows()) {
    auto o = reporter.times.find(r.ours);
    auto p = reporter.times.find(r.peer);
    if (reporter.lacking.count(r.ours) || reporter.lacking.count(r.peer)) {
      printHeader();
      std::printf("%-44s  SKIPPED  %s\n", r.row.c_str(), kBenchLacksForm);
      continue;
    }
    const bool oursFailed = reporter.failed.count(r.ours) != 0, peerFailed = reporter.failed.count(r.peer) != 0;
    const bool oursRan = o != reporter.times.end() || oursFailed, peerRan = p != reporter.times.end() || peerFailed;
    if (!oursRan && !peerRan) continue;  // filtered out
    // A side that failed, or ran without its partner, leaves a row with no
    // ratio: say so and fail the program rather than print fewer rows.
    if (oursFailed || peerFailed || !oursRan || !peerRan) {
      printHeader();
      std::printf("%-44s   FAILED  %s\n", r.row.c_str(),
                  oursFailed || peerFailed ? "a side stopped with an error"
                                            : "a side did not run (filtered out, or missing)");
      result = 1;
      continue;
    }
    const bool wall = r.clock == BenchClock::kWall;
    const bool budget = r.clock == BenchClock::kCpuAgainstBudget;
    const double ours = Median(wall ? o->second.wall : o->second.cpu);
    const double peer = Median(wall || budget ? p->second.wall : p->second.cpu);
    if (ours <= 0) continue;
    printHeader();
    const double ratio = peer / ours;
    char goal[32] = "";
    if (r.goal > 0) std::snprintf(goal, sizeof goal, ">= %.2f", r.goal);
    std::printf("%-44s %8.2f %7s  %s, %zu+%zu%s\n", r.row.c_str(), ratio, goal,
                wall ? "wall" : budget ? "cpu/budget" : "cpu",
                o->second.cpu.size(), p->second.cpu.size(), r.goal > 0 && ratio < r.goal ? "  BELOW GOAL" : "");
  }
  return result;
}
