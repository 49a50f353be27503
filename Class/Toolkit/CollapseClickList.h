#pragma once
// What both collapsible section lists do the same way around their own title rows: the
// rows kept in section order, each row's title button and second button wired to the
// list, a tap on a title opening, closing or switching (KivrelAccordion's rule) and told
// to the delegate, and the scroll events passed on to it. A list brings its row class
// (with TitleButton, productBtu, ContentView and TitleArrow), its geometry and its rebuild.
#include <memory>
#include <vector>

#include "Toolkit/CollapseProductClickDelegate.h"
#include "Toolkit/KivrelAccordion.h"
#include "platform/ui/button.h"

template <class Cell>
class CollapseClickList : public KivrelAccordion {
 public:
  using KivrelAccordion::KivrelAccordion;

  std::shared_ptr<CollapseProductClickDelegate> KivrelDelegate() const { return delegate_.lock(); }
  void setKivrelDelegate(std::weak_ptr<CollapseProductClickDelegate> d) { delegate_ = std::move(d); }
  int celltype() const { return celltype_; }
  void setCelltype(int t) { celltype_ = t; }

  const std::vector<std::shared_ptr<Cell>>& dataArray() const { return dataArray_; }
  // The row of the section (null past the ends).
  std::shared_ptr<Cell> kivrelCellForIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(dataArray_.size())) return nullptr;
    return dataArray_[static_cast<std::size_t>(index)];
  }
  // The content area of the section's row (null past the ends). By section, not by
  // subview: the list's subviews may hold more than its rows.
  std::shared_ptr<platform::ui::View> contentViewForCellAtIndex(int index) const {
    auto cell = kivrelCellForIndex(index);
    return cell ? cell->ContentView() : nullptr;
  }

  // The targets of every row's two buttons; the button's tag is the section.
  void didSelectKivrelButton(platform::ui::Button& button) {
    const int t = button.tag();
    // After a switch the tapped section is on its way open (its opening waits for the
    // other to close), and the delegate is told so.
    const bool isNowOpen = tapTitle(t) != Tap::Closed;
    if (auto d = delegate_.lock()) d->didClickKivrelCellAtIndex(t, isNowOpen);
  }
  void productKivrelButton(platform::ui::Button& button) {
    if (auto d = delegate_.lock()) d->productKivrelButton(button.tag());
  }

  void scrollViewDidScroll(platform::ui::ScrollView& s) override {
    if (auto d = delegate_.lock()) d->scrollViewDidScroll(s);
  }
  void scrollViewWillBeginDragging(platform::ui::ScrollView& s) override {
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(s);
  }
  void scrollViewDidEndDragging(platform::ui::ScrollView& s, bool decelerate) override {
    if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(s, decelerate);
  }
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& s) override {
    if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(s);
  }

 protected:
  int kivrelRowCount() const override { return static_cast<int>(dataArray_.size()); }
  Row kivrelRow(int i) const override {
    const auto& cell = dataArray_[static_cast<std::size_t>(i)];
    return {cell.get(), cell->ContentView().get(), cell->TitleArrow().get()};
  }
  // A rebuild starts empty: no rows, no open states, no subviews.
  void removeRows() {
    clearOpenStates();
    dataArray_.clear();
    for (const auto& v : std::vector<std::shared_ptr<platform::ui::View>>(subviews())) v->removeFromSuperview();
  }
  // The next section's row, placed by the caller: its buttons wired, added closed.
  void appendRow(const std::shared_ptr<Cell>& cell) {
    std::weak_ptr<CollapseClickList> weak = std::static_pointer_cast<CollapseClickList>(shared_from_this());
    cell->TitleButton()->addTarget(
        weak,
        [weak](platform::ui::Control& sender) {
          if (auto self = weak.lock()) self->didSelectKivrelButton(static_cast<platform::ui::Button&>(sender));
        },
        platform::ui::ControlEvent::TouchUpInside);
    cell->productBtu()->addTarget(
        weak,
        [weak](platform::ui::Control& sender) {
          if (auto self = weak.lock()) self->productKivrelButton(static_cast<platform::ui::Button&>(sender));
        },
        platform::ui::ControlEvent::TouchUpInside);
    addSubview(cell);
    appendClosedState();
    dataArray_.push_back(cell);
  }

 private:
  std::weak_ptr<CollapseProductClickDelegate> delegate_;
  std::vector<std::shared_ptr<Cell>> dataArray_;
  int celltype_ = 0;
};
