#pragma once
// Helpers shared by the benchmarks.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/foundation/main_loop.h"

namespace fsbench {

// Drives the main loop the way a driver without socket notifiers does: sleeping on the
// network's sockets until there is work (polling would count as client CPU and delay the
// answers), with a look at Qt's events whenever nothing came. Returns whether `condition`
// held within `seconds`.
inline bool waitFor(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool held = false;
  while (!(held = condition()) && std::chrono::steady_clock::now() < end)
    if (platform::MainLoop::main().waitForWork(0.01) == 0) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return held;
}

// Prints as usual and keeps each benchmark's real time per iteration in milliseconds, so
// that Finalize can print figures beside their goals or peers.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) ms_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

 protected:
  std::map<std::string, double> ms_;
};

// The heap in use, for memory figures taken before and after a run.
inline std::size_t heapInUse() { return mallinfo2().uordblks; }

// One "kB" line of /proc/self/status, in MiB.
inline double statusMiB(const char* format) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, format, &kib) == 1) break;
  std::fclose(f);
  return static_cast<double>(kib) / 1024;
}
// The most memory the process has had resident since the last reset, in MiB ("VmHWM").
inline double peakResidentMiB() { return statusMiB("VmHWM: %ld kB"); }
// What the process has resident now, in MiB ("VmRSS").
inline double residentMiB() { return statusMiB("VmRSS: %ld kB"); }
// Starts the peak above again from what is resident now, so that each benchmark of a
// program reports its own.
inline void resetPeakResident() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// The machine's load over the last minute (/proc/loadavg), reported beside figures taken
// on a shared machine.
inline double loadAverage() {
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

// This thread's processor time in milliseconds: on a busy machine the wall clock also
// counts the time other processes had the processor.
inline double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Frame times in milliseconds: mean, 99th percentile, worst and how many took over 4 ms.
struct Spread {
  double mean = 0, p99 = 0, worst = 0, over4 = 0;
  explicit Spread(std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    for (double f : ms) mean += f, over4 += f > 4 ? 1 : 0;
    mean /= static_cast<double>(ms.size());
    p99 = ms[ms.size() * 99 / 100];
    worst = ms.back();
  }
};

// A list scrolled from its first row to its last, `step` points a frame, each frame painted
// into a canvas kept between frames, as the window paints: the same pass once per
// iteration. `Table` is a table view, `Canvas` the kept frame (platform/qt/render.h).
struct ScrollFigures {
  std::vector<double> frames, cpuFrames;  // the last pass's, in milliseconds
  std::size_t mostCells = 0;
  // The heap from the first frame of a pass to its last: the first pass (caches filling)
  // and the last; and from the end of one pass to the end of the next.
  long firstPassGrowth = 0, heapGrowth = 0, sincePreviousPass = 0;
};
template <class Table, class Root, class Canvas>
// `settle`, when given, turns the main loop after each pass before the heap is read: the
// frames are painted one after another without it turning, so what rows post to it (the
// answers of picture reads) waits there until it does, as it would not in the running client.
ScrollFigures scrollEndToEnd(benchmark::State& state, Table& table, Root& root, Canvas& canvas, double step,
                             const std::function<void()>& settle = {}) {
  ScrollFigures f;
  const double end = table.maximumContentOffset().y;
  // The case's peak so far (its data made and shown), then the peak of the passes alone
  // above what was resident when they began: what scrolling itself holds on to.
  const double setUpPeak = peakResidentMiB();
  resetPeakResident();
  const double residentBefore = residentMiB();
  std::size_t previousEnd = 0;
  for (auto _ : state) {
    table.setContentOffset({0, 0});
    canvas.paint(root);
    f.frames.clear();
    f.cpuFrames.clear();
    const std::size_t heapAtStart = heapInUse();
    for (double y = step; y < end + step; y += step) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = threadMs();
      table.setContentOffset({0, std::min(y, end)});
      canvas.paint(root);
      f.cpuFrames.push_back(threadMs() - c0);
      f.frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      f.mostCells = std::max(f.mostCells, table.cellsAlive());
    }
    if (settle) settle();
    const std::size_t heapAtEnd = heapInUse();
    f.heapGrowth = static_cast<long>(heapAtEnd) - static_cast<long>(heapAtStart);
    if (previousEnd) f.sincePreviousPass = static_cast<long>(heapAtEnd) - static_cast<long>(previousEnd);
    else f.firstPassGrowth = f.heapGrowth;
    previousEnd = heapAtEnd;
  }
  const Spread wall(f.frames), cpu(f.cpuFrames);
  state.counters["frames"] = static_cast<double>(f.frames.size());
  state.counters["mean_ms"] = wall.mean;
  state.counters["p99_ms"] = wall.p99;
  state.counters["worst_ms"] = wall.worst;
  state.counters["over_4ms"] = wall.over4;
  state.counters["cpu_mean_ms"] = cpu.mean;
  state.counters["cpu_p99_ms"] = cpu.p99;
  state.counters["cpu_worst_ms"] = cpu.worst;
  state.counters["cpu_over_4ms"] = cpu.over4;
  state.counters["cells_alive_most"] = static_cast<double>(f.mostCells);
  state.counters["first_pass_heap_KiB"] = static_cast<double>(f.firstPassGrowth) / 1024;
  state.counters["heap_growth_KiB"] = static_cast<double>(f.heapGrowth) / 1024;
  // The same pass again ends where the last one did: the caches it fills are bounded.
  state.counters["pass_to_pass_KiB"] = static_cast<double>(f.sincePreviousPass) / 1024;
  const double scrollPeak = peakResidentMiB();
  state.counters["peak_rss_MiB"] = std::max(setUpPeak, scrollPeak);
  state.counters["scroll_peak_over_start_MiB"] = scrollPeak - residentBefore;
  return f;
}

// 10,000 names of two or three characters from common surnames (曾 and 单 among them,
// read apart as surnames) and given-name characters.
inline std::vector<std::string> tenThousandNames() {
  static const char* const surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴",
                                         "曾", "单", "徐", "孙", "马", "朱", "胡", "郭", "何", "林"};
  static const char* const given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                                      "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                                      "刚", "桂", "英", "华", "玉", "萍", "红", "文", "辉", "建"};
  std::vector<std::string> names;
  names.reserve(10000);
  for (unsigned i = 0; names.size() < 10000; ++i) {
    std::string n = surnames[i % 20];
    n += given[(i / 20) % 30];
    if (i % 3) n += given[(i * 7 + 3) % 30];
    names.push_back(std::move(n));
  }
  return names;
}

}  // namespace fsbench
