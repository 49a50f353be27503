/*
 * Draws one table row of the staff grid. drawCell asks the data source for the person in each of
 * the two slots. makeTile builds a slot's frame and background once, and fill builds the avatar,
 * labels and tap area once and then sets their content for the person shown. Because cells are
 * reused, the views stay, and each draw changes only their text, images, hidden state and tags. A
 * tap reports the tile's tag to tileTapped, which looks the person up again and hands them to the
 * delegate.
 */
#include "Staff/ZOVStaffCell.h"

#include "Core/Utility.h"
#include "Model/PhotoObj.h"
#include "Staff/StaffListLook.h"
#include "Toolkit/PhotoView.h"
#include "platform/graphics/image.h"

using namespace platform;
using namespace platform::ui;
namespace Look = StaffListLook;

ZOVStaffCell::ZOVStaffCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  // Rows show no selection highlight.
  setSelectionStyle(TableViewCellSelectionStyle::None);
  setBackgroundColor(Color::clear());
}

ZOVStaffCell::Tile& ZOVStaffCell::makeTile(int slot) {
  Tile& t = tiles_[static_cast<std::size_t>(slot)];
  // A tile that already exists is returned unchanged, so a reused cell does not stack its views
  // again.
  if (t.view) return t;
  contentView()->setBackgroundColor(Color::clear());
  // The x position is left + slot × step, so slot 1 sits one step to the right of slot 0.
  t.view = std::make_shared<View>(Rect{Look::kTileLeft + slot * Look::kTileStep, Look::kTileTop,
                                       Look::kTileSize.width, Look::kTileSize.height});
  t.view->setBackgroundColor(Color::clear());
  t.background = std::make_shared<ImageView>(Rect{{0, 0}, Look::kTileSize});
  t.view->addSubview(t.background);
  contentView()->addSubview(t.view);
  return t;
}

void ZOVStaffCell::drawCell() {
  auto source = dataSource_.lock();
  for (int slot = 0; slot < 2; ++slot) {
    Tile& t = makeTile(slot);
    // A missing data source, or no person in the slot, hides the tile; for example, the right slot
    // in a section's last row when its count is odd.
    auto staff = source ? source->appForSection(section_, row_, slot) : nullptr;
    if (!staff) {
      t.view->setHidden(true);
      continue;
    }
    t.view->setHidden(false);
    fill(t, *staff);
    // The tag is base + 2 × row + slot, so the right slot of row 3 gets base + 7.
    t.tapArea->setTag(Look::kTapTagBase + 2 * row_ + slot);
  }
}

void ZOVStaffCell::fill(Tile& t, const ZOVStaff& staff) {
  // A label is made only when missing, and its style is applied once, when it is made.
  auto label = [&](std::shared_ptr<Label>& l, const Rect& frame, void (*style)(Label&)) {
    if (l) return;
    l = std::make_shared<Label>(frame);
    l->setBackgroundColor(Color::clear());
    style(*l);
    t.view->addSubview(l);
  };
  if (!t.avatar) {
    t.avatar = PhotoView::userAvatarView();
    t.avatar->setFrame(Look::kAvatar);
    t.avatar->setImgPlaceHolder(Look::kAvatarPlaceholder);
    t.avatar->setNeedSpinner(false);
    t.avatar->setUserInteractionEnabled(false);
    t.view->addSubview(t.avatar);
  }
  label(t.name, Look::kName, &Utility::set47_16ForUiLabel);
  label(t.reportCount, Look::kReportCount, &Utility::seta1_13ForUiLabel);
  label(t.customerCount, Look::kCustomerCount, &Utility::seta1_13ForUiLabel);
  label(t.instructionCount, Look::kInstructionCount, &Utility::seta1_13ForUiLabel);
  label(t.mobile, Look::kMobile, &Utility::seta1_13ForUiLabel);
  // Centred over its caption ("日报") below it.
  t.reportCount->setTextAlignment(TextAlignment::Center);
  if (!t.tapArea) {
    t.tapArea = std::make_shared<Button>(Rect{{0, 0}, Look::kTileSize});
    t.tapArea->setBackgroundColor(Color::clear());
    // The handler holds a weak pointer, so there is no cycle from cell to button to handler and
    // back to the cell.
    std::weak_ptr<ZOVStaffCell> weak = std::static_pointer_cast<ZOVStaffCell>(shared_from_this());
    t.tapArea->addTarget(weak, [weak](Control& c) {
      // The tag is read at tap time, so the handler sees the tag from the latest drawCell.
      if (auto self = weak.lock()) self->tileTapped(c.tag());
    }, ControlEvent::TouchUpInside);
    t.view->addSubview(t.tapArea);
  }

  // A new photo object is made on each fill, with its poid set to "Staff" plus the id, for example
  // "Staff42".
  auto photo = std::make_shared<PhotoObj>();
  photo->setPoid("Staff" + std::to_string(staff.staffID()));
  photo->setImgURL(staff.avatar());
  t.avatar->setPhoto11(photo);
  t.name->setText(staff.realname());
  t.reportCount->setText(std::to_string(staff.reportNum()));
  t.customerCount->setText(std::to_string(staff.customerNum()));
  t.instructionCount->setText(std::to_string(staff.instructionNum()));
  t.mobile->setText(staff.mobile());
  // Any non-zero isLogin counts as signed in.
  const bool signedIn = staff.isLogin() != 0;
  t.background->setImage(Image::named(signedIn ? Look::kTileImage : Look::kTileImageNo));
  // When the person is not signed in, the counts and mobile are hidden, and only the avatar and
  // name stay.
  for (auto* l : {&t.reportCount, &t.customerCount, &t.instructionCount, &t.mobile}) (*l)->setHidden(!signedIn);
}

void ZOVStaffCell::tileTapped(int tag) {
  auto source = dataSource_.lock();
  auto d = delegate_.lock();
  if (!source || !d) return;
  // The tag holds the person's index in the section: row 0 and that index.
  if (auto staff = source->appForSection(section_, 0, tag - Look::kTapTagBase)) d->showDatailView(staff);
}
