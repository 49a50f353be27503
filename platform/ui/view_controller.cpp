/*
 * Manages a screen's lazily loaded root view and its links to parent, presented and presenting
 * screens. view() loads on first use through loadView, points the view back at this controller
 * through a weak link, then calls viewDidLoad. Presentation links live only on the root ancestor:
 * presented_ holds the covering screen strongly, presenting_ points back weakly, and each
 * presentation or dismissal swaps views in the window. Appearance moves through Appearing,
 * Appeared, Disappearing and Disappeared; beginAppearanceTransition must come before
 * endAppearanceTransition, each passes on to childForAppearance, and a repeated begin in the same
 * direction is ignored.
 */
#include "platform/ui/view_controller.h"

#include "platform/foundation/log.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace platform::ui {

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
  // loadingView_ stops re-entry: a loadView that calls view() gets whatever view_ holds so far
  // instead of loading again.
  if (!view_ && !loadingView_) {
    loadingView_ = true;
    loadView();
    // A loadView override that sets no view still leaves a screen-sized plain view, so view_ is
    // not null after this step.
    if (!view_) view_ = std::make_shared<View>(Device::current().screenBounds());
    loadingView_ = false;
    linkView();
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(const std::shared_ptr<View>& v) {
  if (view_ == v) return;
  // The old view is unlinked only if it still points at this controller, so a view since taken by
  // another controller keeps its link.
  if (view_ && view_->viewController_.lock().get() == this) view_->viewController_.reset();
  view_ = v;
  linkView();
}

void ViewController::linkView() {
  // Before the screen is owned (a view set in a constructor) there is nothing to point at.
  if (view_ && !weak_from_this().expired())
    view_->viewController_ = std::static_pointer_cast<ViewController>(shared_from_this());
}

// The default view fills the application frame, is white and follows its superview's width and
// height.
void ViewController::loadView() {
  auto v = std::make_shared<View>(Device::current().applicationFrame());
  v->setBackgroundColor(Color::white());
  v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  view_ = v;
}

void ViewController::setTitle(const std::string& t) {
  // An unchanged title returns here and leaves the navigation item alone.
  if (!assignIfChanged(title_, t)) return;
  navigationItem()->setTitle(t);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
  // Created on first request and seeded with the current title; later titles reach it through
  // setTitle.
  if (!navigationItem_) {
    navigationItem_ = std::make_shared<NavigationItem>();
    navigationItem_->setTitle(title_);
  }
  return navigationItem_;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // Parents are searched nearest first, so the innermost navigation controller is returned.
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  return nullptr;
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
  toolbarItems_ = std::move(items);
  // Only the top screen's items are shown, so the toolbar is refreshed only then.
  if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->updateToolbar();
}

std::shared_ptr<ViewController> ViewController::rootAncestor() {
  auto cur = std::static_pointer_cast<ViewController>(shared_from_this());
  while (auto p = cur->parent_.lock()) cur = p;
  return cur;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
  // Presentation links are kept on the root ancestor, so a child screen asks from there.
  auto root = const_cast<ViewController*>(this)->rootAncestor();
  return root->presented_;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  auto root = const_cast<ViewController*>(this)->rootAncestor();
  return root->presenting_.lock();
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
  if (!vc) return;
  auto presenter = rootAncestor();
  // One presentation per root; a further one must be made from the presented screen, which is its
  // own root.
  if (presenter->presented_) {
    Log::error("a screen is already presented; another presentation is refused");
    return;
  }
  auto window = presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
  // Also refused when vc is already presented or is a child of another screen.
  if (!window || vc->presenting_.lock() || vc->parent_.lock()) {
    Log::error("presentation refused: the presenting screen is not on screen");
    return;
  }
  presenter->presented_ = vc;
  vc->presenting_ = presenter;
  auto v = vc->view();
  v->setFrame(window->bounds());
  v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  // Both transitions begin before the window changes and end after it, so will-hooks see the old
  // tree and did-hooks the new one.
  presenter->beginAppearanceTransition(false, animated);
  vc->beginAppearanceTransition(true, animated);
  window->addContentView(v);
  // A full-screen presentation takes the covered screen out of the window.
  presenter->view()->removeFromSuperview();
  presenter->endAppearanceTransition();
  vc->endAppearanceTransition();
  if (completion) completion();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  auto root = rootAncestor();
  // Called on a presented screen, the presenter is one step back; called on a presenter, it is
  // itself.
  std::shared_ptr<ViewController> presenter = root->presented_ ? root : root->presenting_.lock();
  if (!presenter || !presenter->presented_) return;
  // Everything from the presented screen up is closed; only the top one is on screen.
  std::vector<std::shared_ptr<ViewController>> chain;
  // Example: A presents B, B presents C. From A the chain is [B, C]; from B or C the presenter is
  // B and the chain is [C].
  for (auto p = presenter->presented_; p; p = p->presented_) chain.push_back(p);
  auto top = chain.back();
  auto window = top->isViewLoaded() ? top->view()->window() : nullptr;
  top->beginAppearanceTransition(false, animated);
  presenter->beginAppearanceTransition(true, animated);
  for (auto& p : chain)
    if (p->isViewLoaded()) p->view()->removeFromSuperview();
  if (window) {
    auto v = presenter->view();
    // The window's root screen returns beneath every other subview at index 0; any other presenter
    // is added as a content view.
    if (presenter == window->rootViewController()) window->insertSubview(v, 0);
    else window->addContentView(v);
  }
  for (auto& p : chain) {
    // Clearing both links on each closed screen breaks the strong presented_ chain so the screens
    // can be freed or presented again.
    p->presenting_.reset();
    p->presented_.reset();
  }
  presenter->presented_.reset();
  top->endAppearanceTransition();
  presenter->endAppearanceTransition();
  if (completion) completion();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // Holds this controller alive while the hooks run, even if one drops its last other owner.
  auto keep = shared_from_this();
  if (appearing) {
    if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) return;
    view();
    appearance_ = AppearanceState::Appearing;
    appearanceAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == AppearanceState::Disappearing || appearance_ == AppearanceState::Disappeared) return;
    appearance_ = AppearanceState::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  if (auto child = childForAppearance()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keep = shared_from_this();
  if (appearance_ == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    // The did-hooks get the animated flag stored at the matching begin.
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    // An end without a begin does nothing and does not reach the child.
    return;
  }
  if (auto child = childForAppearance()) child->endAppearanceTransition();
}

void ViewController::transitionChildren(const std::shared_ptr<ViewController>& from,
                                        const std::shared_ptr<ViewController>& to, bool animated,
                                        const std::function<void()>& swap) {
  const bool onScreen = appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing;
  // Off screen, or with no real change, the swap runs without appearance calls.
  if (!onScreen || from == to) {
    swap();
    return;
  }
  if (from) from->beginAppearanceTransition(false, animated);
  if (to) to->beginAppearanceTransition(true, animated);
  swap();
  if (from) from->endAppearanceTransition();
  // While this container is still appearing, its own did-appear brings the child along.
  if (to && appearance_ == AppearanceState::Appeared) to->endAppearanceTransition();
}

}  // namespace platform::ui
