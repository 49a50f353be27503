#pragma once
// The navigation stack: a bar at the top (background image, the top screen's title or
// title view, left and right items, a back button, a prompt line above them) over the top
// screen's view, and a toolbar at the bottom with the top screen's toolbar items, hidden
// unless asked for.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/ui/control.h"
#include "platform/ui/target_action.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

class Label;
class NavigationBar;
class Toolbar;

enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
// Spaces between the items of a toolbar.
enum class BarButtonSystemItem { FlexibleSpace, FixedSpace };
enum class BarMetrics { Default = 0, LandscapePhone = 1 };

class BarButtonItem : public Object {
 public:
  using Action = std::function<void(BarButtonItem&)>;
  // An item showing a view of the screen's own (a button, usually).
  explicit BarButtonItem(std::shared_ptr<View> customView);
  // A text item; the action runs on touch up inside while `target` lives.
  BarButtonItem(std::string title, BarButtonItemStyle style, std::weak_ptr<const void> target, Action action);
  // A space: a flexible one shares the free width of a toolbar, a fixed one is `width` wide.
  explicit BarButtonItem(BarButtonSystemItem space, double width = 0);

  bool isSpace() const { return space_.has_value(); }
  bool isFlexibleSpace() const { return space_ == BarButtonSystemItem::FlexibleSpace; }
  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }

  const std::shared_ptr<View>& customView() const { return customView_; }
  const std::string& title() const { return title_; }
  BarButtonItemStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  // Aims the item at another action (text items), in place of the one it was made with.
  void setAction(std::weak_ptr<const void> target, Action action);
  // Sends the item's action (text items).
  void trigger();
  bool hasAction() const { return action_.count() > 0; }
  // The view the bar shows for this item.
  std::shared_ptr<View> barView(const Color& tint);

 private:
  std::shared_ptr<View> customView_;
  std::shared_ptr<View> made_;
  std::string title_;
  BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
  TargetActionList<BarButtonItem> action_;
  bool enabled_ = true;
  std::optional<BarButtonSystemItem> space_;
  double width_ = 0;
};

class NavigationItem : public Object {
 public:
  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(const std::shared_ptr<View>& v);
  const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
  void setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated = false);
  const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
  void setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated = false);
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool h, bool animated = false);
  // A line of text above the title; the bar grows by kPromptHeight while there is one.
  const std::string& prompt() const { return prompt_; }
  void setPrompt(const std::string& p);

 private:
  friend class NavigationBar;
  void changed();
  std::string title_;
  std::string prompt_;
  std::shared_ptr<View> titleView_;
  std::shared_ptr<BarButtonItem> left_, right_;
  bool hidesBackButton_ = false;
  std::weak_ptr<NavigationBar> bar_;
};

class NavigationBar : public View {
 public:
  NavigationBar();
  static constexpr double kHeight = 44;
  // The extra height of a bar whose item has a prompt.
  static constexpr double kPromptHeight = 30;
  // Side margin of the left and right items.
  static constexpr double kItemMargin = 8;

  void setBackgroundImage(const Image& image, BarMetrics metrics = BarMetrics::Default);
  Image backgroundImage(BarMetrics metrics = BarMetrics::Default) const;
  const Color& barTintColor() const { return barTint_; }
  void setBarTintColor(const Color& c);
  // Colour of text items and the back button.
  const Color& tintColor() const { return tint_; }
  void setTintColor(const Color& c);

  // What the bar shows: the top item, and a back button to `backTitle` when there is a
  // screen below and the item has no left item of its own.
  void showItem(const std::shared_ptr<NavigationItem>& item, bool hasBack, const std::string& backTitle,
                std::function<void()> backAction);
  std::shared_ptr<NavigationItem> topItem() const { return item_; }
  // The back button the bar made, if it shows one.
  std::shared_ptr<View> backButtonView() const { return back_; }
  // The prompt line, while the top item has a prompt.
  std::shared_ptr<Label> promptLabel() const { return prompt_; }
  // kHeight, plus kPromptHeight while the top item has a prompt.
  double barHeight() const;

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  friend class NavigationItem;
  friend class NavigationController;
  void rebuild();
  Image background_;
  Color barTint_;
  Color tint_ = Color::white();
  std::shared_ptr<NavigationItem> item_;
  bool hasBack_ = false;
  std::string backTitle_;
  std::function<void()> backAction_;
  std::shared_ptr<View> left_, title_, right_, back_;
  std::shared_ptr<Label> prompt_;
  std::function<void()> heightChanged_;  // the controller lays its screen out again
};

class NavigationController : public ViewController {
 public:
  explicit NavigationController(const std::shared_ptr<ViewController>& root = nullptr);

  void pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                   bool animated);
  void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& vcs, bool animated);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const;
  // The top screen, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;

  std::shared_ptr<NavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  // The bottom bar, showing the top screen's toolbar items; hidden until shown. While it
  // shows, the screen's view ends above it.
  std::shared_ptr<Toolbar> toolbar();
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden, bool animated = false);

  void loadView() override;
  // The frame a screen's view gets: below the bar (or the whole screen with the bar
  // hidden), above the toolbar while it shows.
  Rect contentFrame();

 protected:
  std::shared_ptr<ViewController> childForAppearance() const override { return topViewController(); }

 private:
  friend class NavigationBar;
  friend class ViewController;
  void install(const std::shared_ptr<ViewController>& vc);
  void updateBar();
  void updateToolbar();
  void layoutContent();
  void replaceStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated);

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<View> shown_;  // the view of the screen on show
  bool barHidden_ = false;
  std::shared_ptr<Toolbar> toolbar_;
  bool toolbarHidden_ = true;
};

}  // namespace platform::ui
