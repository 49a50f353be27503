#pragma once
// The collapsible section list: cells stacked in a scroll view, each a 40-point title bar
// (the time and kind of a log record, an arrow) over a content view its delegate supplies.
// A tap on a title opens its cell or closes it again; opening another first closes the
// one opened last. The open, close and move steps are KivrelAccordion's.
#include <memory>
#include <optional>
#include <vector>

#include "Model/locus_log.h"
#include "Toolkit/KivrelAccordion.h"
#include "platform/foundation/construction_key.h"
#include "platform/graphics/color.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class Kivrel;

// The arrow of a title bar. It shows the picture "shoppingSidebarDown.png" whatever colour
// it is given; the colour is kept for those who ask.
class KivrelArrow : public platform::ui::View {
 public:
  explicit KivrelArrow(const platform::Rect& frame);
  const platform::Color& arrowColor() const { return arrowColor_; }
  void drawWithColor(const platform::Color& color);
  void draw(platform::Painter& painter, const platform::Rect& rect) override;

 private:
  platform::Color arrowColor_ = platform::Color::white();
};

// One cell: the title bar and the content view under it.
class KivrelCell : public platform::ui::View {
 public:
  // An empty view; newKivrelCellWithTitle makes the real thing.
  explicit KivrelCell(const platform::Rect& frame);
  // A cell for `title`, at `index`, holding `content` (null: an empty content view).
  static std::shared_ptr<KivrelCell> newKivrelCellWithTitle(const locus_log& title, int index,
                                                            const std::shared_ptr<platform::ui::View>& content);

  const std::shared_ptr<platform::ui::View>& TitleView() const { return TitleView_; }
  const std::shared_ptr<platform::ui::View>& sperabg() const { return sperabg_; }
  const std::shared_ptr<platform::ui::Label>& TitleLabel() const { return TitleLabel_; }
  const std::shared_ptr<platform::ui::Button>& TitleButton() const { return TitleButton_; }
  const std::shared_ptr<KivrelArrow>& TitleArrow() const { return TitleArrow_; }
  const std::shared_ptr<platform::ui::ImageView>& bgImage() const { return bgImage_; }
  const std::shared_ptr<platform::ui::ImageView>& typeImage() const { return typeImage_; }
  const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<platform::ui::View>& ContentView() const { return ContentView_; }
  bool isClicked() const { return isClicked_; }
  void setIsClicked(bool c) { isClicked_ = c; }
  int index() const { return index_; }
  void setIndex(int i) { index_ = i; }

 private:
  // The title bar's parts, laid out as the list expects them.
  void build();

  std::shared_ptr<platform::ui::View> TitleView_, sperabg_, ContentView_;
  std::shared_ptr<platform::ui::Label> TitleLabel_, timeLabel_;
  std::shared_ptr<platform::ui::Button> TitleButton_;
  std::shared_ptr<KivrelArrow> TitleArrow_;
  std::shared_ptr<platform::ui::ImageView> bgImage_, typeImage_;
  bool isClicked_ = false;
  int index_ = 0;
};

// The optional methods answer nothing by default (std::nullopt: the list's default colour).
class KivrelDelegate {
 public:
  virtual ~KivrelDelegate() = default;
  virtual int numberOfCellsForKivrel() = 0;
  virtual locus_log titleForKivrelAtIndex(int index) = 0;
  virtual std::shared_ptr<platform::ui::View> viewForKivrelContentViewAtIndex(int index) = 0;
  virtual std::optional<platform::Color> colorForKivrelTitleViewAtIndex(int index) { return std::nullopt; }
  // Colours the time text and the second text; unanswered, the time text is white and the
  // second text keeps its own colour.
  virtual std::optional<platform::Color> colorForTitleLabelAtIndex(int index) { return std::nullopt; }
  virtual std::optional<platform::Color> colorForTitleArrowAtIndex(int index) { return std::nullopt; }
  virtual void didClickKivrelCellAtIndex(int index, bool isNowOpen) {}
  virtual void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) {}
  virtual void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) {}
  virtual void scrollViewDidScroll(platform::ui::ScrollView& scrollView) {}
  virtual void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) {}
};

class Kivrel : public KivrelAccordion {
 public:
  static constexpr double kTitleHeight = 40;

  // Made by initWithFrame only: the list is its own scroll delegate, which needs it owned.
  Kivrel(platform::ConstructionKey<Kivrel>, const platform::Rect& frame);
  static std::shared_ptr<Kivrel> initWithFrame(const platform::Rect& frame);

  std::shared_ptr<::KivrelDelegate> KivrelDelegate() const { return delegate_.lock(); }
  void setKivrelDelegate(std::weak_ptr<::KivrelDelegate> d) { delegate_ = std::move(d); }

  // Rebuilds every cell from the delegate, all closed. The remembered cell stays.
  void reloadKivrel();
  // The cell at the index (null past the ends).
  std::shared_ptr<KivrelCell> kivrelCellForIndex(int index) const;
  // The content view of the index-th cell.
  std::shared_ptr<platform::ui::View> contentViewForCellAtIndex(int index) const;
  // A title bar's button was tapped (its tag is its cell's index).
  void didSelectKivrelButton(platform::ui::Button& button);

  const std::vector<std::shared_ptr<KivrelCell>>& dataArray() const { return dataArray_; }

  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

 protected:
  int kivrelRowCount() const override { return static_cast<int>(dataArray_.size()); }
  Row kivrelRow(int i) const override;

 private:
  std::weak_ptr<::KivrelDelegate> delegate_;
  std::vector<std::shared_ptr<KivrelCell>> dataArray_;
};
