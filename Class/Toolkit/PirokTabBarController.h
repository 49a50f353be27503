#pragma once
// A container screen: a list of child screens, the view of one of them at a time in a
// transition area, and a PirokTabBar along the bottom (starting hidden just below the
// container). It turns the status bar to landscape while a video plays full screen
// ("PlayVideoStart" and "PlayVideoFinished", posted by the player's callers).
#include <memory>
#include <optional>
#include <vector>

#include "Toolkit/PirokTabBar.h"
#include "platform/ui/view_controller.h"

class PirokTabBarController;

class PirokTabBarControllerDelegate {
 public:
  virtual ~PirokTabBarControllerDelegate() = default;
  // May veto showing `child` (false); nothing answered lets it be shown.
  virtual std::optional<bool> tabBarControllerShouldSelectViewController(
      PirokTabBarController& controller, const std::shared_ptr<platform::ui::ViewController>& child) {
    return std::nullopt;
  }
  virtual void tabBarControllerDidSelectViewController(PirokTabBarController& controller,
                                                       const std::shared_ptr<platform::ui::ViewController>& child) {}
};

class PirokTabBarController : public platform::ui::ViewController, public PirokTabBarDelegate {
 public:
  // The children and their tabs, in the same order.
  static std::shared_ptr<PirokTabBarController> initWithViewControllers(
      const std::vector<std::shared_ptr<platform::ui::ViewController>>& viewControllers,
      const std::vector<PirokTabDictionary>& imageArray);
  ~PirokTabBarController() override;

  void loadView() override;
  void viewDidLoad() override;
  // Lets go of the bar and the children (the view was unloaded).
  void viewDidUnload();

  void setSelectedIndex(unsigned index);
  unsigned selectedIndex() const { return selectedIndex_; }
  std::shared_ptr<platform::ui::ViewController> selectedViewController() const;
  void displayViewAtIndex(unsigned index);
  void tabBarDidSelectIndex(PirokTabBar& tabBar, int index) override;
  void removeViewControllerAtIndex(unsigned index);
  void insertViewController(const std::shared_ptr<platform::ui::ViewController>& child,
                            const PirokTabDictionary& imageDic, unsigned index);
  // Moves the bar out of sight below the container (hide) or back up, by its height.
  void hidesTabBar(bool hide, bool animated);
  void setTabBarTransparent(bool transparent);
  bool tabBarTransparent() const { return tabBarTransparent_; }

  bool shouldAutorotate() const { return false; }
  bool shouldAutorotateToInterfaceOrientation(int orientation) const;
  unsigned supportedInterfaceOrientations() const;

  void playVideoStart();
  void playVideoFinished();

  const std::shared_ptr<PirokTabBar>& tabBar() const { return tabBar_; }
  const std::shared_ptr<platform::ui::View>& containerView() const { return containerView_; }
  const std::shared_ptr<platform::ui::View>& transitionView() const { return transitionView_; }
  std::shared_ptr<PirokTabBarControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PirokTabBarControllerDelegate> d) { delegate_ = std::move(d); }
  const std::vector<std::shared_ptr<platform::ui::ViewController>>& viewControllers() const { return viewControllers_; }
  bool tabBarHidden() const { return tabBarHidden_; }
  void setTabBarHidden(bool hidden) { tabBarHidden_ = hidden; }
  int animateDriect() const { return animateDriect_; }
  void setAnimateDriect(int direction) { animateDriect_ = direction; }

  PirokTabBarController() = default;

 private:
  // Child `index`'s view in front inside the transition view.
  void bringChildToFront(unsigned index);

  std::shared_ptr<PirokTabBar> tabBar_;
  std::shared_ptr<platform::ui::View> containerView_;
  std::shared_ptr<platform::ui::View> transitionView_;
  std::weak_ptr<PirokTabBarControllerDelegate> delegate_;
  std::vector<std::shared_ptr<platform::ui::ViewController>> viewControllers_;
  unsigned selectedIndex_ = 0;
  bool tabBarTransparent_ = false;
  bool tabBarHidden_ = false;
  int animateDriect_ = 0;
};

// The container constructed last, whichever screen asks (nothing before the first).
std::shared_ptr<PirokTabBarController> pirokTabBarController(const platform::ui::ViewController& screen);
