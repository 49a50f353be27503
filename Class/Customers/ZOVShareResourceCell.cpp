/*
 * A swipeable row showing one ZOVShareResource. It builds its subviews lazily on the first
 * setAddress, then fills them from the record it keeps in shareResource_. As a download reports
 * progress, showProgress moves the bar, and when the download completes it hides the bar and
 * redraws the size line through updateSizeLine, which asks the record whether its file is now
 * cached. operateClick hands the cell to whatever download action the list set.
 */
#include "Customers/ZOVShareResourceCell.h"

#include <algorithm>

#include "Core/Utility.h"
#include "platform/graphics/image.h"

using namespace platform;
using namespace platform::ui;
namespace Look = ShareResourceListLook;

ZOVShareResourceCell::ZOVShareResourceCell(TableViewCellStyle style, std::string reuseIdentifier)
    : HBSwipeableCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(TableViewCellSelectionStyle::None);
  setAccessoryType(TableViewCellAccessory::None);
}

// The background is added first so the later subviews draw over it; it stretches with the content
// view and lets touches through to the row.
void ZOVShareResourceCell::build() {
  auto content = contentView();
  background_ = std::make_shared<ImageView>(content->bounds());
  background_->setImage(Image::named(Look::kRowBackground));
  background_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  background_->setUserInteractionEnabled(false);
  content->addSubview(background_);

  icon_ = std::make_shared<ImageView>(Look::kIcon);
  icon_->setUserInteractionEnabled(false);
  content->addSubview(icon_);
  auto label = [&](const Rect& frame) {
    auto l = std::make_shared<Label>(frame);
    l->setBackgroundColor(Color::clear());
    content->addSubview(l);
    return l;
  };
  titleLabel_ = label(Look::kTitle);
  Utility::set6a_16ForUiLabel(*titleLabel_);
  timeLabel_ = label(Look::kTime);
  Utility::setc4_13ForUiLabel(*timeLabel_);
  sizelab_ = label(Look::kSize);
  uploaderLabel_ = label(Look::kUploader);
  Utility::set6a_12ForUiLabel(*uploaderLabel_);
  progressView_ = std::make_shared<ProgressView>(Look::kProgress);
  progressView_->setProgress(Look::kMinimumProgress);
  progressView_->setHidden(true);
  content->addSubview(progressView_);
}

void ZOVShareResourceCell::setAddress(const std::shared_ptr<ZOVShareResource>& resource, int) {
  // titleLabel_ serves as the built flag, so build runs once per cell however often the row is
  // reused.
  if (!titleLabel_) build();
  shareResource_ = resource;
  if (!resource) return;
  const ZOVShareResource& r = *resource;
  titleLabel_->setText(r.title);
  timeLabel_->setText(Utility::literalStringTI(r.updateTime));
  uploaderLabel_->setText(Look::kUploaderFormat + r.uploadUserName);
  // Chosen afresh every time: a reused row must not keep the last file's kind.
  iconName_ = ZOVShareResource::iconNameForAddress(r.resourceIndex);
  icon_->setImage(Image::named(iconName_));
  updateSizeLine();
}

void ZOVShareResourceCell::updateSizeLine() {
  if (!sizelab_ || !shareResource_) return;
  const bool done = shareResource_->isDownloaded();
  // The grey style is applied again on every call, so a reused row that showed a cached file in
  // black goes back to grey before the colour is chosen.
  Utility::setc4_12ForUiLabel(*sizelab_);
  if (done) sizelab_->setTextColor(Look::kDownloadedText);
  sizelab_->setText(shareResource_->getResourceSizeStr() + "/" + (done ? Look::kDone : Look::kNotDownloaded));
}

void ZOVShareResourceCell::showProgress(std::int64_t received, std::int64_t total) {
  if (!progressView_) return;
  // While a download runs, the share is shown with a floor: 5 of 100 shows 0.1 and 60 of 100 shows
  // 0.6. A total of 0 or less, an unknown length, changes nothing.
  if (total > 0 && received < total) {
    progressView_->setHidden(false);
    progressView_->setProgress(
        std::max(Look::kMinimumProgress, static_cast<double>(received) / static_cast<double>(total)));
    return;
  }
  // Received reached the total, so the bar goes and the size line is recomputed, where the cache
  // check can now show the done text.
  if (total > 0) {
    hideProgress();
    updateSizeLine();
  }
}

void ZOVShareResourceCell::hideProgress() {
  if (progressView_) progressView_->setHidden(true);
}

void ZOVShareResourceCell::operateClick() {
  // With no action set, a click does nothing.
  if (downingCellOperateClick_) downingCellOperateClick_(*this);
}
