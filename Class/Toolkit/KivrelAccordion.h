#pragma once
// What every collapsible section list shares: a vertical scroll view of cells, each a title
// bar with a content view under it, opened (the content shows and the cells below move
// down) and closed in 0.3 s animations, at most one opened by taps at a time. The lists
// differ in their cells and their row geometry (title height, room under an open cell's
// content); they give those here and keep their own cells, delegates and title rows.
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

class KivrelAccordion : public platform::ui::ScrollView, public platform::ui::ScrollViewDelegate {
 public:
  struct Geometry {
    double titleHeight;    // a closed cell's height
    double openPadding;    // room under an open cell's content (the cells below move by it too)
    double bottomPadding;  // added under the last cell when the content height is worked out
  };
  // The parts of one cell that opening and closing change.
  struct Row {
    platform::ui::View* cell = nullptr;
    platform::ui::View* content = nullptr;  // under the title; its height is what opens
    platform::ui::View* arrow = nullptr;    // turned as the cell opens and closes
  };
  // What a tap on a title did.
  enum class Tap { Closed, Opened, Switched };

  static constexpr double kAnimationDuration = 0.3;
  // The arrow's turn when closed and when open.
  static constexpr double kClosedArrowAngle = 3.14159265358979323846;
  static constexpr double kOpenArrowAngle = 3 * 3.14159265358979323846 / 2;

  KivrelAccordion(const platform::Rect& frame, Geometry geometry);

  int last_open_collapseCellIndex() const { return last_open_collapseCellIndex_; }
  void setLast_open_collapseCellIndex(int i) { last_open_collapseCellIndex_ = i; }
  const std::vector<bool>& isClickedArray() const { return isClickedArray_; }
  bool isCellOpen(int i) const { return i >= 0 && i < static_cast<int>(isClickedArray_.size()) && isClickedArray_[i]; }

  // Nothing when the cell is open already (or closed already), or not there.
  void openKivrelCellAtIndex(int i, bool animated);
  void closeKivrelCellAtIndex(int i, bool animated);
  // Closes `a`, then, once that animation has finished, opens `b`; with `a` closed (or not
  // there) `b` opens at once. A `b` that is open by then stays as it is.
  void closeKivrelCellAtIndex(int a, int b, bool animated);
  // Every element of the list that is a number, read as an integer, in order; others are
  // skipped.
  void openKivrelCellsWithIndexes(const nlohmann::json& indexes, bool animated);
  void closeKivrelCellsWithIndexes(const nlohmann::json& indexes, bool animated);
  // Moves every cell after `i` by `offset` points, then makes the content tall enough for
  // the last cell when it reaches past the screen less 207 points.
  void repositionKivrelCellsBelowIndex(int i, double offset);
  // The content offset becomes the cell's origin.
  void scrollToKivrelCellAtIndex(int i, bool animated);
  // The tap on title `t`: the remembered cell toggles; another cell takes over (the
  // remembered one closes, then `t` opens) and is remembered.
  Tap tapTitle(int t);

 protected:
  virtual int kivrelRowCount() const = 0;
  virtual Row kivrelRow(int i) const = 0;
  // A rebuild forgets every cell, then adds each one closed.
  void clearOpenStates() { isClickedArray_.clear(); }
  void appendClosedState() { isClickedArray_.push_back(false); }
  // After a rebuild laid the cells one under the other, `height` points in all: the
  // content grows to hold them when they reach past the screen less 107 points.
  void fitContentAfterReload(double height);
  const Geometry& geometry() const { return geometry_; }

 private:
  bool validIndex(int i) const {
    return i >= 0 && i < kivrelRowCount() && i < static_cast<int>(isClickedArray_.size());
  }
  void openSteps(int i);
  void closeSteps(int i);

  Geometry geometry_;
  int last_open_collapseCellIndex_ = 0;
  std::vector<bool> isClickedArray_;
};
