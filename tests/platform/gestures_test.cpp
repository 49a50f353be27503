/*
 * Tests gesture recognizers on virtual time: long press, pan, tap and pinch, how each one decides
 * to begin, and how it affects a button under it, a delegate and another recognizer on the same
 * view. Recorder attaches a recognizer of a given type to a view and appends each state reported
 * to its action. Refuser is a delegate that counts the begin queries it gets and can refuse them.
 * Each test drives touches and the clock through fstest::Harness, either step by step or with its
 * press, pan, tap and pinch helpers, and compares the recorded states.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

using States = std::vector<GestureState>;

// The states are shared by every recognizer attached through one Recorder, in the order their
// actions ran.
struct Recorder {
  States states;
  template <class G>
  std::shared_ptr<G> attach(const std::shared_ptr<View>& v) {
    auto g = std::make_shared<G>();
    // The action captures this, so the Recorder has to stay alive while touches can still reach
    // the recognizer.
    g->addTarget({}, [this](GestureRecognizer& r) { states.push_back(r.state()); });
    v->addGestureRecognizer(g);
    return g;
  }
};

// Counts the begin queries and answers with answer, which is false until a test sets it, so by
// default it refuses every pan.
class Refuser : public GestureRecognizerDelegate {
 public:
  int asked = 0;
  bool answer = false;
  Point seenTranslation;
  bool gestureRecognizerShouldBegin(GestureRecognizer& g) override {
    ++asked;
    // A recognizer that is not a pan leaves seenTranslation untouched; for a pan it records the
    // movement so far, read with no view given.
    if (auto* pan = dynamic_cast<PanGestureRecognizer*>(&g)) seenTranslation = pan->translationInView(nullptr);
    return answer;
  }
};

using fstest::addView;

}  // namespace

TEST(LongPress, BeginsAfterItsMinimumDurationOnVirtualTime) {
  fstest::Harness h;
  auto pad = addView(h.window(), {0, 100, 320, 200});
  Recorder rec;
  auto press = rec.attach<LongPressGestureRecognizer>(pad);
  press->setMinimumPressDuration(2.0);

  h.touchDown({100, 200});
  // 1.99 + 0.02 = 2.01 s crosses the 2.0 s minimum only on the second advance, so beginning
  // follows the clock and not touch events.
  h.advance(1.99);
  EXPECT_TRUE(rec.states.empty());
  h.advance(0.02);
  EXPECT_EQ(rec.states, (States{GestureState::Began}));
  h.touchMove({130, 200});  // moving after it began is fine
  h.touchUp({130, 200});
  // The move after the press began gives Changed, and the lift gives Ended.
  EXPECT_EQ(rec.states, (States{GestureState::Began, GestureState::Changed, GestureState::Ended}));
  EXPECT_EQ(press->state(), GestureState::Possible) << "ready for the next press";

  // Released early: nothing, and nothing later either.
  rec.states.clear();
  // A 1.0 s press is shorter than 2.0 s, and the 5 s advance afterwards shows that no timer fires
  // late.
  ASSERT_TRUE(h.press(pad, 1.0));
  h.advance(5);
  EXPECT_TRUE(rec.states.empty());
}

TEST(LongPress, MovingBeyondTheAllowableMovementFailsIt) {
  fstest::Harness h;
  auto pad = addView(h.window(), {0, 100, 320, 200});
  Recorder rec;
  auto press = rec.attach<LongPressGestureRecognizer>(pad);
  press->setMinimumPressDuration(0.5);
  press->setAllowableMovement(10);

  h.touchDown({100, 200});
  // This is 8 points from the start, inside the 10-point allowance; the move at 83 is 11 points
  // and fails the press.
  h.touchMove({108, 200});  // within 10 points
  h.advance(0.6);
  EXPECT_EQ(rec.states, (States{GestureState::Began}));
  h.touchUp({108, 200});

  rec.states.clear();
  h.touchDown({100, 200});
  h.touchMove({111, 200});
  h.advance(1);
  h.touchUp({111, 200});
  EXPECT_TRUE(rec.states.empty());

  // With no allowance at all, any movement fails it.
  press->setAllowableMovement(0);
  h.touchDown({100, 200});
  h.touchMove({100.5, 200});
  h.advance(1);
  h.touchUp({100.5, 200});
  EXPECT_TRUE(rec.states.empty());
}

TEST(LongPress, ARecognisedPressCancelsTheButtonsTouchInsteadOfTouchUpInside) {
  fstest::Harness h;
  auto button = std::make_shared<Button>(Rect{100, 100, 91, 127});
  h.window()->addSubview(button);
  std::vector<std::string> events;
  button->addTarget({}, [&](Control&) { events.push_back("up-inside"); }, ControlEvent::TouchUpInside);
  button->addTarget({}, [&](Control&) { events.push_back("cancel"); }, ControlEvent::TouchCancel);
  Recorder rec;
  auto press = rec.attach<LongPressGestureRecognizer>(button);
  press->setMinimumPressDuration(0.5);
  press->setAllowableMovement(0);

  // 1.0 s passes the 0.5 s minimum while the finger is down, so the button gets TouchCancel
  // instead of TouchUpInside and drops its highlight.
  ASSERT_TRUE(h.press(button, 1.0));
  EXPECT_EQ(events, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(rec.states, (States{GestureState::Began, GestureState::Ended}));
  EXPECT_FALSE(button->isHighlighted());

  // A short press is the button's own.
  events.clear();
  rec.states.clear();
  // 0.2 s stays under the minimum, so the recognizer never begins and the tap belongs to the
  // button.
  ASSERT_TRUE(h.press(button, 0.2));
  EXPECT_EQ(events, (std::vector<std::string>{"up-inside"}));
  EXPECT_TRUE(rec.states.empty());
}

TEST(Pan, TranslationStatesAndTheShouldBeginDelegate) {
  fstest::Harness h;
  auto pad = addView(h.window(), {0, 0, 320, 568});
  Recorder rec;
  auto pan = rec.attach<PanGestureRecognizer>(pad);
  std::vector<Point> translations;
  Point endVelocity;
  // This second action runs on the same recognizer as the Recorder's and reads translation and
  // velocity in pad's coordinates.
  pan->addTarget({}, [&](GestureRecognizer& g) {
    auto& p = static_cast<PanGestureRecognizer&>(g);
    translations.push_back(p.translationInView(pad.get()));
    if (g.state() == GestureState::Ended) endVelocity = p.velocityInView(pad.get());
  });

  ASSERT_TRUE(h.pan(pad, {100, 300}, {160, 280}));
  ASSERT_GE(rec.states.size(), 3u);
  EXPECT_EQ(rec.states.front(), GestureState::Began);
  EXPECT_EQ(rec.states.back(), GestureState::Ended);
  EXPECT_EQ(rec.states[1], GestureState::Changed);
  // (160 − 100, 280 − 300) = (60, −20).
  EXPECT_EQ(translations.back(), (Point{60, -20}));
  // The velocity signs follow the direction: rightward gives positive x and upward gives negative
  // y.
  EXPECT_GT(endVelocity.x, 0);
  EXPECT_LT(endVelocity.y, 0);

  // A small movement never begins.
  rec.states.clear();
  // A (5, 5) movement is too small to begin a pan.
  ASSERT_TRUE(h.pan(pad, {100, 300}, {105, 305}));
  EXPECT_TRUE(rec.states.empty());

  // The delegate is asked once, with the movement so far, and can refuse.
  auto refuser = std::make_shared<Refuser>();
  pan->setDelegate(refuser);
  // A 40-point pan asks the delegate once, at the point it would begin, and the refusal leaves no
  // states.
  ASSERT_TRUE(h.pan(pad, {100, 300}, {140, 300}));
  EXPECT_EQ(refuser->asked, 1);
  EXPECT_GE(refuser->seenTranslation.x, PanGestureRecognizer::kHysteresis);
  EXPECT_TRUE(rec.states.empty());
  refuser->answer = true;
  ASSERT_TRUE(h.pan(pad, {100, 300}, {140, 300}));
  EXPECT_EQ(rec.states.back(), GestureState::Ended);
}

TEST(Pan, ABeganPanCancelsTheButtonUnderIt) {
  fstest::Harness h;
  auto container = addView(h.window(), {0, 0, 320, 568});
  auto button = std::make_shared<Button>(Rect{50, 50, 200, 100});
  container->addSubview(button);
  std::vector<std::string> events;
  button->addTarget({}, [&](Control&) { events.push_back("up-inside"); }, ControlEvent::TouchUpInside);
  button->addTarget({}, [&](Control&) { events.push_back("cancel"); }, ControlEvent::TouchCancel);
  Recorder rec;
  rec.attach<PanGestureRecognizer>(container);
  // The pan starts inside the button and moves 100 points. Beginning on the container cancels the
  // button's touch, so no TouchUpInside is sent.
  ASSERT_TRUE(h.pan(button, {20, 50}, {120, 50}));
  EXPECT_EQ(events, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(rec.states.back(), GestureState::Ended);
}

TEST(Tap, RecognisesOnLiftButLeavesTapsOnControlsToTheControl) {
  fstest::Harness h;
  auto container = addView(h.window(), {0, 0, 320, 568});
  auto plain = addView(container, {0, 0, 100, 100});
  auto button = std::make_shared<Button>(Rect{150, 150, 100, 100});
  container->addSubview(button);
  int buttonTaps = 0;
  button->addTarget({}, [&](Control&) { ++buttonTaps; }, ControlEvent::TouchUpInside);
  Recorder rec;
  rec.attach<TapGestureRecognizer>(container);

  // A tap on a plain subview is recognised by the container's recognizer.
  ASSERT_TRUE(h.tap(plain));
  EXPECT_EQ(rec.states, (States{kGestureRecognized}));
  ASSERT_TRUE(h.tap(button));
  EXPECT_EQ(buttonTaps, 1);
  // The tap on the button went to the button alone, so the count stays at 1.
  EXPECT_EQ(rec.states.size(), 1u);
  // A finger that wanders is no tap.
  h.touchDown({50, 50});
  // A 20-point move between down and up is no tap.
  h.touchMove({50, 70});
  h.touchUp({50, 70});
  EXPECT_EQ(rec.states.size(), 1u);
}

TEST(Tap, DoubleTapNeedsTwoTapsInTime) {
  fstest::Harness h;
  auto pad = addView(h.window(), {0, 0, 320, 568});
  Recorder rec;
  auto tap = rec.attach<TapGestureRecognizer>(pad);
  tap->setNumberOfTapsRequired(2);
  // Taps 0.2 s apart make one double tap.
  ASSERT_TRUE(h.tap(pad));
  h.advance(0.2);
  ASSERT_TRUE(h.tap(pad));
  EXPECT_EQ(rec.states, (States{kGestureRecognized}));
  // Taps 0.5 s apart are too slow to pair. The closing advance lets any pending tap expire, and no
  // second recognition follows.
  ASSERT_TRUE(h.tap(pad));
  h.advance(0.5);
  ASSERT_TRUE(h.tap(pad));
  h.advance(0.5);
  EXPECT_EQ(rec.states.size(), 1u);
}

TEST(Gestures, RemovingARecogniserInsideItsOwnActionIsSafe) {
  fstest::Harness h;
  auto pad = addView(h.window(), {0, 0, 320, 568});
  // Removing the recognizer in its Began action stops later actions, and the recognizer returns to
  // Possible.
  auto pan = std::make_shared<PanGestureRecognizer>();
  int calls = 0;
  pan->addTarget({}, [&](GestureRecognizer& g) {
    ++calls;
    if (g.state() == GestureState::Began) pad->removeGestureRecognizer(pan);
  });
  pad->addGestureRecognizer(pan);
  ASSERT_TRUE(h.pan(pad, {10, 10}, {100, 10}));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(pad->gestureRecognizers().empty());
  EXPECT_EQ(pan->state(), GestureState::Possible);
}

namespace {
// Lets any pair of recognizers run together.
class Together : public GestureRecognizerDelegate {
 public:
  bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer&) override {
    return true;
  }
};
}  // namespace

TEST(Pinch, ScaleIsTheFingersDistanceAgainstTheirStartAndEndsWhenAFingerLifts) {
  fstest::Harness h;
  auto pad = addView(h.window(), {0, 0, 320, 568});
  Recorder rec;
  auto pinch = rec.attach<PinchGestureRecognizer>(pad);
  std::vector<double> scales;
  pinch->addTarget({}, [&](GestureRecognizer& g) { scales.push_back(static_cast<PinchGestureRecognizer&>(g).scale()); });

  // The fingers go from 100 to 200 points apart around (160, 300), so the last scale is 200 / 100
  // = 2.0, and the first is at least 108 / 100.
  ASSERT_TRUE(h.pinch(pad, {160, 300}, 100, 200));
  ASSERT_GE(rec.states.size(), 3u);
  EXPECT_EQ(rec.states.front(), GestureState::Began);
  EXPECT_EQ(rec.states.back(), GestureState::Ended);
  EXPECT_DOUBLE_EQ(scales.back(), 2.0);
  EXPECT_GE(scales.front(), 1.08) << "it begins only once the fingers moved 8 points apart";
  EXPECT_EQ(pinch->state(), GestureState::Possible);

  // Pinching in; one finger lifting ends it while the other stays down.
  rec.states.clear();
  scales.clear();
  // The fingers start 100 apart. The first move brings them 80 apart (scale 0.8, Began), and the
  // second brings them 60 apart (0.6, Changed).
  h.touchDown({110, 300}, 1);
  h.touchDown({210, 300}, 2);
  h.touchMove({130, 300}, 1);
  h.touchMove({190, 300}, 2);
  EXPECT_EQ(rec.states, (States{GestureState::Began, GestureState::Changed}));
  EXPECT_DOUBLE_EQ(scales.back(), 0.6);
  // Lifting one finger ends the pinch, and the later moves of finger 2 are ignored.
  h.touchUp({130, 300}, 1);
  EXPECT_EQ(rec.states.back(), GestureState::Ended);
  h.touchMove({250, 300}, 2);
  h.touchUp({250, 300}, 2);
  EXPECT_EQ(rec.states.size(), 3u) << "nothing after it ended";
}

TEST(Pinch, OneFingerOrTooLittleMovementIsNoPinch) {
  fstest::Harness h;
  auto pad = addView(h.window(), {0, 0, 320, 568});
  Recorder rec;
  rec.attach<PinchGestureRecognizer>(pad);
  // One finger is no pinch, and 100 to 107 points is only a 7-point spread.
  ASSERT_TRUE(h.pan(pad, {100, 300}, {200, 300}));
  ASSERT_TRUE(h.pinch(pad, {160, 300}, 100, 107));
  EXPECT_TRUE(rec.states.empty());
}

TEST(Pinch, SettingTheScaleMakesEachReportTheChangeSinceTheLast) {
  fstest::Harness h;
  auto pad = addView(h.window(), {0, 0, 320, 568});
  auto pinch = std::make_shared<PinchGestureRecognizer>();
  double product = 1;
  pinch->addTarget({}, [&](GestureRecognizer& g) {
    auto& p = static_cast<PinchGestureRecognizer&>(g);
    // Resetting to 1 makes each report a ratio to the last one, so the product telescopes to 240 /
    // 60 = 4.
    product *= p.scale();
    p.setScale(1);
  });
  pad->addGestureRecognizer(pinch);
  ASSERT_TRUE(h.pinch(pad, {160, 300}, 60, 240));
  EXPECT_NEAR(product, 4.0, 1e-9);
}

// A pan and a pinch on one view: the first to begin fails the other, unless a delegate lets
// them run together.
TEST(Pinch, SimultaneousRecognitionIsTheDelegatesChoice) {
  // together tells whether the pinch gets the Together delegate; panSeen and pinchSeen tell
  // whether each recognizer is expected to record any state.
  struct Case {
    bool together;
    bool panSeen, pinchSeen;
  };
  for (const Case c : {Case{false, false, true}, Case{true, true, true}}) {
    fstest::Harness h;
    auto pad = addView(h.window(), {0, 0, 320, 568});
    Recorder pans, pinches;
    auto pan = pans.attach<PanGestureRecognizer>(pad);
    auto pinch = pinches.attach<PinchGestureRecognizer>(pad);
    auto both = std::make_shared<Together>();
    // Only the pinch has the delegate, and its answer is enough for both to run.
    if (c.together) pinch->setDelegate(both);
    // One finger stays, the other moves away: the fingers spread (a pinch) and their
    // centroid moves (a pan). The pinch begins first.
    h.touchDown({100, 300}, 1);
    h.touchDown({200, 300}, 2);
    for (int i = 1; i <= 10; ++i) {
      h.advance(1.0 / 60);
      // Finger 2 moves 3 points per 1/60 s frame, from 200 to 230. At i = 3 the spread is 109,
      // past the pinch's 8 points.
      h.touchMove({200.0 + 3 * i, 300}, 2);
    }
    h.touchUp({100, 300}, 1);
    h.touchUp({230, 300}, 2);
    // Without the delegate, the pinch that began first fails the pan, so the pan records nothing.
    EXPECT_EQ(!pans.states.empty(), c.panSeen) << "together " << c.together;
    EXPECT_EQ(!pinches.states.empty(), c.pinchSeen) << "together " << c.together;
  }
}
