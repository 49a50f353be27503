// The file preview with what a downloaded file may hold at its worst:
// - a text of 1 and 16 MiB: the time from presenting the preview until its beginning is on
//   screen (painted), and the main thread's processor time and layout work until then
//   (goal: a frame or two after the file is read, whatever the length);
// - a PDF page of 100 x 14,400 points (the tallest a page may name), shown at the screen's
//   width: the time until its first tile is drawn, then a scroll from its top to its bottom
//   a screen at a time, each step waiting for the tiles in view; the most tiles holding
//   pixels at once and the resident memory over the start (goal: a few screens' pixels, not
//   the whole page's hundreds of megabytes); the same for 50 pages of 0.01 x 14,400 points
//   (a file of a few kilobytes), with the main thread's time to open them, the tiles and
//   tile views made (goal: bounded, whatever the page's shape);
// - 50 such pages scrolled at 30,000 and 100,000 points a second for 10 s, a frame every
//   sixtieth of a second: the time from the scroll's stop until the tiles in view are
//   drawn, the drawings that ran and those dropped unrun, then a text opened next (the
//   time until its beginning shows), and the time the queue takes to run dry once that is
//   closed, which a quit then would wait for (goal: the page in view within a second).
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/foundation/serial_queue.h"
#include "platform/qt/qt_graphics.h"
#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/services/file_preview.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/pdf_files.h"

namespace {

using platform::services::FilePreviewController;
using namespace platform::ui;

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PreviewLongTextBeginning(benchmark::State& state) {
  fstest::Harness h;
  auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(root);
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  static int serial = 0;
  const std::string path = h.sandbox() + "/notes.txt";
  platform::qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*h.window());
  double cpu = 0;
  std::size_t work = 0;
  for (auto _ : state) {
    // A text never laid out before, each time.
    std::string text = std::to_string(++serial) + " ";
    for (int i = 0; text.size() < bytes; ++i)
      text += "第" + std::to_string(i) + "行 visit notes for the customer, 今天上午拜访了客户" + (i % 5 ? " " : "\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = fsbench::threadMs();
    const std::size_t w0 = platform::qt::layoutWorkOnThisThread();
    auto preview = FilePreviewController::presentFrom(root, path, "notes.txt");
    if (!preview || !h.runUntil([&] { return !preview->textLabels().empty(); }, 120)) {
      state.SkipWithError("the text never showed");
      return;
    }
    h.advance(0.5);  // the presenting animation's end
    canvas.paint(*h.window());
    state.SetIterationTime(msSince(t0) / 1000);
    cpu = fsbench::threadMs() - c0;
    work = platform::qt::layoutWorkOnThisThread() - w0;
    preview->done();
    h.advance(1);
    platform::SerialQueue::named("filePreview").waitUntilIdle();
    h.pump();
  }
  state.counters["MiB"] = static_cast<double>(state.range(0));
  state.counters["main_cpu_ms"] = cpu;
  state.counters["main_layout_work"] = static_cast<double>(work);
  state.counters["load_1min"] = fsbench::loadAverage();
}
BENCHMARK(BM_PreviewLongTextBeginning)
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

// Opens the PDF written by `write` and waits for its first tile, then scrolls from its top
// to its bottom a screen at a time, each step waiting for the tiles in view: the figures as
// counters.
void openAndScrollThrough(benchmark::State& state, const std::function<void(const std::string&)>& write) {
  fstest::Harness h;
  auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(root);
  const std::string path = h.sandbox() + "/pages.pdf";
  write(path);
  auto& queue = platform::SerialQueue::named("filePreview");
  double firstMs = 0, openCpu = 0, scrollMs = 0, worstStepCpu = 0, peakOver = 0;
  int mostKept = 0, steps = 0, views = 0;
  std::size_t tiles = 0;
  for (auto _ : state) {
    fsbench::resetPeakResident();
    const double residentBefore = fsbench::residentMiB();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = fsbench::threadMs();
    auto preview = FilePreviewController::presentFrom(root, path, "pages.pdf");
    if (!preview || !h.runUntil([&] { return preview->tilesDrawn() >= 1; }, 300)) {
      state.SkipWithError("the page never showed");
      return;
    }
    firstMs = msSince(t0);
    openCpu = fsbench::threadMs() - c0;
    const auto t1 = std::chrono::steady_clock::now();
    auto scroll = preview->scrollView();
    const double screen = scroll->bounds().height();
    const double end = scroll->contentSize().height - screen;
    steps = 0;
    worstStepCpu = 0;
    for (double y = 0; y <= end; y += screen, ++steps) {
      const double s0 = fsbench::threadMs();
      scroll->setContentOffset({0, y});
      worstStepCpu = std::max(worstStepCpu, fsbench::threadMs() - s0);
      h.runUntil([&] { return queue.pending() == 0; }, 120);
      h.pump();
      mostKept = std::max(mostKept, preview->tilesKept());
    }
    scrollMs = msSince(t1);
    state.SetIterationTime(firstMs / 1000);
    peakOver = fsbench::peakResidentMiB() - residentBefore;
    tiles = preview->tileCount();
    views = preview->tileViewsMade();
    preview->done();
    h.advance(1);
  }
  state.counters["first_tile_ms"] = firstMs;
  state.counters["open_main_cpu_ms"] = openCpu;
  state.counters["scroll_through_ms"] = scrollMs;
  state.counters["screens_scrolled"] = steps;
  state.counters["worst_step_main_cpu_ms"] = worstStepCpu;
  state.counters["tiles_in_all"] = static_cast<double>(tiles);
  state.counters["tile_views_made"] = views;
  state.counters["most_tiles_kept"] = mostKept;
  state.counters["peak_over_start_MiB"] = peakOver;
  state.counters["load_1min"] = fsbench::loadAverage();
}

void BM_PreviewTallPdfPage(benchmark::State& state) {
  openAndScrollThrough(state, [](const std::string& path) {
    fstest::writeOnePagePdf(path, {100, 14400}, [](QPainter& p) {
      for (int y = 0; y < 14400; y += 400) p.fillRect(QRectF(10, y, 80, 200), Qt::darkGray);
    });
  });
}
BENCHMARK(BM_PreviewTallPdfPage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_PreviewSliverPages(benchmark::State& state) {
  openAndScrollThrough(state, [](const std::string& path) {
    fstest::writePdfWithMediaBoxes(path, std::vector<std::string>(50, "0 0 0.01 14400"));
  });
}
BENCHMARK(BM_PreviewSliverPages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

bool queueIdle() { return platform::SerialQueue::named("filePreview").pending() == 0; }

bool tilesInViewDrawn(const FilePreviewController& preview) {
  const auto seen = preview.scrollView()->bounds();
  int inView = 0;
  for (const auto& t : preview.pageTiles()) {
    const auto page = preview.pageViews()[t.page]->frame();
    const auto f = t.view->frame().offsetBy(page.x(), page.y());
    if (!f.intersects(seen)) continue;
    ++inView;
    if (t.view->image().isNull()) return false;
  }
  return inView > 0;
}

void BM_PreviewFastScroll(benchmark::State& state) {
  fstest::Harness h;
  auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(root);
  const std::string path = h.sandbox() + "/rolls.pdf";
  fstest::writePdf(path, {100, 14400}, 50, [](QPainter& p, int) {
    for (int y = 0; y < 14400; y += 400) p.fillRect(QRectF(10, y, 80, 200), Qt::darkGray);
  });
  const std::string textPath = h.sandbox() + "/next.txt";
  {
    std::string text;
    for (int i = 0; text.size() < (64u << 10); ++i) text += "第" + std::to_string(i) + "行 visit notes\n";
    std::ofstream(textPath, std::ios::binary | std::ios::trunc) << text;
  }
  const double speed = static_cast<double>(state.range(0));
  constexpr double kScrollSeconds = 10, kFrame = 1.0 / 60;
  double inViewMs = 0, nextTextMs = 0, dryMs = 0, peakOver = 0;
  int run = 0, dropped = 0;
  for (auto _ : state) {
    fsbench::resetPeakResident();
    const double residentBefore = fsbench::residentMiB();
    auto preview = FilePreviewController::presentFrom(root, path, "rolls.pdf");
    if (!preview || !h.runUntil([&] { return preview->tilesDrawn() >= 1 && queueIdle(); }, 120)) {
      state.SkipWithError("the pages never showed");
      return;
    }
    const int run0 = preview->tileJobsRun(), dropped0 = preview->tileJobsDropped();
    auto scroll = preview->scrollView();
    const double end = scroll->contentSize().height - scroll->bounds().height();
    const auto t0 = std::chrono::steady_clock::now();
    for (int frame = 1; frame <= kScrollSeconds / kFrame; ++frame) {
      const auto due = t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(frame * kFrame));
      h.runUntil([&] { return std::chrono::steady_clock::now() >= due; }, 1);
      scroll->setContentOffset({0, std::min(end, speed * frame * kFrame)});
    }
    const auto stopped = std::chrono::steady_clock::now();
    if (!h.runUntil([&] { return tilesInViewDrawn(*preview); }, 300)) {
      state.SkipWithError("the page in view was never drawn");
      return;
    }
    inViewMs = msSince(stopped);
    state.SetIterationTime(inViewMs / 1000);
    run = preview->tileJobsRun() - run0;
    preview->done();
    h.advance(1);
    const auto t1 = std::chrono::steady_clock::now();
    auto next = FilePreviewController::presentFrom(root, textPath, "next.txt");
    if (!next || !h.runUntil([&] { return !next->textLabels().empty(); }, 300)) {
      state.SkipWithError("the text never showed");
      return;
    }
    nextTextMs = msSince(t1);
    next->done();
    h.advance(1);
    const auto t2 = std::chrono::steady_clock::now();
    h.runUntil(queueIdle, 300);
    dryMs = msSince(t2);
    dropped = preview->tileJobsDropped() - dropped0;
    run = preview->tileJobsRun() - run0;
    peakOver = fsbench::peakResidentMiB() - residentBefore;
    h.pump();
  }
  state.counters["points_per_s"] = speed;
  state.counters["in_view_after_stop_ms"] = inViewMs;
  state.counters["drawings_run"] = run;
  state.counters["drawings_dropped"] = dropped;
  state.counters["next_text_ms"] = nextTextMs;
  state.counters["queue_dry_after_close_ms"] = dryMs;
  state.counters["peak_over_start_MiB"] = peakOver;
  state.counters["load_1min"] = fsbench::loadAverage();
}
BENCHMARK(BM_PreviewFastScroll)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
