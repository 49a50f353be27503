#pragma once
// A bar of titled buttons, one per section, each with a small arrow. Touching a button
// opens an option list under the bar in the host view; choosing an option writes it into
// the button's title and reports it. One option list serves every section. Two looks: the
// navigation bar's title (type 1) and a filter bar's button (any other type).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/construction_key.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/table_view.h"

// The sizes, images and fonts of the bar and its option list.
namespace DropDownLook {
// A section's button fills its share of the bar less a point above and below.
constexpr double kButtonInset = 1;
// The arrow: its size and its distance from the right edge of its section.
constexpr platform::Size kArrowSize{9, 5};
constexpr double kArrowFromRight = 16;
// The filter bar's arrow is a larger picture, square.
constexpr double kFilterArrowSide = 12;
constexpr const char* kTitleArrowImage = "icon_kehu_title_tag";
constexpr const char* kFilterArrowImage = "down_dark.png";
// A light grey line between two sections, half the bar high.
constexpr platform::Color kSectionLine = platform::Color::gray(0.85);
constexpr double kSectionLineWidth = 1;
// Type 1 titles: the navigation title's font, in white.
constexpr const char* kTitleFont = "Verdana-Bold";
constexpr double kTitleFontSize = 20;
constexpr platform::Color kTitleColor = platform::Color::white();
constexpr const char* kNoTitle = "--";
// Filter bar titles.
constexpr const char* kFilterTitle = "客户状态";
constexpr double kFilterFontSize = 14;
constexpr platform::Color kFilterColor = platform::Color::black();
// The option list: each row, its font, the height it grows to while opening, where the
// title list stands in its host, and how long opening and closing take.
constexpr double kRowHeight = 40;
constexpr double kRowFontSize = 20;
constexpr double kFirstHeight = 100;
constexpr double kOpeningHeight = 240;
constexpr double kTitleListTop = 60;
constexpr double kFaded = 0.2;
// A soft shadow sets the open list off from the white rows it lies over.
constexpr platform::Color kListShadow = platform::Color::black();
constexpr double kListShadowOpacity = 0.3;
constexpr double kListShadowRadius = 4;
constexpr platform::Size kListShadowOffset{0, 2};
constexpr double kDuration = 0.3;
}  // namespace DropDownLook

// Answers the bar's questions; held weakly by the bar.
class DropDownChooseDataSource {
 public:
  virtual ~DropDownChooseDataSource() = default;
  // Nothing (not answered) or 0: the bar is not made.
  virtual std::optional<int> numberOfSections() { return std::nullopt; }
  // Nothing: the data source gives no titles, and a type 1 button reads "--".
  virtual std::optional<std::string> titleInSection(int section, int index) { return std::nullopt; }
  // The option a section starts on.
  virtual int defaultShowSection(int section) { return 0; }
};

// Told each choice; held weakly by the bar.
class DropDownChooseDelegate {
 public:
  virtual ~DropDownChooseDelegate() = default;
  // The section, the option's row and the bar's type. False: not handled, and the choice
  // changes nothing.
  virtual bool chooseAtSection(int section, int index, int type) { return false; }
};

class DropDownListView : public platform::ui::View,
                         public platform::ui::TableViewDataSource,
                         public platform::ui::TableViewDelegate {
 public:
  static constexpr int kButtonTag = 1000;
  static constexpr int kArrowTag = 3000;
  static constexpr int kNavigationTitleType = 1;

  // The bar, or nothing when the data source gives it no sections.
  static std::shared_ptr<DropDownListView> initWithFrame(const platform::Rect& frame,
                                                         std::weak_ptr<DropDownChooseDataSource> dataSource,
                                                         std::weak_ptr<DropDownChooseDelegate> delegate,
                                                         std::vector<std::string> array, int type);
  DropDownListView(platform::ConstructionKey<DropDownListView>, const platform::Rect& frame);
  // The lists it opened leave their host with it.
  ~DropDownListView() override;

  void setTitle(const std::string& title, int section);
  // The title a section's button shows.
  std::string sectionTitle(int section);
  bool isShow() const { return currentExtendSection_ != -1; }
  // Closes the open list, if any.
  void hideExtendedChooseView();
  // A touch on a section's button: opens its list, or closes it when it is the open one.
  void sectionBtnTouch(int section);

  // The host of the open list (not kept alive by the bar).
  std::shared_ptr<platform::ui::View> mSuperView() const { return mSuperView_.lock(); }
  void setMSuperView(const std::shared_ptr<platform::ui::View>& host) { mSuperView_ = host; }

  const std::vector<std::string>& itemList() const { return itemList_; }
  int controlType() const { return controlType_; }
  int currentExtendSection() const { return currentExtendSection_; }
  int sectionCount() const { return sectionCount_; }
  std::shared_ptr<platform::ui::Button> sectionButton(int section);
  std::shared_ptr<platform::ui::ImageView> sectionArrow(int section);
  // Made on the first opening.
  const std::shared_ptr<platform::ui::View>& mTableBaseView() const { return mTableBaseView_; }
  const std::shared_ptr<platform::ui::TableView>& mTableView() const { return mTableView_; }

  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;

 private:
  void build();
  void showChooseListViewInSection(int section);
  void turnArrow(int section, bool open);
  // The bar's frame in the host's coordinates.
  platform::Rect frameInHost(const platform::ui::View& host) const;

  std::weak_ptr<DropDownChooseDataSource> dropDownDataSource_;
  std::weak_ptr<DropDownChooseDelegate> dropDownDelegate_;
  std::vector<std::string> itemList_;
  int controlType_ = 0;
  int sectionCount_ = 0;
  int currentExtendSection_ = -1;
  std::weak_ptr<platform::ui::View> mSuperView_;
  std::shared_ptr<platform::ui::View> mTableBaseView_;
  std::shared_ptr<platform::ui::TableView> mTableView_;
};
