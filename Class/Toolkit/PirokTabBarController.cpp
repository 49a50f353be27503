/*
 * Holds a set of child screens, shows one at a time in a transition view, and keeps a
 * PirokTabBar's selection in step as the bar's delegate. Taps arrive through tabBarDidSelectIndex
 * and go through displayViewAtIndex, which asks the optional delegate and brings the child
 * forward. Removal and insertion keep selectedIndex_ naming the same child. The last controller
 * made is kept in a shared reference that screens read, and video notifications turn the status
 * bar on system 7 and later.
 */
#include "Toolkit/PirokTabBarController.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/resettable.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;

namespace PirokTabBarControllerLook {
constexpr double kBarHeight = 49;
constexpr double kStatusBar = 20;        // left out of the container before system 7
constexpr double kTransitionShorter7 = 29;  // the transition view's shortfall on system 7 and later
constexpr double kSlideSeconds = 0.3;
}  // namespace PirokTabBarControllerLook

using namespace PirokTabBarControllerLook;

namespace {
// The reference every screen reaches the last container through; it keeps that container
// alive until another one is made.
std::shared_ptr<PirokTabBarController> g_last;
// Registers, once at static initialization, a reset that drops the kept container.
const bool g_lastResets = [] {
  Resettable::add([] { g_last.reset(); });
  return true;
}();

constexpr const char* kPlayVideoStart = "PlayVideoStart";
constexpr const char* kPlayVideoFinished = "PlayVideoFinished";

bool systemSevenOrLater() { return Device::current().systemVersionNumber() >= 7; }
}  // namespace

// The screen passed in is ignored. Every caller gets the last container made, or null before any
// is made or after a reset.
std::shared_ptr<PirokTabBarController> pirokTabBarController(const ViewController&) { return g_last; }

std::shared_ptr<PirokTabBarController> PirokTabBarController::initWithViewControllers(
    const std::vector<std::shared_ptr<ViewController>>& viewControllers, const std::vector<PirokTabDictionary>& imageArray) {
  (void)g_lastResets;
  auto c = std::make_shared<PirokTabBarController>();
  c->viewControllers_ = viewControllers;
  const Size screen = Device::current().screenSize();
  const bool seven = systemSevenOrLater();
  // On a 320 by 480 screen, the container is 480 high on system 7 and later, else 460. The
  // transition view is then 451 or 411 high.
  c->containerView_ = std::make_shared<View>(Rect{0, 0, screen.width, seven ? screen.height : screen.height - kStatusBar});
  const Rect container = c->containerView_->frame();
  c->transitionView_ = std::make_shared<View>(
      Rect{0, 0, screen.width, container.height() - (seven ? kTransitionShorter7 : kBarHeight)});
  // The bar starts at its hidden place, just below the container's bottom edge.
  c->tabBar_ = PirokTabBar::initWithFrame({0, container.y() + container.height(), screen.width, kBarHeight}, imageArray);
  c->tabBar_->setDelegate(c->weakAs<PirokTabBarDelegate>());
  g_last = c;
  c->animateDriect_ = 0;
  std::weak_ptr<PirokTabBarController> weak = c;
  auto& center = NotificationCenter::defaultCenter();
  // The observers hold the controller weakly, so a late notification does nothing, and the
  // destructor removes them.
  center.addObserver(weak, kPlayVideoStart, [weak](const Notification&) {
    if (auto self = weak.lock()) self->playVideoStart();
  });
  center.addObserver(weak, kPlayVideoFinished, [weak](const Notification&) {
    if (auto self = weak.lock()) self->playVideoFinished();
  });
  return c;
}

PirokTabBarController::~PirokTabBarController() {
  if (tabBar_) tabBar_->setDelegate({});
  NotificationCenter::defaultCenter().removeObserver(this);
}

void PirokTabBarController::loadView() {
  containerView_->addSubview(transitionView_);
  // The bar is added after the transition view, so it lies over the children.
  if (tabBar_) containerView_->addSubview(tabBar_);
  setView(containerView_);
}

void PirokTabBarController::viewDidLoad() { setSelectedIndex(0); }

void PirokTabBarController::viewDidUnload() {
  if (tabBar_) {
    tabBar_->setDelegate({});
    tabBar_->removeFromSuperview();
  }
  tabBar_.reset();
  viewControllers_.clear();
}

std::shared_ptr<ViewController> PirokTabBarController::selectedViewController() const {
  return selectedIndex_ < viewControllers_.size() ? viewControllers_[selectedIndex_] : nullptr;
}

void PirokTabBarController::setSelectedIndex(unsigned index) {
  displayViewAtIndex(index);
  // The bar marks the tab even when the delegate kept the shown child.
  if (tabBar_) tabBar_->selectTabAtIndex(static_cast<int>(index));
}

void PirokTabBarController::bringChildToFront(unsigned index) {
  auto child = viewControllers_[index];
  child->setParentViewController(std::static_pointer_cast<ViewController>(shared_from_this()));
  auto v = child->view();
  // The frame is set on each display, so a change made by setTabBarTransparent takes effect the
  // next time a child is brought forward.
  v->setFrame(transitionView_->frame());
  // Children shown earlier stay in the transition view beneath. A child already there is brought
  // to the front instead of being added twice.
  if (v->superview() == transitionView_) transitionView_->bringSubviewToFront(v);
  else transitionView_->addSubview(v);
}

void PirokTabBarController::displayViewAtIndex(unsigned index) {
  if (index >= viewControllers_.size()) return;
  auto child = viewControllers_[index];
  auto d = delegate_.lock();
  if (d && d->tabBarControllerShouldSelectViewController(*this, child) == false) return;
  // The current index is shown again only while the transition view is empty, which lets the first
  // setSelectedIndex from viewDidLoad display its child.
  if (index == selectedIndex_ && !transitionView_->subviews().empty()) return;
  selectedIndex_ = index;
  bringChildToFront(index);
  if (d) d->tabBarControllerDidSelectViewController(*this, child);
}

void PirokTabBarController::tabBarDidSelectIndex(PirokTabBar&, int index) {
  if (index < 0) return;
  if (static_cast<unsigned>(index) != selectedIndex_) return displayViewAtIndex(static_cast<unsigned>(index));
  // The tab already shown, tapped again: a navigation stack goes back to its root.
  if (static_cast<std::size_t>(index) >= viewControllers_.size()) return;
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(viewControllers_[index]))
    nav->popToRootViewControllerAnimated(true);
}

void PirokTabBarController::removeViewControllerAtIndex(unsigned index) {
  if (index >= viewControllers_.size()) return;
  auto child = viewControllers_[index];
  // A child whose view was never loaded is not made to load one just so it can be removed.
  if (child->isViewLoaded()) child->view()->removeFromSuperview();
  viewControllers_.erase(viewControllers_.begin() + index);
  if (tabBar_) tabBar_->removeTabAtIndex(static_cast<int>(index));
  // The selection stays with the child it named: an earlier child's removal moves the
  // index down; when the selected child itself goes, the child now at its place (or the
  // new last one) is shown and marked.
  if (index < selectedIndex_) {
    --selectedIndex_;
  } else if (index == selectedIndex_ && !viewControllers_.empty()) {
    // With children A, B and C and C selected, removing C leaves two, so the index drops to 1 and
    // B is shown and marked. Removing B instead shows C at index 1.
    if (selectedIndex_ >= viewControllers_.size()) selectedIndex_ = static_cast<unsigned>(viewControllers_.size() - 1);
    bringChildToFront(selectedIndex_);
    if (tabBar_) tabBar_->selectTabAtIndex(static_cast<int>(selectedIndex_));
  } else if (viewControllers_.empty()) {
    selectedIndex_ = 0;
  }
}

void PirokTabBarController::insertViewController(const std::shared_ptr<ViewController>& child,
                                                 const PirokTabDictionary& imageDic, unsigned index) {
  if (!child || index > viewControllers_.size()) return;
  const bool hadChildren = !viewControllers_.empty();
  viewControllers_.insert(viewControllers_.begin() + index, child);
  if (tabBar_) tabBar_->insertTabWithImageDic(imageDic, index);
  // The selected child keeps its selection; nothing new is shown.
  if (hadChildren && index <= selectedIndex_) ++selectedIndex_;
}

void PirokTabBarController::hidesTabBar(bool hide, bool animated) {
  if (!tabBar_) return;
  const double V = view()->frame().height();
  Rect f = tabBar_->frame();
  // The bar is hidden at the view's bottom edge and shown 49 points above it: with a 480-point
  // view, that is y 480 or 431. A request for the bar's current place returns at once; otherwise
  // the bar moves 49 points.
  if (hide && f.y() == V) return;
  if (!hide && f.y() == V - kBarHeight) return;
  f.origin.y += hide ? kBarHeight : -kBarHeight;
  auto bar = tabBar_;
  if (animated) View::animate(kSlideSeconds, [&] { bar->setFrame(f); });
  else bar->setFrame(f);
}

void PirokTabBarController::setTabBarTransparent(bool transparent) {
  tabBarTransparent_ = transparent;
  const double width = Device::current().screenSize().width;
  // When transparent, the children reach the container's full height, under the bar. Otherwise
  // they stop 49 points above its bottom.
  if (transparent) transitionView_->setFrame({0, 0, width, containerView_->bounds().height()});
  else transitionView_->setFrame({0, 0, width, containerView_->frame().height() - kBarHeight});
}

bool PirokTabBarController::shouldAutorotateToInterfaceOrientation(int orientation) const {
  return orientation == InterfaceOrientation::LandscapeRight || orientation == InterfaceOrientation::LandscapeLeft;
}

unsigned PirokTabBarController::supportedInterfaceOrientations() const { return InterfaceOrientationMask::Portrait; }

void PirokTabBarController::playVideoStart() {
  if (!systemSevenOrLater()) return;
  // The start and finish notifications swing the status bar to landscape left and back to
  // portrait, without animation.
  Application::sharedApplication().setStatusBarOrientation(InterfaceOrientation::LandscapeLeft, false);
}

void PirokTabBarController::playVideoFinished() {
  if (!systemSevenOrLater()) return;
  Application::sharedApplication().setStatusBarOrientation(InterfaceOrientation::Portrait, false);
  // A view not made yet has nothing turned to undo.
  if (isViewLoaded()) view()->setTransform(AffineTransform());
}
