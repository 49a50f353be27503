#pragma once
// The rating scale: five order states side by side on a bar with round ends, and a slider
// that marks the chosen one. A tap on a state or a drag of the slider (snapping to the
// nearest state on release) chooses; the chosen state's text takes the selected colour and
// the delegate hears its position. The chosen state lives in the labels' colours and the
// slider's place; there is no stored index.
// JXArrow: a small filled triangle, pointing up or down, offered beside it.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/main_loop.h"
#include "platform/graphics/color.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class JXRatingViewDelegate {
 public:
  virtual ~JXRatingViewDelegate() = default;
  // The position of the chosen label, 0 for the leftmost.
  virtual void selectedRating(unsigned position) {}
};

class JXRatingView : public platform::ui::View, public platform::ui::GestureRecognizerDelegate {
 public:
  // The defaults; nothing is built until drawRatingControlWithX.
  JXRatingView();

  // Sizes the view at (x, y) and builds it, once, after the properties are set.
  void drawRatingControlWithX(double x, double y);
  void createContainerView();
  void createSliderView();
  void drawRatingView();

  // Moves the slider to state k (animated); the chosen colour follows 0.5 s later. The
  // delegate is not told.
  void setIndex(int k);
  void handleTap(platform::ui::GestureRecognizer& recognizer);
  void handlePan(platform::ui::PanGestureRecognizer& recognizer);
  // Snaps the slider to the nearest state after a drag (a tie goes right).
  void calculateAppropriateSelectorXposition(platform::ui::View& slider);
  void changeTextColor(platform::ui::Label& label);

  unsigned maximumRating() const { return maximumRating_; }
  void setMaximumRating(unsigned v) { maximumRating_ = v; }
  unsigned minimumRating() const { return minimumRating_; }
  void setMinimumRating(unsigned v) { minimumRating_ = v; }
  unsigned spaceBetweenEachNo() const { return spaceBetweenEachNo_; }
  void setSpaceBetweenEachNo(unsigned v) { spaceBetweenEachNo_ = v; }
  unsigned difference() const { return difference_; }
  void setDifference(unsigned v) { difference_ = v; }
  unsigned widthOfEachNo() const { return widthOfEachNo_; }
  void setWidthOfEachNo(unsigned v) { widthOfEachNo_ = v; }
  unsigned heightOfEachNo() const { return heightOfEachNo_; }
  void setHeightOfEachNo(unsigned v) { heightOfEachNo_ = v; }
  unsigned sliderHeight() const { return sliderHeight_; }
  void setSliderHeight(unsigned v) { sliderHeight_ = v; }
  unsigned totalNumberOfRatingViews() const { return totalNumberOfRatingViews_; }
  std::shared_ptr<JXRatingViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<JXRatingViewDelegate> d) { delegate_ = std::move(d); }
  const platform::Color& scaleBgColor() const { return scaleBgColor_; }
  void setScaleBgColor(const platform::Color& c) { scaleBgColor_ = c; }
  const platform::Color& arrowColor() const { return arrowColor_; }
  void setArrowColor(const platform::Color& c) { arrowColor_ = c; }
  const platform::Color& disableStateTextColor() const { return disableStateTextColor_; }
  void setDisableStateTextColor(const platform::Color& c) { disableStateTextColor_ = c; }
  const platform::Color& selectedStateTextColor() const { return selectedStateTextColor_; }
  void setSelectedStateTextColor(const platform::Color& c) { selectedStateTextColor_ = c; }
  const platform::Color& sliderBorderColor() const { return sliderBorderColor_; }
  void setSliderBorderColor(const platform::Color& c) { sliderBorderColor_ = c; }

  const std::vector<std::shared_ptr<platform::ui::Label>>& itemsAry() const { return itemsAry_; }
  const std::vector<std::string>& itemsXPositionAry() const { return itemsXPositionAry_; }
  const std::shared_ptr<platform::ui::View>& containerView() const { return containerView_; }
  const std::shared_ptr<platform::ui::View>& sliderView() const { return sliderView_; }
  const std::shared_ptr<platform::ui::ImageView>& rating() const { return rating_; }

  static constexpr std::array<const char*, 5> statsArray{"无效订单", "已提交", "已付款", "已发货", "已收货"};

 private:
  // The label under the slider (its x, written "%f", among the labels' positions) and its
  // place; -1 when the slider rests between labels.
  int positionUnderSlider() const;
  void disableChosenLabels();
  // The slider to `x` in the 0.5 s "MoveView" animation; the label under it takes the
  // selected colour when the animation is over.
  void moveSliderThenColour(double x);
  void moveSliderTo(double x);

  unsigned maximumRating_ = 4;
  unsigned minimumRating_ = 0;
  unsigned spaceBetweenEachNo_ = 0;
  unsigned widthOfEachNo_ = 62;
  unsigned heightOfEachNo_ = 30;
  unsigned sliderHeight_ = 12;
  unsigned totalNumberOfRatingViews_ = 0;
  unsigned difference_ = 1;
  std::vector<std::shared_ptr<platform::ui::Label>> itemsAry_;
  std::vector<std::string> itemsXPositionAry_;
  std::shared_ptr<platform::ui::View> containerView_;
  std::shared_ptr<platform::ui::View> sliderView_;
  platform::Color scaleBgColor_;
  platform::Color arrowColor_;
  platform::Color disableStateTextColor_;
  platform::Color selectedStateTextColor_;
  platform::Color sliderBorderColor_;
  std::weak_ptr<JXRatingViewDelegate> delegate_;
  std::shared_ptr<platform::ui::ImageView> rating_;
  platform::Timer colouring_;
};

class JXArrow : public platform::ui::View {
 public:
  JXArrow(const platform::Rect& frame, const platform::Color& arrowColor, const platform::Color& strokeColor,
          bool isUpArrow);
  // The triangle's corners in the view's bounds, in drawing order.
  std::vector<platform::Point> corners() const;
  void draw(platform::Painter& painter, const platform::Rect& rect) override;

  const platform::Color& arrowCr() const { return arrowCr_; }
  const platform::Color& strokeCr() const { return strokeCr_; }
  bool arrow() const { return arrow_; }

 private:
  platform::Color arrowCr_;
  platform::Color strokeCr_;
  bool arrow_;
};
