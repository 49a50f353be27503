// The file preview with what a downloaded file may hold at its worst:
// - a text of 1 and 16 MiB: the time from presenting the preview until its beginning is on
//   screen (painted), and the main thread's processor time and layout work until then
//   (goal: a frame or two after the file is read, whatever the length);
// - a PDF page of 100 x 14,400 points (the tallest a page may name), shown at the screen's
//   width: the time until its first tile is drawn, then a scroll from its top to its bottom
//   a screen at a time, each step waiting for the tiles in view; the most tiles holding
//   pixels at once and the resident memory over the start (goal: a few screens' pixels, not
//   the whole page's hundreds of megabytes).
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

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

void BM_PreviewTallPdfPage(benchmark::State& state) {
  fstest::Harness h;
  auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(root);
  const std::string path = h.sandbox() + "/strip.pdf";
  fstest::writeOnePagePdf(path, {100, 14400}, [](QPainter& p) {
    for (int y = 0; y < 14400; y += 400) p.fillRect(QRectF(10, y, 80, 200), Qt::darkGray);
  });
  auto& queue = platform::SerialQueue::named("filePreview");
  double firstMs = 0, scrollMs = 0, peakOver = 0;
  int mostKept = 0, steps = 0;
  for (auto _ : state) {
    fsbench::resetPeakResident();
    const double residentBefore = fsbench::residentMiB();
    const auto t0 = std::chrono::steady_clock::now();
    auto preview = FilePreviewController::presentFrom(root, path, "strip.pdf");
    if (!preview || !h.runUntil([&] { return preview->tilesDrawn() >= 1; }, 120)) {
      state.SkipWithError("the page never showed");
      return;
    }
    firstMs = msSince(t0);
    const auto t1 = std::chrono::steady_clock::now();
    auto scroll = preview->scrollView();
    const double screen = scroll->bounds().height();
    const double end = scroll->contentSize().height - screen;
    steps = 0;
    for (double y = 0; y <= end; y += screen, ++steps) {
      scroll->setContentOffset({0, y});
      h.runUntil([&] { return queue.pending() == 0; }, 120);
      h.pump();
      mostKept = std::max(mostKept, preview->tilesKept());
    }
    scrollMs = msSince(t1);
    state.SetIterationTime(firstMs / 1000);
    peakOver = fsbench::peakResidentMiB() - residentBefore;
    preview->done();
    h.advance(1);
  }
  state.counters["first_tile_ms"] = firstMs;
  state.counters["scroll_whole_page_ms"] = scrollMs;
  state.counters["screens_scrolled"] = steps;
  state.counters["most_tiles_kept"] = mostKept;
  state.counters["peak_over_start_MiB"] = peakOver;
  state.counters["load_1min"] = fsbench::loadAverage();
}
BENCHMARK(BM_PreviewTallPdfPage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
