#pragma once
// The page indicator: one dot per page, the current one highlighted. A tap on the left or
// right half moves one page back or on and sends value changed.
#include "platform/ui/control.h"

namespace platform::ui {

class PageControl : public Control {
 public:
  PageControl();
  explicit PageControl(const Rect& frame);

  int numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(int n);
  // Kept within 0 .. numberOfPages - 1.
  int currentPage() const { return currentPage_; }
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool h);
  const Color& pageIndicatorTintColor() const { return tint_; }
  void setPageIndicatorTintColor(const Color& c);
  const Color& currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(const Color& c);

  // The width `pages` dots take (they are centred in the bounds, overflowing a narrow one).
  static Size sizeForNumberOfPages(int pages);
  // Where dot `page` is drawn, in the control's coordinates.
  Rect dotRect(int page) const;

  void touchesEnded(const TouchList& touches) override;
  void draw(Painter& painter, const Rect& rect) override;

  static constexpr double kDotDiameter = 7;
  static constexpr double kDotSpacing = 9;

 private:
  int numberOfPages_ = 0;
  int currentPage_ = 0;
  bool hidesForSinglePage_ = false;
  Color tint_ = Color::gray(1, 0.35);
  Color currentTint_ = Color::white();
};

}  // namespace platform::ui
