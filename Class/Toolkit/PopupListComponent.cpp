/*
 * Shows a vertical list of choice buttons in a popover anchored to a view. `showAnchoredTo` builds
 * the popover lazily: `_makeContentsFromItemList` first asks `_calculateNeededButtonSize` for one
 * common size, then stacks one button per item with `_makeButtonForItem`. A tap sends the button's
 * tag (the item id) to the delegate and leaves the list up. A dismissal from outside drops the
 * popover and reports a cancel. `hide` drops it without telling the delegate. While `myPopover_`
 * is held, later calls reuse the old buttons and ignore the new items.
 */
#include "Toolkit/PopupListComponent.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/foundation/text.h"
#include "platform/ui/device.h"
#include "platform/ui/view_controller.h"

using namespace platform;
using namespace platform::ui;

// The list's default look, in points.
namespace PopupListLook {
constexpr double kPhoneFontSize = 20;
constexpr double kTabletFontSize = 24;
constexpr Color kText = Color::white();
constexpr Color kTextHighlighted = Color::gray(0.5);
constexpr int kButtonSpacing = 10;
constexpr int kTextPaddingHorizontal = 10;
constexpr int kTextPaddingVertical = 5;
constexpr int kImagePaddingHorizontal = 10;
constexpr int kImagePaddingVertical = 5;
// Captions shorter than this are measured as kShortCaptionStandIn, so that one- and
// two-character choices still get a button a finger can hit.
constexpr std::size_t kShortCaption = 3;
constexpr const char* kShortCaptionStandIn = "MM.";
}  // namespace PopupListLook

namespace {

bool hasImage(const PopupListComponentItem& item) { return !item.image().isNull(); }
// An empty caption with `showCaption` set counts as no caption, so it adds no width and gets no
// title.
bool showsCaption(const PopupListComponentItem& item) { return item.showCaption() && !item.caption().empty(); }
double fontSizeForIdiom() {
  return Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad ? PopupListLook::kTabletFontSize
                                                                           : PopupListLook::kPhoneFontSize;
}
// Truncates toward zero, so a measured width of 20.7 counts as 20 and fractions of a point are
// lost.
int whole(double v) { return static_cast<int>(v); }

}  // namespace

// ---------------------------------------------------------------------------------------
// PopupListComponentItem

PopupListComponentItem::PopupListComponentItem(std::string caption, Image image, std::int32_t itemId,
                                               bool showCaption)
    : showCaption_(showCaption), caption_(std::move(caption)), image_(std::move(image)), itemId_(itemId) {}

std::shared_ptr<PopupListComponentItem> PopupListComponentItem::initWithCaption(const std::string& caption,
                                                                                const Image& image,
                                                                                std::int32_t itemId,
                                                                                bool showCaption) {
  return std::make_shared<PopupListComponentItem>(caption, image, itemId, showCaption);
}

// ---------------------------------------------------------------------------------------
// PopupListComponent

PopupListComponent::PopupListComponent()
    : textColor_(PopupListLook::kText),
      textHilightedColor_(PopupListLook::kTextHighlighted),
      buttonSpacing_(PopupListLook::kButtonSpacing),
      textPaddingHorizontal_(PopupListLook::kTextPaddingHorizontal),
      textPaddingVertical_(PopupListLook::kTextPaddingVertical),
      imagePaddingHorizontal_(PopupListLook::kImagePaddingHorizontal),
      imagePaddingVertical_(PopupListLook::kImagePaddingVertical),
      alignment_(0),
      allowedArrowDirections_(PopoverArrowDirection::Any) {
  // Bold is the default; `setFont` or `useSystemDefaultFontNonBold` replaces it, at the size for
  // the device idiom at that moment.
  useSystemDefaultFontBold();
  Log::debug("Default directions: " + text::formatInt(allowedArrowDirections_));
}

PopupListComponent::~PopupListComponent() {
  // A list still up when its owner lets go of it goes with it.
  if (myPopover_) {
    myPopover_->setDelegate({});
    myPopover_->dismissPopoverAnimated(false);
  }
}

void PopupListComponent::useSystemDefaultFontNonBold() { font_ = Font::systemFont(fontSizeForIdiom()); }

void PopupListComponent::useSystemDefaultFontBold() { font_ = Font::boldSystemFont(fontSizeForIdiom()); }

Size PopupListComponent::_calculateNeededButtonSize(const Items& items) const {
  int width = 0, height = 0;
  for (const auto& item : items) {
    if (!item) continue;
    int w = 0, h = 0;
    const bool image = hasImage(*item);
    int imageW = 0, imageH = 0;
    if (image) {
      imageW = whole(item->image().size().width + 2 * imagePaddingHorizontal_);
      imageH = whole(item->image().size().height + 2 * imagePaddingVertical_);
    }
    if (showsCaption(*item)) {
      const std::string& shown = text::length(item->caption()) < PopupListLook::kShortCaption
                                     ? std::string(PopupListLook::kShortCaptionStandIn)
                                     : item->caption();
      const Size measured = font_.measure(shown);
      const int captionW = whole(measured.width + 2 * textPaddingHorizontal_);
      const int captionH = whole(measured.height + 2 * textPaddingVertical_);
      w = imageW + captionW;
      h = std::max(imageH, captionH);
    } else if (image) {
      w = imageW;
      h = imageH;
    }
    width = std::max(width, w);
    height = std::max(height, h);
  }
  return {static_cast<double>(width), static_cast<double>(height)};
}

std::shared_ptr<Button> PopupListComponent::_makeButtonForItem(const PopupListComponentItem& item, int yOffset,
                                                               int xOffset, Size buttonMaxSize) {
  auto button = std::make_shared<Button>(
      Rect{static_cast<double>(xOffset), static_cast<double>(yOffset), buttonMaxSize.width, buttonMaxSize.height});
  const bool image = hasImage(item);
  if (image) {
    button->setImage(item.image(), ControlState::Normal);
    // The insets are top, left, bottom, right.
    button->setImageEdgeInsets({static_cast<double>(imagePaddingVertical_), static_cast<double>(imagePaddingHorizontal_),
                                static_cast<double>(imagePaddingVertical_), static_cast<double>(imagePaddingHorizontal_)});
  }
  if (showsCaption(item)) {
    button->setTitleColor(textColor_, ControlState::Normal);
    button->setTitleColor(textHilightedColor_, ControlState::Highlighted);
    button->setTitle(item.caption(), ControlState::Normal);
    button->titleLabel()->setFont(font_);
    // Out-of-range values go to the nearest end, so 7 becomes fill (3) and -1 becomes centre (0).
    button->setContentHorizontalAlignment(static_cast<ContentHorizontalAlignment>(std::clamp(alignment_, 0, 3)));
    // With an image, the title is pushed a further two image paddings from the left.
    const double left = textPaddingHorizontal_ + (image ? 2 * imagePaddingHorizontal_ : 0);
    button->setTitleEdgeInsets({static_cast<double>(textPaddingVertical_), left,
                                static_cast<double>(textPaddingVertical_), static_cast<double>(textPaddingHorizontal_)});
  }
  // The tag is how `selectionMadeCallback` learns which item was chosen, so two items with one id
  // report the same choice.
  button->setTag(item.itemId());
  std::weak_ptr<PopupListComponent> self = sharedAs<PopupListComponent>();
  button->addTarget(self, [this](Control& sender) { selectionMadeCallback(sender); }, ControlEvent::TouchUpInside);
  return button;
}

// Buttons sit at x 0 and go down by height plus spacing. With 40-point buttons and spacing 10 they
// sit at y 0, 50 and 100. The contents' size comes from the last button's bottom, here 140, so no
// spacing is added below it.
std::shared_ptr<View> PopupListComponent::_makeContentsFromItemList(const Items& items) {
  const Size size = _calculateNeededButtonSize(items);
  std::vector<std::shared_ptr<Button>> buttons;
  int y = 0;
  double right = 0, bottom = 0;
  for (const auto& item : items) {
    if (!item) continue;
    auto button = _makeButtonForItem(*item, y, 0, size);
    right = std::max(right, button->frame().maxX());
    bottom = std::max(bottom, button->frame().maxY());
    y += whole(button->frame().height() + buttonSpacing_);
    buttons.push_back(std::move(button));
  }
  auto contents = std::make_shared<View>(Rect{0, 0, static_cast<double>(whole(right)), static_cast<double>(whole(bottom))});
  for (const auto& b : buttons) contents->addSubview(b);
  return contents;
}

void PopupListComponent::showAnchoredTo(const std::shared_ptr<View>& anchor, const std::shared_ptr<View>& view,
                                        const Items& items, std::weak_ptr<PopupListComponentDelegate> delegate) {
  // A visible list keeps its items and its delegate; the call does nothing.
  if (myPopover_ && myPopover_->isPopoverVisible()) return;
  // A null anchor returns before the delegate is replaced.
  if (!anchor) return;
  delegate_ = std::move(delegate);
  // Contents are built only when no popover is held, so a held but hidden popover is shown again
  // with its old buttons and size.
  if (!myPopover_) {
    auto controller = std::make_shared<ViewController>();
    auto contents = _makeContentsFromItemList(items);
    controller->setView(contents);
    myPopover_ = std::make_shared<PopoverController>(controller);
    myPopover_->setPopoverContentSize(contents->frame().size);
    myPopover_->setDelegate(weakAs<PopoverControllerDelegate>());
  }
  Log::debug("Showing with directions: " + text::formatInt(allowedArrowDirections_));
  // The anchor's frame is passed as it stands as the rect in `view`.
  myPopover_->presentPopoverFromRect(anchor->frame(), view, allowedArrowDirections_, true);
}

void PopupListComponent::hide() { _manualDismissPopover(); }

void PopupListComponent::_manualDismissPopover() {
  if (!myPopover_) return;
  // `myPopover_` is emptied before dismissing, so the next `showAnchoredTo` builds fresh contents
  // from its items.
  auto popover = std::move(myPopover_);
  myPopover_.reset();
  popover->dismissPopoverAnimated(true);
  popover->setDelegate({});
}

// Touches outside may always close the list.
bool PopupListComponent::popoverControllerShouldDismissPopover(PopoverController&) {
  Log::debug("popover may be dismissed");
  return true;
}

void PopupListComponent::popoverControllerDidDismissPopover(PopoverController& popover) {
  Log::debug("popover dismissed from outside");
  // Keeps this component alive even if the delegate's cancel handler releases the last outside
  // reference to it.
  auto keep = shared_from_this();
  popover.setDelegate({});
  // Dropped before the delegate hears of the cancel, so a `showAnchoredTo` from the cancel handler
  // builds a new list.
  myPopover_.reset();
  notifyDelegateOfCancel();
}

void PopupListComponent::notifyDelegateOfCancel() {
  // The delegate is held weakly; once it is gone, nothing is sent.
  if (auto d = delegate_.lock()) d->popupListcompoentDidCancel(*this);
}

void PopupListComponent::notifyDelegateOfSelection(std::int32_t itemId) {
  if (auto d = delegate_.lock()) d->popupListcomponentChoseItemWithId(*this, itemId);
}

// The tag carries the item id set in `_makeButtonForItem`; the list stays up after a choice.
void PopupListComponent::selectionMadeCallback(Control& button) {
  Log::debug("popoverButtonTouchUpInside callback activated by: " + text::formatInt(button.tag()));
  notifyDelegateOfSelection(button.tag());
}
