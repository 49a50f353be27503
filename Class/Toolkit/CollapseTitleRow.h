#pragma once
// The parts of a collapsible section's title row as both section lists lay them out: the
// title bar with its label, second label and time, its two buttons (the title, and a
// second one over part of it), the arrow, a picture, two images, a separator, and the
// content area under the title; with the row's section and whether it is open. Each list's
// row makes and places the parts it uses; the others stay empty and hidden from taps.
#include <memory>

#include "Toolkit/Kivrel.h"
#include "Toolkit/PhotoView.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class CollapseTitleRow : public platform::ui::View {
 public:
  const std::shared_ptr<platform::ui::View>& TitleView() const { return TitleView_; }
  const std::shared_ptr<platform::ui::View>& sperabg() const { return sperabg_; }
  const std::shared_ptr<platform::ui::Label>& TitleLabel() const { return TitleLabel_; }
  const std::shared_ptr<platform::ui::Button>& TitleButton() const { return TitleButton_; }
  const std::shared_ptr<platform::ui::Button>& productBtu() const { return productBtu_; }
  const std::shared_ptr<KivrelArrow>& TitleArrow() const { return TitleArrow_; }
  const std::shared_ptr<PhotoView>& photoView() const { return photoView_; }
  const std::shared_ptr<platform::ui::ImageView>& speraImage() const { return speraImage_; }
  const std::shared_ptr<platform::ui::ImageView>& typeImage() const { return typeImage_; }
  const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<platform::ui::Label>& productLabel() const { return productLabel_; }
  const std::shared_ptr<platform::ui::View>& ContentView() const { return ContentView_; }
  bool isClicked() const { return isClicked_; }
  void setIsClicked(bool c) { isClicked_ = c; }
  int index() const { return index_; }
  void setIndex(int i) { index_ = i; }

 protected:
  explicit CollapseTitleRow(const platform::Rect& frame) : View(frame) {}

  std::shared_ptr<platform::ui::View> TitleView_, sperabg_, ContentView_;
  std::shared_ptr<platform::ui::Label> TitleLabel_, timeLabel_, productLabel_;
  std::shared_ptr<platform::ui::Button> TitleButton_, productBtu_;
  std::shared_ptr<KivrelArrow> TitleArrow_;
  std::shared_ptr<PhotoView> photoView_;
  std::shared_ptr<platform::ui::ImageView> speraImage_, typeImage_;
  bool isClicked_ = false;
  int index_ = 0;
};
