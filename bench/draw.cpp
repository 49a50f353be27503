// Drawing speed: a phone screen of 200 views (labels, images, buttons) painted at the
// phone's scale into one canvas kept from frame to frame, as the window paints, timed by
// the wall clock. Whole frames (goal: above 500 per second), and frames where one label
// changed, which repaint only that label.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "platform/graphics/image.h"
#include "platform/qt/render.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Twenty rows of ten views each: a row background, an icon, a title, a detail line, a
// time, a button with title and image, a badge, a separator and an arrow.
std::shared_ptr<Window> makeScreen() {
  auto window = std::make_shared<Window>();
  auto root = std::make_shared<View>(window->bounds());
  root->setBackgroundColor(Color::rgb255(0xef, 0xef, 0xef));
  window->addSubview(root);
  const Image icon = Image::named("37x-Checkmark.png");
  const Image arrow = Image::named("ico_44_back");
  int count = 1;
  for (int row = 0; row < 20 && count < 200; ++row) {
    const double y = 20 + row * 27;
    auto cell = std::make_shared<View>(Rect{0, y, 320, 27});
    cell->setBackgroundColor(row % 2 ? Color::white() : Color::gray(0.97));
    root->addSubview(cell);
    auto image = std::make_shared<ImageView>(Rect{4, 2, 23, 23});
    image->setImage(icon);
    image->setBackgroundColor(Color::rgb255(0x2f, 0x86, 0xd0));
    image->setCornerRadius(4);
    auto title = std::make_shared<Label>(Rect{32, 1, 110, 14});
    title->setFont(Font::named("Verdana", 12));
    title->setText("客户 " + std::to_string(row) + " 华东建材");
    auto detail = std::make_shared<Label>(Rect{32, 14, 110, 12});
    detail->setFont(Font::named("Verdana", 9));
    detail->setTextColor(Color::gray(0.45));
    detail->setText("跟进中 · 张伟 · 第" + std::to_string(row) + "次拜访");
    auto time = std::make_shared<Label>(Rect{146, 6, 40, 14});
    time->setFont(Font::named("Verdana", 10));
    time->setText("09:3" + std::to_string(row % 10));
    auto button = std::make_shared<Button>(ButtonType::System);
    button->setFrame({190, 2, 70, 23});
    button->setTitle("签到", ControlState::Normal);
    button->setImage(icon.scaledTo({12, 12}), ControlState::Normal);
    button->setBorderWidth(1);
    button->setBorderColor(Color::rgb255(0, 122, 255));
    button->setCornerRadius(5);
    auto badge = std::make_shared<Label>(Rect{264, 6, 22, 15});
    badge->setBackgroundColor(Color::rgb255(0xf2, 0x64, 0x64));
    badge->setCornerRadius(7.5);
    badge->setTextColor(Color::white());
    badge->setTextAlignment(TextAlignment::Center);
    badge->setFont(Font::boldSystemFont(10));
    badge->setText("+" + std::to_string(row));
    auto line = std::make_shared<View>(Rect{32, 26.5, 288, 0.5});
    line->setBackgroundColor(Color::gray(0.85));
    auto more = std::make_shared<ImageView>(Rect{294, 6, 15, 15});
    more->setImage(arrow);
    for (const auto& v : std::vector<std::shared_ptr<View>>{image, title, detail, time, button, badge, line, more}) {
      cell->addSubview(v);
    }
    count += 10;
  }
  window->layoutIfNeeded();
  return window;
}

int countViews(const View& v) {
  int n = 1;
  for (const auto& s : v.subviews()) n += countViews(*s);
  return n;
}

void BM_DrawScreenOf200Views(benchmark::State& state) {
  fstest::Harness h;
  auto window = makeScreen();
  state.counters["views"] = countViews(*window);
  qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*window);  // warm the text layout, glyph and picture caches
  for (auto _ : state) canvas.paintEverything(*window);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawScreenOf200Views)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DrawOneChangedLabel(benchmark::State& state) {
  fstest::Harness h;
  auto window = makeScreen();
  qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*window);
  // The time label of the tenth row, as a clock would change it.
  auto time = std::dynamic_pointer_cast<Label>(window->subviews()[0]->subviews()[9]->subviews()[3]);
  int minute = 0;
  double share = 0;
  for (auto _ : state) {
    time->setText("09:" + std::to_string(10 + minute++ % 50));
    share = canvas.paint(*window);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["repainted"] = share;
}
BENCHMARK(BM_DrawOneChangedLabel)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
