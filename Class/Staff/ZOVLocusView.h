#pragma once
// A person's trace as a collapsible list, one section per day: the day's date and city as
// the title, its entries (time and text, or the time of a visit, with an icon for the
// entry's kind) inside, and under them a button asking for the day on a map. Loads the
// signed-in person's first five days once, when made; the embedding screen decides what
// the map button, an entry and the empty list's button lead to.
#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "Home/ZOVChatMessageManager.h"
#include "Model/CLMessage.h"
#include "Staff/CollapseProductClick.h"
#include "Toolkit/CollapseProductClickDelegate.h"
#include "Toolkit/Palette.h"
#include "Toolkit/PopupListComponent.h"
#include "platform/foundation/construction_key.h"
#include "platform/graphics/color.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// Sizes and colours of the day list's content, with why.
struct LocusViewLook {
  // The accordion sits 5 points in from the left, 310 wide: the rows' rounded frames show.
  static constexpr double kAccordionX = 5;
  static constexpr double kAccordionWidth = 310;
  static constexpr platform::Color kTitleColor = Palette::kText;
  static constexpr platform::Color kArrowColor = platform::Color::gray(0, 0.25);
  // An entry row: 33 points each from 12 points down, the touch area one point shorter so
  // the line under it stays drawn.
  static constexpr double kContentWidth = 320;
  static constexpr double kFirstRowY = 12;
  static constexpr double kRowPitch = 33;
  static constexpr double kRowTouchHeight = 32;
  static constexpr double kTextX = 42;
  static constexpr double kTextWidth = 290;
  static constexpr double kIconX = 17;
  static constexpr double kIconInset = 5;  // the icon's top below the row's
  static constexpr double kIconSize = 19;
  static constexpr double kLineX = 17;
  static constexpr const char* kRowHighlight = "locusBtu_over";
  static constexpr const char* kRowLine = "locusView_line";
  // The map button under the entries, inset 17 points on both sides of the screen.
  static constexpr double kMapButtonX = 17;
  static constexpr double kMapButtonHeight = 29;
  static constexpr const char* kMapButtonImage = "submitbg";
  static constexpr const char* kMapButtonImageOver = "submitbg_over";
  // The content view's height beyond its rows.
  static constexpr double kContentExtra = 32;
  // The empty list: a line of text, and under it a touch area as wide as most of the screen.
  static constexpr platform::Rect kEmptyLabel{0, 50, 320, 20};
  static constexpr platform::Rect kEmptyButton{30, 75, 260, 28};
  // Tags: an entry's button 9999 + its index; the map button and the content view the
  // section + 9 (zero stays the tag of everything else).
  static constexpr int kEntryTagBase = 9999;
  static constexpr int kSectionTagBase = 9;
  static constexpr const char* kTimePattern = "hh:mm";
};

// The screen that embeds the day list.
class ZOVProductLogViewDelegate {
 public:
  virtual ~ZOVProductLogViewDelegate() = default;
  // The empty list's button.
  virtual void addshort() {}
  virtual void showMap(const std::shared_ptr<Alllocus_log>& day) {}
  // An entry of a day, by its index in the day's entries.
  virtual void showResources(const std::shared_ptr<Alllocus_log>& day, int resourcesIndex) {}
};

class ZOVLocusView : public platform::ui::View,
                     public CollapseProductClickDelegate,
                     public ChatMessageManagerDelegate,
                     public PopupListComponentDelegate {
 public:
  static constexpr const char* kEmptyText = "暂时没有轨迹";
  static constexpr const char* kMapButtonTitle = "点击切换在地图模式";
  static constexpr const char* kVisitFormat = "光顾过";  // after the visit's time
  static constexpr int kVisitLogType = 1;

  ZOVLocusView(platform::ConstructionKey<ZOVLocusView>, const platform::Rect& frame);
  ~ZOVLocusView() override;
  // The view with its accordion (log type as the cell type), loading at once.
  static std::shared_ptr<ZOVLocusView> initWithFrame(const platform::Rect& frame, int type,
                                                     std::weak_ptr<ZOVProductLogViewDelegate> delegate);

  // Loads the first page of days.
  void show();
  void refreshWaiter();
  // The days the client found: shown with the first one open.
  void finishGetMessage(const std::vector<std::shared_ptr<CLMessage>>& list) override;

  // The map button (tag: section + 9) and an entry's button (tag: 9999 + index, in the
  // content view tagged section + 9).
  void showMap(platform::ui::Button& button);
  void showResources(platform::ui::Button& button);

  // The popup list that an embedding screen may lay over the view.
  const std::shared_ptr<PopupListComponent>& activePopup() const { return activePopup_; }
  void setActivePopup(std::shared_ptr<PopupListComponent> popup) { activePopup_ = std::move(popup); }
  void setSectionToOpen(int section) { sectionToOpen_ = section; }
  void popupListcomponentChoseItemWithId(PopupListComponent& component, std::int32_t itemId) override;
  void popupListcompoentDidCancel(PopupListComponent& component) override;
  // Rebuilds the accordion, scrolls to the section to open and opens it.
  void initKivrel();

  // ---- As the accordion's delegate
  int numberOfCellsForKivrel() override { return static_cast<int>(messArray_.size()); }
  std::any titleForKivrelAtIndex(int index) override;
  std::shared_ptr<platform::ui::View> viewForKivrelContentViewAtIndex(int index) override;
  std::optional<platform::Color> colorForTitleLabelAtIndex(int) override { return LocusViewLook::kTitleColor; }
  std::optional<platform::Color> colorForTitleArrowAtIndex(int) override { return LocusViewLook::kArrowColor; }

  const std::shared_ptr<CollapseProductClick>& myKivrel() const { return myKivrel_; }
  const std::vector<std::shared_ptr<Alllocus_log>>& messArray() const { return messArray_; }
  int logType() const { return logType_; }
  const std::shared_ptr<ZOVChatMessageManager>& manager() const { return _manager; }
  const std::shared_ptr<platform::ui::Label>& emptyLabel() const { return emptyLabel_; }
  const std::shared_ptr<platform::ui::Button>& emptyButton() const { return emptyButton_; }

 private:
  std::shared_ptr<Alllocus_log> dayAt(int section) const;
  std::string entryText(const CLMessage& entry) const;

  std::shared_ptr<CollapseProductClick> myKivrel_;
  std::shared_ptr<ZOVChatMessageManager> _manager;
  std::vector<std::shared_ptr<Alllocus_log>> messArray_;
  int logType_ = 0;
  std::weak_ptr<ZOVProductLogViewDelegate> delegate_;
  std::shared_ptr<PopupListComponent> activePopup_;
  int sectionToOpen_ = 0;
  std::shared_ptr<platform::ui::Label> emptyLabel_;
  std::shared_ptr<platform::ui::Button> emptyButton_;
};
