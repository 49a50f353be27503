#pragma once
// Four small views of the toolkit, ready for screens that want them:
// - MultiTextView: one line made of runs separated by "|", each in its own font and
//   colour, aligned left, centred or right as a whole;
// - LeftCell: a side menu's table cell, a 17-point icon with the labels right of it,
//   200 points wide;
// - ClickImage: a dimmed full-screen overlay that shows a picture enlarged from where it
//   was tapped, pinch-zoomed, and flown back when tapped;
// - TapTabBarItemView: one 80 x 44 item of a custom tab bar that announces its selection
//   with the notification "changetabbarview".
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/construction_key.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

class MultiTextView : public platform::ui::View {
 public:
  // Settings of one run: "Font" (a platform::Font) and "Color" (a platform::Color).
  using Setting = std::map<std::string, std::any>;

  static constexpr int kAlignLeft = 32;
  static constexpr int kAlignCenter = 33;
  static constexpr int kAlignRight = 34;

  explicit MultiTextView(const platform::Rect& frame);

  // Stores both and lays out again, only when `text` is a std::string and `setting` a
  // std::vector<std::any> (one Setting per run, by index); otherwise nothing changes.
  void setShowText(const std::any& text, const std::any& setting);
  // (0, 0) for an empty text, else the text's one-line size in the font.
  static platform::Size getStringSizeByFont(const platform::Font& font, const std::string& text);

  const std::string& showText() const { return showText_; }
  void setShowText(const std::string& t);
  const std::vector<std::any>& setArray() const { return setArray_; }
  void setSetArray(const std::vector<std::any>& a);
  int alignmentType() const { return alignmentType_; }
  void setAlignmentType(int t);

  void layoutSubviews() override;

 private:
  std::string showText_;
  std::vector<std::any> setArray_;
  int alignmentType_ = kAlignLeft;
};

class LeftCell : public platform::ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  static constexpr double kWidth = 200;
  void layoutSubviews() override;
};

class ClickImage : public platform::ui::View,
                   public platform::ui::GestureRecognizerDelegate,
                   public platform::ui::ScrollViewDelegate {
 public:
  // Made by initWithFrame only: the overlay's recognisers need it owned.
  ClickImage(platform::ConstructionKey<ClickImage>, const platform::Rect& frame);
  static std::shared_ptr<ClickImage> initWithFrame(const platform::Rect& frame);

  // Shows `image` growing from `source`'s place (or, with a screen to click to, fading
  // into that screen, which is then presented).
  void showImage(platform::ui::View& source, const platform::Image& image);
  // The tap: the picture flies back and the overlay goes.
  void closeEvent(platform::ui::GestureRecognizer& recognizer);
  // The pinch: scales the picture and fits the zoom area to it.
  void scale(platform::ui::PinchGestureRecognizer& recognizer);
  void tapIt();
  void hideImage() {}
  bool gestureRecognizerShouldRecognizeSimultaneouslyWith(platform::ui::GestureRecognizer& g,
                                                          platform::ui::GestureRecognizer& other) override;

  void setClickToViewController(const std::shared_ptr<platform::ui::ViewController>& vc) { clickViewController_ = vc; }
  const std::shared_ptr<platform::ui::ScrollView>& myScrollView() const { return myScrollView_; }
  const std::shared_ptr<platform::ui::ImageView>& imageView() const { return imageView_; }
  bool canClick() const { return canClick_; }
  void canClickIt(bool c) { canClick_ = c; }
  double duration() const { return duration_; }
  void setDuration(double d) { duration_ = d; }
  const platform::Rect& defaultRect() const { return defaultRect_; }
  double lastScale() const { return lastScale_; }
  const platform::Image& fakeImage() const { return fakeImage_; }

 private:
  // A rectangle of the window in the zoom area's coordinates.
  platform::Rect inZoomArea(const platform::Rect& inWindow) const;

  platform::Rect defaultRect_;
  platform::Image fakeImage_;
  std::shared_ptr<platform::ui::ViewController> clickViewController_;
  std::shared_ptr<platform::ui::View> snapView_;
  double lastScale_ = 1;
  std::shared_ptr<platform::ui::ScrollView> myScrollView_;
  std::shared_ptr<platform::ui::ImageView> imageView_;
  std::shared_ptr<platform::ui::PinchGestureRecognizer> pinch_;
  bool canClick_ = false;
  double duration_ = 0.3;
};

class TapTabBarItemView : public platform::ui::View {
 public:
  static constexpr int kIconTag = 10086;
  static constexpr int kHighlightTag = 10087;
  static constexpr platform::Size kSize{80, 44};
  static constexpr const char* kNotification = "changetabbarview";

  using View::View;
  TapTabBarItemView() = default;

  // Tags the item, places it `tag` items from the left and builds its parts.
  void setTitle(const std::string& title, const std::string& imageName, const std::string& highlightedImageName,
                int tag);
  // Announces the item ("changetabbarview" with the tag as its object) and highlights it.
  void handleTapFrom(platform::ui::GestureRecognizer* recognizer = nullptr);

  const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return buttons_; }

 private:
  std::vector<std::shared_ptr<platform::ui::Button>> buttons_;
};
