/*
 * One markable thumbnail of the grid, with a veil and a checkmark that show while it is marked.
 * The factory keeps the picker weakly and builds the three subviews and one tap recogniser that
 * toggles the mark. setSelected asks the delegate before marking, updates the views and a
 * process-wide counter, and then posts the delegate calls to the main loop with the count of that
 * moment. loadImageFromAsset, which the row calls on every layout, sets the thumbnail and applies
 * the picker's preselection once.
 */
#include "Toolkit/KZIPCGridItem.h"

#include "Toolkit/KZIPCLook.h"
#include "platform/foundation/main_loop.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"

using namespace platform;
using namespace platform::ui;

namespace {
// Marked items of the whole process. Items live on the main thread only, so a plain
// counter serves.
unsigned g_numberOfSelections = 0;
}  // namespace

std::shared_ptr<KZIPCGridItem> KZIPCGridItem::initWithImagePickerController(
    const std::shared_ptr<KZImagePickerController>& picker, KZAsset asset,
    std::weak_ptr<KZIPCGridItemDelegate> delegate) {
  auto item = std::make_shared<KZIPCGridItem>(platform::ConstructionKey<KZIPCGridItem>{}, Rect{0, 0, KZIPCLook::kItemSide, KZIPCLook::kItemSide});
  item->imagePickerController_ = picker;
  item->asset_ = std::move(asset);
  item->delegate_ = std::move(delegate);
  item->build();
  return item;
}

std::shared_ptr<KZIPCGridItem> KZIPCGridItem::initWithImagePickerController(
    const std::shared_ptr<KZImagePickerController>& picker, KZAsset asset) {
  // Without a delegate, a mark is never refused and nobody is told of changes.
  return initWithImagePickerController(picker, std::move(asset), {});
}

void KZIPCGridItem::build() {
  using namespace KZIPCLook;
  const Rect whole{0, 0, kItemSide, kItemSide};
  thumbnailImageView_ = std::make_shared<ImageView>(whole);
  thumbnailImageView_->setContentMode(ContentMode::ScaleToFill);
  addSubview(thumbnailImageView_);
  selectionView_ = std::make_shared<View>(whole);
  selectionView_->setBackgroundColor(kVeilColor);
  selectionView_->setAlpha(kVeilAlpha);
  selectionView_->setHidden(true);
  selectionView_->setUserInteractionEnabled(false);
  addSubview(selectionView_);
  Rect checkmark;
  // The checkmark frame comes from the picker; without a picker it keeps the default Rect.
  if (auto picker = imagePickerController_.lock()) checkmark = picker->checkmarkFrameUsingItemFrame(picker->itemRect());
  checkmarkImageView_ = std::make_shared<ImageView>(checkmark);
  checkmarkImageView_->setHidden(true);
  checkmarkImageView_->setUserInteractionEnabled(false);
  addSubview(checkmarkImageView_);
  // One tap recogniser for the item's life: the row lays its items out again and again.
  auto tapRecognizer = std::make_shared<TapGestureRecognizer>();
  tapRecognizer->setNumberOfTapsRequired(1);
  tapRecognizer->addTarget(weak_from_this(), [this](GestureRecognizer& g) {
    // Only a finished tap toggles the mark.
    if (g.state() == GestureState::Ended) tap();
  });
  addGestureRecognizer(tapRecognizer);
}

void KZIPCGridItem::layoutSubviews() {
  using namespace KZIPCLook;
  View::layoutSubviews();
  thumbnailImageView_->setFrame(bounds());
  thumbnailImageView_->setContentMode(ContentMode::ScaleToFill);
  selectionView_->setBackgroundColor(kVeilColor);
  selectionView_->setAlpha(kVeilAlpha);
  const bool pad = Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
  // The checkmark image is chosen by device idiom at each layout, and the veil follows the current
  // mark.
  checkmarkImageView_->setImage(Image::named(pad ? kCheckmarkPad : kCheckmarkPhone));
  showSelection();
}

void KZIPCGridItem::showSelection() {
  selectionView_->setHidden(!selected_);
  checkmarkImageView_->setHidden(!selected_);
}

void KZIPCGridItem::setSelected(bool selected) {
  // An unchanged state does nothing, so the counter never counts an item twice.
  if (selected == selected_) return;
  auto d = delegate();
  if (selected && d)
    if (auto may = d->kzGridItemCanSelect(*this); may && !*may) return;
  selected_ = selected;
  showSelection();
  if (selected) ++g_numberOfSelections;
  else if (g_numberOfSelections > 0) --g_numberOfSelections;
  // A snapshot: marking three items in a row posts counts 1, 2 and 3, even if all three posts run
  // after the last change.
  const unsigned count = g_numberOfSelections;
  std::weak_ptr<KZIPCGridItem> weak = std::static_pointer_cast<KZIPCGridItem>(shared_from_this());
  // Posted to the main loop and skipped if the item is gone by then.
  MainLoop::main().post(weak, [weak, selected, count] {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->delegate()) {
      delegate->kzGridItemDidChangeSelectionState(*self, selected);
      delegate->kzGridItemDidChangeNumberOfSelections(*self, count);
    }
  });
}

void KZIPCGridItem::tap() { setSelected(!selected()); }

void KZIPCGridItem::loadImageFromAsset() {
  // With no asset there is no thumbnail and no preselection.
  if (!asset_) return;
  thumbnailImageView_->setImage(asset_->thumbnail());
  // The picker's selection marks an item once, when it first shows: a row lays its items
  // out again and again, and an item the user unmarked stays unmarked.
  if (preselected_) return;
  preselected_ = true;
  auto picker = imagePickerController_.lock();
  if (!picker) return;
  // The first matching chosen asset marks the item; the mark goes through setSelected, so the
  // delegate's limit still applies.
  for (const auto& chosen : picker->selection())
    if (isEqual(asset_, chosen)) {
      setSelected(true);
      break;
    }
}

unsigned KZIPCGridItem::numberOfSelections() { return g_numberOfSelections; }
void KZIPCGridItem::resetNumberOfSelections() { g_numberOfSelections = 0; }
