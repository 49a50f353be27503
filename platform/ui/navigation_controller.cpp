/*
 * Builds a stack-based navigation screen: a bar across the top, an optional toolbar at the bottom,
 * and the top view controller's view in between. Bar button items turn into buttons on first use,
 * and those buttons forward taps to the item's action. Navigation items ask their bar to rebuild
 * when they are the one on top. The bar recreates its subviews on each rebuild and places them in
 * layoutSubviews. The controller owns the stack and the parent links, routes every change through
 * replaceStack or transitionChildren, then installs the new top view and refreshes the bar and
 * toolbar.
 */
#include "platform/ui/navigation_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/painter.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/toolbar.h"

namespace platform::ui {

namespace {
// The title dims to 35% of the tint's alpha when highlighted or disabled. The width is the fitted
// title plus 8 but at least 44, so a 60-wide title gives a 68-wide button; the height is always
// the bar's.
std::shared_ptr<Button> textButton(const std::string& title, const Color& tint, bool bold) {
  auto b = std::make_shared<Button>();
  b->titleLabel()->setFont(bold ? Font::boldSystemFont(16) : Font::systemFont(16));
  b->setTitle(title, ControlState::Normal);
  b->setTitleColor(tint, ControlState::Normal);
  b->setTitleColor(tint.withAlpha(tint.a * 0.35), ControlState::Highlighted);
  b->setTitleColor(tint.withAlpha(tint.a * 0.35), ControlState::Disabled);
  const Size s = b->sizeThatFits({0, 0});
  b->setFrame({0, 0, std::max(44.0, s.width + 8), NavigationBar::kHeight});
  return b;
}
}  // namespace

// --- bar button item ---

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, std::weak_ptr<const void> target,
                             Action action)
    : title_(std::move(title)), style_(style) {
  // Starts with this one target/action pair; setAction replaces it.
  action_.add(std::move(target), std::move(action));
}

BarButtonItem::BarButtonItem(BarButtonSystemItem space, double width) : space_(space), width_(width) {}

void BarButtonItem::setEnabled(bool e) {
  if (!assignIfChanged(enabled_, e)) return;
  // The enable state goes to whichever view stands for the item, the custom view first and the
  // built button otherwise, if that view is a Control.
  if (auto c = std::dynamic_pointer_cast<Control>(customView_ ? customView_ : made_)) c->setEnabled(e);
}

void BarButtonItem::setAction(std::weak_ptr<const void> target, Action action) {
  // Clearing first leaves exactly one action.
  action_ = {};
  action_.add(std::move(target), std::move(action));
}

void BarButtonItem::trigger() {
  if (!enabled_) return;
  // A strong reference keeps the item alive while its action runs, even if the action drops the
  // last outside owner.
  auto keep = shared_from_this();
  action_.send(*this);
}

std::shared_ptr<View> BarButtonItem::barView(const Color& tint) {
  if (customView_) return customView_;
  // Spacing items have no view; callers get null and skip them.
  if (space_) return nullptr;
  // Built on the first request and reused afterwards.
  if (!made_) {
    auto b = textButton(title_, tint, style_ == BarButtonItemStyle::Done);
    b->setEnabled(enabled_);
    std::weak_ptr<BarButtonItem> weak = std::static_pointer_cast<BarButtonItem>(shared_from_this());
    // The tap handler holds the item weakly: the item owns the button, so a strong capture would
    // keep both alive for ever.
    b->addTarget({}, [weak](Control&) {
      if (auto item = weak.lock()) item->trigger();
    }, ControlEvent::TouchUpInside);
    made_ = b;
  }
  return made_;
}

// --- navigation item ---

void NavigationItem::changed() {
  // Only the item currently on top rebuilds the bar; other items are read when they are next
  // shown.
  if (auto bar = bar_.lock(); bar && bar->topItem().get() == this) bar->rebuild();
}

void NavigationItem::setTitle(const std::string& t) {
  if (!assignIfChanged(title_, t)) return;
  changed();
}

void NavigationItem::setTitleView(const std::shared_ptr<View>& v) {
  if (!assignIfChanged(titleView_, v)) return;
  changed();
}

void NavigationItem::setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool) {
  if (!assignIfChanged(left_, item)) return;
  changed();
}

void NavigationItem::setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool) {
  if (!assignIfChanged(right_, item)) return;
  changed();
}

void NavigationItem::setHidesBackButton(bool h, bool) {
  if (!assignIfChanged(hidesBackButton_, h)) return;
  changed();
}

void NavigationItem::setPrompt(const std::string& p) {
  if (!assignIfChanged(prompt_, p)) return;
  changed();
}

// --- navigation bar ---

NavigationBar::NavigationBar() : View(Rect{0, Device::kStatusBarHeight, Device::current().screenSize().width, kHeight}) {
  setAutoresizingMask(Autoresizing::FlexibleWidth);
  // With no background image the bar is a plain dark strip, so its white items read well.
  barTint_ = Color::rgb255(36, 52, 71);
}

void NavigationBar::setBackgroundImage(const Image& image, BarMetrics metrics) {
  // Only default metrics are stored; for any other metrics backgroundImage answers a null Image.
  if (metrics != BarMetrics::Default) return;
  background_ = image;
  setNeedsDisplay();
}

Image NavigationBar::backgroundImage(BarMetrics metrics) const {
  return metrics == BarMetrics::Default ? background_ : Image();
}

void NavigationBar::setBarTintColor(const Color& c) {
  if (!assignIfChanged(barTint_, c)) return;
  setNeedsDisplay();
}

void NavigationBar::setTintColor(const Color& c) {
  if (!assignIfChanged(tint_, c)) return;
  rebuild();
}

void NavigationBar::showItem(const std::shared_ptr<NavigationItem>& item, bool hasBack, const std::string& backTitle,
                             std::function<void()> backAction) {
  // Detaches the previous item so that its later changes no longer rebuild this bar.
  if (item_ && item_ != item) item_->bar_.reset();
  item_ = item;
  if (item_) item_->bar_ = std::static_pointer_cast<NavigationBar>(shared_from_this());
  hasBack_ = hasBack;
  backTitle_ = backTitle;
  backAction_ = std::move(backAction);
  rebuild();
}

double NavigationBar::barHeight() const {
  // A non-empty prompt adds a strip of kPromptHeight above the normal bar.
  return item_ && !item_->prompt().empty() ? kHeight + kPromptHeight : kHeight;
}

void NavigationBar::rebuild() {
  // Every slot is emptied, back_ included; back_ is also held in left_, which is how it gets added
  // again.
  for (auto* v : {&left_, &title_, &right_, &back_}) {
    if (*v) (*v)->removeFromSuperview();
    v->reset();
  }
  if (prompt_) prompt_->removeFromSuperview();
  prompt_.reset();
  // The height changes when a prompt appears or goes. heightChanged_ lets the owning controller
  // move its content to match.
  if (const double h = barHeight(); frame().height() != h) {
    setFrame({frame().x(), frame().y(), frame().width(), h});
    if (heightChanged_) heightChanged_();
  }
  if (!item_) return;
  if (!item_->prompt().empty()) {
    prompt_ = std::make_shared<Label>(Rect{0, 0, bounds().width(), kPromptHeight});
    prompt_->setFont(Font::systemFont(13));
    prompt_->setTextColor(tint_);
    prompt_->setTextAlignment(TextAlignment::Center);
    prompt_->setText(item_->prompt());
    addSubview(prompt_);
  }
  if (auto l = item_->leftBarButtonItem()) {
    left_ = l->barView(tint_);
  } else if (hasBack_ && !item_->hidesBackButton()) {
    const std::string title = backTitle_.empty() ? Device::current().backButtonTitle() : backTitle_;
    auto b = textButton("\u2039 " + title, tint_, false);
    // Held weakly for the same reason as the item's button: the bar owns the button that owns this
    // handler.
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared_from_this());
    b->addTarget({}, [weak](Control&) {
      if (auto bar = weak.lock(); bar && bar->backAction_) bar->backAction_();
    }, ControlEvent::TouchUpInside);
    back_ = b;
    left_ = b;
  }
  if (auto r = item_->rightBarButtonItem()) right_ = r->barView(tint_);
  // A custom title view wins over the title text.
  if (item_->titleView()) {
    title_ = item_->titleView();
  } else if (!item_->title().empty()) {
    auto l = std::make_shared<Label>();
    l->setFont(Font::boldSystemFont(17));
    l->setTextColor(tint_);
    l->setTextAlignment(TextAlignment::Center);
    l->setText(item_->title());
    // Sized to fit so that layoutSubviews starts from the label's natural width.
    l->sizeToFit();
    title_ = l;
  }
  for (auto* v : {&left_, &title_, &right_})
    if (*v) addSubview(*v);
  setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
  const Rect b = bounds();
  // The items keep to the bar's lower kHeight points; a prompt takes the strip above.
  const double top = b.height() - kHeight;
  if (prompt_) prompt_->setFrame({0, 0, b.width(), top});
  // Centres a view vertically in the item strip: one 14 points shorter than kHeight sits 7 points
  // below top.
  auto centreY = [&](const std::shared_ptr<View>& v) { return top + std::round((kHeight - v->frame().height()) / 2); };
  double leftEdge = kItemMargin, rightEdge = b.width() - kItemMargin;
  if (left_) {
    left_->setFrame({kItemMargin, centreY(left_), left_->frame().width(), left_->frame().height()});
    leftEdge = left_->frame().maxX();
  }
  if (right_) {
    right_->setFrame({b.width() - kItemMargin - right_->frame().width(), centreY(right_), right_->frame().width(),
                      right_->frame().height()});
    rightEdge = right_->frame().minX();
  }
  if (title_) {
    // Centred in the bar; a title too wide for the room between the items is narrowed.
    const double room = std::max(0.0, 2 * std::min(b.midX() - leftEdge, rightEdge - b.midX()));
    double w = title_->frame().width();
    // Only labels the bar built itself are narrowed; a custom title view keeps its width.
    if (std::dynamic_pointer_cast<Label>(title_) && !item_->titleView()) w = std::min(w, room);
    title_->setFrame({std::round(b.midX() - w / 2), centreY(title_), w, title_->frame().height()});
  }
}

void NavigationBar::draw(Painter& painter, const Rect&) {
  const Rect b = bounds();
  // The bar's background reaches up under the status bar, as on the phone.
  const Rect full{0, -Device::kStatusBarHeight, b.width(), b.height() + Device::kStatusBarHeight};
  if (!background_.isNull()) {
    // An image made to reach under the status bar covers it and the whole bar, also
    // while a prompt makes the bar taller.
    const bool tall = background_.size().height >= kHeight + Device::kStatusBarHeight - 0.5;
    if (tall) {
      painter.drawImage(background_, full);
    } else {
      painter.fillRect(full, barTint_);
      painter.drawImage(background_, b);
    }
  } else {
    painter.fillRect(full, barTint_);
  }
}

// --- navigation controller ---

NavigationController::NavigationController(const std::shared_ptr<ViewController>& root) {
  // A null root leaves the stack empty.
  if (root) stack_.push_back(root);
}

void NavigationController::loadView() {
  auto v = std::make_shared<View>(Device::current().screenBounds());
  v->setBackgroundColor(Color::white());
  v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  v->setClipsToBounds(true);
  setView(v);
  // Called for its side effect of creating bar_ and hooking up its height callback.
  navigationBar();
  // barHeight already counts a prompt on the top item.
  bar_->setFrame({0, Device::kStatusBarHeight, v->bounds().width(), bar_->barHeight()});
  v->addSubview(bar_);
  bar_->setHidden(barHidden_);
  if (toolbar_) {
    toolbar_->setFrame({0, v->bounds().height() - Toolbar::kHeight, v->bounds().width(), Toolbar::kHeight});
    v->addSubview(toolbar_);
  }
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  // Controllers pushed before the view existed get their parent link again here.
  for (auto& vc : stack_) vc->setParentViewController(self);
  // The top controller's view is installed only now; install does nothing before the view is
  // loaded.
  if (auto top = topViewController()) install(top);
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
  if (!bar_) {
    bar_ = std::make_shared<NavigationBar>();
    std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(shared_from_this());
    bar_->heightChanged_ = [weak] {
      if (auto nav = weak.lock()) nav->layoutContent();
    };
  }
  return bar_;
}

std::shared_ptr<Toolbar> NavigationController::toolbar() {
  if (!toolbar_) {
    // Before the view loads, the toolbar is sized to the screen; loadView positions and adds it
    // later.
    const Rect b = isViewLoaded() ? view()->bounds() : Device::current().screenBounds();
    toolbar_ = std::make_shared<Toolbar>(Rect{0, b.height() - Toolbar::kHeight, b.width(), Toolbar::kHeight});
    toolbar_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    toolbar_->setHidden(toolbarHidden_);
    if (isViewLoaded()) view()->addSubview(toolbar_);
    updateToolbar();
  }
  return toolbar_;
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
  if (toolbarHidden_ == hidden) return;
  toolbarHidden_ = hidden;
  toolbar()->setHidden(hidden);
  layoutContent();
}

void NavigationController::updateToolbar() {
  if (!toolbar_) return;
  auto top = topViewController();
  toolbar_->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{});
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (!top) return nullptr;
  // A presented controller counts as visible unless it is this navigation controller itself.
  if (auto p = top->presentedViewController(); p && p.get() != this) return p;
  return top;
}

Rect NavigationController::contentFrame() {
  const Rect b = view()->bounds();
  // With the bar hidden, content starts at 0, under the status bar. Otherwise it starts below the
  // status bar and the bar, including any prompt strip.
  const double top = barHidden_ ? 0 : Device::kStatusBarHeight + (bar_ ? bar_->barHeight() : NavigationBar::kHeight);
  const double bottom = toolbarHidden_ ? 0 : Toolbar::kHeight;
  // Clamped so content never gets a negative height.
  return {0, top, b.width(), std::max(0.0, b.height() - top - bottom)};
}

void NavigationController::layoutContent() {
  if (!isViewLoaded()) return;
  if (shown_) shown_->setFrame(contentFrame());
}

void NavigationController::install(const std::shared_ptr<ViewController>& vc) {
  if (!isViewLoaded()) return;
  auto v = vc ? vc->view() : nullptr;
  if (shown_ && shown_ != v) shown_->removeFromSuperview();
  shown_ = v;
  if (v) {
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    v->setFrame(contentFrame());
    // Inserted below the bar so that the bar stays on top of the content.
    if (v->superview() != view()) view()->insertSubviewBelow(v, bar_);
  }
  updateBar();
}

void NavigationController::updateBar() {
  updateToolbar();
  if (!bar_) return;
  auto top = topViewController();
  if (!top) {
    bar_->showItem(nullptr, false, {}, {});
    return;
  }
  const bool hasBack = stack_.size() > 1;
  std::string backTitle;
  // The back button shows the title of the controller beneath the top one.
  if (hasBack) backTitle = stack_[stack_.size() - 2]->navigationItem()->title();
  std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(shared_from_this());
  bar_->showItem(top->navigationItem(), hasBack, backTitle, [weak] {
    if (auto nav = weak.lock()) nav->popViewControllerAnimated(true);
  });
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
  // Refuses null, a controller already in the stack, and one that already has a parent.
  if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end() || vc->parentViewController()) return;
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  auto from = topViewController();
  vc->setParentViewController(self);
  stack_.push_back(vc);
  // Before the view loads, the push is only recorded; loadView installs the top later.
  if (!isViewLoaded()) return;
  // Forces the new controller's view to load before the transition.
  vc->view();
  transitionChildren(from, vc, animated, [&] { install(vc); });
}

void NavigationController::replaceStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated) {
  auto from = topViewController();
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  std::vector<std::shared_ptr<ViewController>> removed;
  // Collects the controllers that are leaving so their parent links can be cleared afterwards.
  for (auto& vc : stack_)
    if (std::find(stack.begin(), stack.end(), vc) == stack.end()) removed.push_back(vc);
  for (auto& vc : stack) vc->setParentViewController(self);
  auto to = stack.empty() ? nullptr : stack.back();
  // stack_ changes inside the transition step, so it still holds the old stack while the
  // transition starts.
  transitionChildren(from, to, animated, [&] {
    stack_ = std::move(stack);
    install(to);
  });
  // Checked against stack_ again after the transition, so only controllers really gone lose their
  // parent.
  for (auto& vc : removed)
    if (std::find(stack_.begin(), stack_.end(), vc) == stack_.end()) vc->setParentViewController(nullptr);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() < 2) return nullptr;
  auto top = stack_.back();
  // Pops by copying the stack, dropping the top and sending the rest through replaceStack.
  auto rest = stack_;
  rest.pop_back();
  replaceStack(std::move(rest), animated);
  return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.size() < 2) return {};
  return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), vc);
  // Nothing is popped when vc is not in the stack or is already on top.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  // Keeps every controller up to and including vc.
  replaceStack(std::vector<std::shared_ptr<ViewController>>(stack_.begin(), it + 1), animated);
  return popped;
}

void NavigationController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& vcs, bool animated) {
  // Without a view there is nothing to transition, so parent links are swapped directly.
  if (!isViewLoaded()) {
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    for (auto& vc : stack_) vc->setParentViewController(nullptr);
    stack_ = vcs;
    for (auto& vc : stack_) vc->setParentViewController(self);
    return;
  }
  replaceStack(vcs, animated);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  if (barHidden_ == hidden) return;
  barHidden_ = hidden;
  if (bar_) bar_->setHidden(hidden);
  layoutContent();
}

}  // namespace platform::ui
