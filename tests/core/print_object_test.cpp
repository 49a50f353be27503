// The debug converter (PrintObject), pausing and resuming timers, and view snapshots.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Core/PrintObject.h"
#include "Core/TimerAddition.h"
#include "Core/ViewScreenshot.h"
#include "platform/foundation/clock.h"
#include "support/harness.h"

using namespace platform;

namespace {

// A model in the shape the converter walks: its own properties in declaration order.
struct Photo : PrintableObject {
  // Each property below is a name paired with a lambda capturing `this`, so the converter reads
  // the current value when it walks, not when the list is built.
  std::string url;
  int height = 0;
  // The list order is the order the keys appear in the converter's output, as the expected dump in
  // the first test shows.
  std::vector<Property> printProperties() const override {
    return {{"url", [this] { return PrintValue(url); }}, {"height", [this] { return PrintValue(height); }}};
  }
};

// Report overrides this list without including it, so a walk of a Report never shows `inherited`;
// the expected dump has no such key.
struct Base : PrintableObject {
  std::string inherited = "not listed by subclasses";
  std::vector<Property> printProperties() const override {
    return {{"inherited", [this] { return PrintValue(inherited); }}};
  }
};

// Has one property for each kind of value the converter handles: text, optional, list of objects,
// a throwing getter, a dictionary and an object pointer.
struct Report : Base {
  std::string title;
  // Unset yields an empty PrintValue, which the walk omits entirely, unlike the explicit null of
  // `failing`.
  std::optional<std::string> memo;  // nothing while unset
  std::vector<std::shared_ptr<Photo>> photos;
  PrintValue::Dictionary extra;
  std::shared_ptr<Report> parent;
  bool broken = false;
  std::vector<Property> printProperties() const override {
    return {
        {"title", [this] { return PrintValue(title); }},
        {"memo", [this] { return memo ? PrintValue(*memo) : PrintValue(); }},
        {"photos", [this] {
           // Each Photo pointer goes in as an object, so the walk expands it into a nested
           // dictionary of its own properties.
           PrintValue::List list;
           for (const auto& p : photos) list.emplace_back(p);
           return PrintValue(list);
         }},
        {"failing", [this]() -> PrintValue {
           // Lets a test make this one getter throw, to check that the error is logged and the
           // remaining properties are still walked.
           if (broken) throw std::runtime_error("cannot be read");
           // An explicit Null is kept and appears as `"failing":null` in the output.
           return PrintValue(PrintValue::Null{});
         }},
        {"extra", [this] { return PrintValue(extra); }},
        {"parent", [this] { return PrintValue(parent); }},
    };
  }
};

// No `memo`, `parent` or `inherited` key appears: the first two are empty, and the third belongs
// to the base class.
TEST(PrintObject, WalksOwnPropertiesInOrderIntoDictionaries) {
  fstest::Harness h;
  auto report = std::make_shared<Report>();
  report->title = "日报";
  for (int i = 0; i < 2; ++i) {
    auto p = std::make_shared<Photo>();
    p->url = "files/" + std::to_string(i) + ".jpg";
    p->height = 100 + i;
    report->photos.push_back(p);
  }
  // The int, double and bool keep their JSON types: 2, 0.5, true.
  report->extra = {{"count", PrintValue(2)}, {"ratio", PrintValue(0.5)}, {"ok", PrintValue(true)}};
  const auto data = PrintObject::getObjectData(*report);
  // Inherited properties and those holding nothing are left out; null stays.
  EXPECT_EQ(data.dump(),
            R"({"title":"日报","photos":[{"url":"files/0.jpg","height":100},{"url":"files/1.jpg","height":101}],)"
            R"("failing":null,"extra":{"count":2,"ratio":0.5,"ok":true}})");
  ASSERT_TRUE(data["photos"].is_array());
  EXPECT_EQ(data["photos"].size(), 2u);

  std::string error;
  // Option 0 gives the compact form, which must match `dump()` byte for byte. The pretty flag must
  // match `dump(2)`, a two-space indent.
  const auto compact = PrintObject::getJSON(*report, 0, &error);
  ASSERT_TRUE(compact);
  EXPECT_EQ(*compact, data.dump());
  const auto pretty = PrintObject::getJSON(*report, PrintObject::kJSONWritingPrettyPrinted, &error);
  ASSERT_TRUE(pretty);
  EXPECT_EQ(*pretty, data.dump(2));
  // Only checks that printing does not throw; its output is not examined.
  PrintObject::print(*report);
}

// A throwing getter drops only its own key. `memo` before it and `extra` after it are still
// present. The log line has the form "PrintObject Error: <name>: <message>".
TEST(PrintObject, AFailingPropertyIsLoggedAndTheWalkGoesOn) {
  fstest::Harness h;
  Report report;
  report.title = "周报";
  report.memo = "备注";
  report.broken = true;
  const auto data = PrintObject::getObjectData(report);
  EXPECT_FALSE(data.contains("failing"));
  EXPECT_EQ(data["memo"], "备注");
  EXPECT_TRUE(data.contains("extra"));
  EXPECT_TRUE(h.logContains("PrintObject Error: failing: cannot be read"));
}

// `a` and `b` point at each other. While walking `a`, the walk enters `b`, but `b`'s `parent`
// leads back to `a`, which is already being walked. That key is omitted and an error is logged,
// instead of recursing forever.
TEST(PrintObject, AnObjectThatHoldsItselfIsLeftOutInsteadOfWalkedForever) {
  fstest::Harness h;
  auto a = std::make_shared<Report>();
  auto b = std::make_shared<Report>();
  a->title = "a";
  b->title = "b";
  a->parent = b;
  b->parent = a;
  const auto data = PrintObject::getObjectData(*a);
  EXPECT_EQ(data["parent"]["title"], "b");
  EXPECT_FALSE(data["parent"].contains("parent"));
  EXPECT_TRUE(h.logContains("PrintObject Error:"));
  // Breaks the shared_ptr cycle so both reports are freed when the test ends.
  a->parent.reset();  // no cycle left behind
}

// `h.advance` moves the harness clock. A timer due in 2 s does not fire during 60 s of pause.
// Resuming with 3 s makes it fire at exactly 3.0 s, not at 2.9 s.
TEST(TimerAddition, PauseAndResumeMoveTheNextFiring) {
  fstest::Harness h;
  int fired = 0;
  Timer t = MainLoop::main().after(2, [&] { ++fired; });
  pauseTimer(t);
  h.advance(60);
  EXPECT_EQ(fired, 0);
  resumeTimerAfterTimeInterval(t, 3);
  h.advance(2.9);
  EXPECT_EQ(fired, 0);
  h.advance(0.1);
  EXPECT_EQ(fired, 1);

  Timer again = MainLoop::main().after(10, [&] { ++fired; });
  // On a timer that was never paused, `resumeTimer` makes it due at once: the firing 10 s away
  // happens on `advance(0)`.
  resumeTimer(again);
  h.advance(0);
  EXPECT_EQ(fired, 2);

  // An invalidated timer stays as it was: not moved, never fired.
  Timer gone = MainLoop::main().after(1, [&] { ++fired; });
  // The due time is recorded so the test can show that pause and resume leave an invalidated
  // timer's firing date untouched.
  const double due = gone.fireDate();
  gone.invalidate();
  pauseTimer(gone);
  EXPECT_EQ(gone.fireDate(), due);
  resumeTimer(gone);
  resumeTimerAfterTimeInterval(gone, 1);
  EXPECT_EQ(gone.fireDate(), due);
  h.advance(5);
  EXPECT_EQ(fired, 2);
}

// The view's frame is 20×10 points at (30, 40). The image is frame-sized at scale 2, so 40×20
// pixels, and it ignores the frame origin. The band covers points 0–4, which is pixel rows 0–7.
// Row 2 is blue; row 12 (point 6) is transparent.
TEST(ViewScreenshot, FrameSizedTransparentAndShiftedByTheOffset) {
  fstest::Harness h;
  auto view = std::make_shared<ui::View>(Rect{30, 40, 20, 10});
  auto band = std::make_shared<ui::View>(Rect{0, 0, 20, 4});
  band->setBackgroundColor(Color::hex(0x0000ff));
  view->addSubview(band);

  const Image plain = screenshot(*view);
  EXPECT_EQ(plain.size(), (Size{20, 10}));
  EXPECT_EQ(plain.scale(), 2);
  EXPECT_EQ(plain.pixelAt(2, 2), Color::hex(0x0000ff));
  EXPECT_EQ(plain.pixelAt(2, 12).a, 0);

  struct Case {
    double offset;
    int blueRow, clearRow;  // pixel rows
  };
  // The offset moves the content down by that many points, and the image size stays the same. With
  // offset 3, the band spans points 3–7: row 8 is blue, row 2 is clear. With offset −2, it spans
  // points −2 to 2: row 2 is blue, row 6 is clear.
  for (const Case c : {Case{3, 8, 2}, Case{-2, 2, 6}}) {
    const Image shifted = screenshotWithOffset(*view, c.offset);
    EXPECT_EQ(shifted.size(), (Size{20, 10}));
    EXPECT_EQ(shifted.pixelAt(4, c.blueRow), Color::hex(0x0000ff)) << c.offset;
    EXPECT_EQ(shifted.pixelAt(4, c.clearRow).a, 0) << c.offset;
  }

  // A zero-sized view gives a null image of size 0×0, not an error.
  auto empty = std::make_shared<ui::View>(Rect{5, 5, 0, 0});
  EXPECT_TRUE(screenshot(*empty).isNull());
  EXPECT_EQ(screenshot(*empty).size(), (Size{0, 0}));
}

}  // namespace
