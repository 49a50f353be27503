#include "Toolkit/KivrelAccordion.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

namespace {
// The screen less the bars over and under a list (status bar, navigation bar, a 43-point
// strip): the content grows only when the cells reach past it.
constexpr double kReloadSlack = 43 + 44 + 20;
// Moving cells keeps another 100 points in hand.
constexpr double kMoveSlack = kReloadSlack + 100;
}  // namespace

KivrelAccordion::KivrelAccordion(const Rect& frame, Geometry geometry) : ScrollView(frame), geometry_(geometry) {}

void KivrelAccordion::fitContentAfterReload(double height) {
  if (height > Device::current().screenSize().height - kReloadSlack) {
    setContentSize({bounds().width(), height});
    setContentOffset({0, 0});
  }
}

void KivrelAccordion::openSteps(int i) {
  const Row row = kivrelRow(i);
  const double grown = row.content ? row.content->frame().height() + geometry_.openPadding : geometry_.openPadding;
  if (row.cell) {
    Rect f = row.cell->frame();
    f.size.height = (row.content ? row.content->frame().maxY() : geometry_.titleHeight) + geometry_.openPadding;
    row.cell->setFrame(f);
  }
  if (row.arrow) row.arrow->setTransform(AffineTransform::rotation(kOpenArrowAngle));
  isClickedArray_[static_cast<std::size_t>(i)] = true;
  repositionKivrelCellsBelowIndex(i, grown);
}

void KivrelAccordion::closeSteps(int i) {
  const Row row = kivrelRow(i);
  const double shrunk = row.content ? row.content->frame().height() + geometry_.openPadding : geometry_.openPadding;
  if (row.cell) {
    Rect f = row.cell->frame();
    f.size.height = geometry_.titleHeight;
    row.cell->setFrame(f);
  }
  if (row.arrow) row.arrow->setTransform(AffineTransform::rotation(kClosedArrowAngle));
  isClickedArray_[static_cast<std::size_t>(i)] = false;
  repositionKivrelCellsBelowIndex(i, -shrunk);
}

void KivrelAccordion::openKivrelCellAtIndex(int i, bool animated) {
  if (!validIndex(i) || isCellOpen(i)) return;
  View::animate(animated ? kAnimationDuration : 0, [&] { openSteps(i); });
}

void KivrelAccordion::closeKivrelCellAtIndex(int i, bool animated) {
  if (!validIndex(i) || !isCellOpen(i)) return;
  View::animate(animated ? kAnimationDuration : 0, [&] { closeSteps(i); });
}

void KivrelAccordion::closeKivrelCellAtIndex(int a, int b, bool animated) {
  const double duration = animated ? kAnimationDuration : 0;
  // A remembered cell past the last one (a reload with fewer cells) counts as closed; a
  // cell that is open already is not opened again (that moved the cells below twice).
  if (!isCellOpen(a)) {
    if (validIndex(b) && !isCellOpen(b)) View::animate(duration, [&] { openSteps(b); });
    return;
  }
  std::weak_ptr<Object> weak = weak_from_this();
  View::animate(duration, [&] { closeSteps(a); },
                [weak, this, b, duration](bool) {
                  if (weak.expired()) return;
                  // The cells may have been rebuilt or opened in the meantime.
                  if (validIndex(b) && !isCellOpen(b)) View::animate(duration, [&] { openSteps(b); });
                });
}

namespace {
// The numbers of a list of indexes, as the whole numbers they name; a number no cell index
// can be (beyond the int range, not finite) is passed over rather than converted.
std::vector<int> cellIndexes(const nlohmann::json& indexes) {
  std::vector<int> out;
  if (!indexes.is_array()) return out;
  for (const auto& e : indexes) {
    if (!e.is_number()) continue;
    const double v = e.get<double>();
    if (std::isfinite(v) && v > std::numeric_limits<int>::min() - 1.0 && v < std::numeric_limits<int>::max() + 1.0)
      out.push_back(static_cast<int>(v));
  }
  return out;
}
}  // namespace

void KivrelAccordion::openKivrelCellsWithIndexes(const nlohmann::json& indexes, bool animated) {
  for (int i : cellIndexes(indexes)) openKivrelCellAtIndex(i, animated);
}

void KivrelAccordion::closeKivrelCellsWithIndexes(const nlohmann::json& indexes, bool animated) {
  for (int i : cellIndexes(indexes)) closeKivrelCellAtIndex(i, animated);
}

void KivrelAccordion::repositionKivrelCellsBelowIndex(int i, double offset) {
  const int count = kivrelRowCount();
  if (count == 0) return;
  for (int k = i + 1; k < count; ++k)
    if (View* cell = kivrelRow(k).cell) {
      Rect f = cell->frame();
      f.origin.y += offset;
      cell->setFrame(f);
    }
  const View* last = kivrelRow(count - 1).cell;
  if (!last) return;
  const double bottom = std::trunc(last->frame().maxY() + geometry_.bottomPadding);
  if (bottom > Device::current().screenSize().height - kMoveSlack) setContentSize({bounds().width(), bottom});
}

void KivrelAccordion::scrollToKivrelCellAtIndex(int i, bool animated) {
  if (!validIndex(i)) return;
  if (View* cell = kivrelRow(i).cell) setContentOffset(cell->frame().origin, animated);
}

KivrelAccordion::Tap KivrelAccordion::tapTitle(int t) {
  if (t == last_open_collapseCellIndex_) {
    if (isCellOpen(t)) {
      closeKivrelCellAtIndex(t, true);
      return Tap::Closed;
    }
    openKivrelCellAtIndex(t, true);
    return Tap::Opened;
  }
  closeKivrelCellAtIndex(last_open_collapseCellIndex_, t, true);
  last_open_collapseCellIndex_ = t;
  return Tap::Switched;
}
