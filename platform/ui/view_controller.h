#pragma once
// Screens. A view controller makes its view lazily (loadView, then viewDidLoad) and hears
// will/did appear and disappear as it is pushed, popped, presented or dismissed: the covered
// screen will-disappear, the new one will-appear, the covered one did-disappear, the new one
// did-appear; going back, the reverse.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/ui/view.h"

namespace platform::ui {

class BarButtonItem;
class NavigationController;
class NavigationItem;

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

class ViewController : public Object {
 public:
  ViewController();
  ~ViewController() override;

  // The view, made on first use: loadView, then viewDidLoad.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(const std::shared_ptr<View>& v);

  // Makes a plain view of the screen's size; screens override to build their own.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  std::shared_ptr<NavigationItem> navigationItem();
  // What the navigation controller's toolbar shows while this is its top screen.
  const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
  void setHidesBottomBarWhenPushed(bool h) { hidesBottomBarWhenPushed_ = h; }

  // The navigation controller this screen is on (directly or through its parents).
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }

  // Modal screens. A screen presents over the outermost screen it belongs to (its root
  // container); that one can present only one screen at a time: a second request while one
  // is presented is refused, as is a request from a screen that is not on screen.
  // The completion runs once the new screen has appeared.
  void presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                             std::function<void()> completion = {});
  // Called on the presenting screen or on the presented one (or any screen inside it):
  // closes the presented screen and everything presented over it.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const;
  std::shared_ptr<ViewController> presentingViewController() const;

  AppearanceState appearanceState() const { return appearance_; }
  bool isVisible() const { return appearance_ == AppearanceState::Appeared; }

  // Containers set themselves as the parent of the screens they hold.
  void setParentViewController(const std::shared_ptr<ViewController>& parent) { parent_ = parent; }

  // Appearance calls, forwarded to the child that is on screen (containers).
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();

 protected:
  // The child whose appearance follows this screen's (a container's visible child).
  virtual std::shared_ptr<ViewController> childForAppearance() const { return nullptr; }
  // Swaps `from` for `to` with the appearance calls in the platform's order, when this
  // container is on screen.
  void transitionChildren(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                          bool animated, const std::function<void()>& swap);
  // The outermost container of this screen.
  std::shared_ptr<ViewController> rootAncestor();

 private:
  // Makes the view know its screen (View::viewController).
  void linkView();
  std::shared_ptr<View> view_;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
  bool hidesBottomBarWhenPushed_ = false;
  std::weak_ptr<ViewController> parent_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  AppearanceState appearance_ = AppearanceState::Disappeared;
  bool appearanceAnimated_ = false;
  bool loadingView_ = false;
};

}  // namespace platform::ui
