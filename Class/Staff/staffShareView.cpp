/*
 * Builds the action sheet's buttons, lays them out in a grid just below the screen, slides the
 * sheet up over a dimming layer and back down, and turns a button's tag into the matching delegate
 * call. build must run after the object is shared, because its handlers hold weak pointers to it.
 * show lays out the frame that showInView then slides up, and leaving_ makes dismissal and taps
 * happen at most once.
 */
#include "Staff/staffShareView.h"

#include "Staff/StaffListLook.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;
namespace Look = StaffListLook;

const staffShareView::ButtonSpec staffShareView::kButtons[7] = {
    {"电话", "icon_yuangong_phone_p", "icon_yuangong_phone_n"},
    {"短信", "icon_yuangong_sms_p", "icon_yuangong_sms_n"},
    {"员工日报", "icon_yuangong_daily_p", "icon_yuangong_daily_n"},
    {"员工轨迹", "icon_yuangong_trace_p", "icon_yuangong_trace_n"},
    {"销售记录", "icon_yuangong_record_p", "icon_yuangong_record_n"},
    {"编辑信息", "icon_yuangong_edit_p", "icon_yuangong_edit_n"},
    {"他的下属", "icon_yuangong_ys_p", "icon_yuangong_ys_n"},
};

std::shared_ptr<staffShareView> staffShareView::initWithFrame(const Rect& frame, bool isAdmin) {
  // The object is shared before build runs, because build calls shared_from_this.
  auto sheet = std::make_shared<staffShareView>(platform::ConstructionKey<staffShareView>{});
  sheet->setFrame(frame);
  sheet->build(isAdmin);
  return sheet;
}

void staffShareView::build(bool isAdmin) {
  isAdmin_ = isAdmin;
  // The last button is added only for admins, so tags 0 to 5 always exist and tag 6 only when
  // isAdmin is true.
  const int count = isAdmin ? 7 : 6;
  std::weak_ptr<staffShareView> weak = std::static_pointer_cast<staffShareView>(shared_from_this());

  backgroundView_ = std::make_shared<View>(bounds());
  backgroundView_->setBackgroundColor(Look::kSheetColor);
  backgroundView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  addSubview(backgroundView_);

  for (int i = 0; i < count; ++i) {
    const auto& action = kButtons[i];
    auto button = CustomActionSheetButton::shareButtonWithImage(Image::named(action.image),
                                                                Image::named(action.highlightedImage), action.title);
    button->setFrame({0, 0, Look::kSheetButtonSize.width, Look::kSheetButtonSize.height});
    button->setTag(i);
    button->setBackgroundColor(Color::clear());
    // The handlers capture a weak pointer, so the buttons the sheet owns never keep the sheet
    // alive.
    button->addTarget(weak, [weak](Control& c) {
      if (auto self = weak.lock()) self->buttonTouched(static_cast<CustomActionSheetButton&>(c));
    }, ControlEvent::TouchDown);
    button->addTarget(weak, [weak](Control& c) {
      if (auto self = weak.lock()) self->buttonTapped(c.tag());
    }, ControlEvent::TouchUpInside);
    buttons_.push_back(button);
    addSubview(button);
  }

  const Size screen = Device::current().screenSize();
  // The dimming layer covers the whole screen, so any tap outside the sheet lands on it and
  // dismisses.
  closeLayer_ = std::make_shared<Button>(Rect{0, 0, screen.width, screen.height});
  closeLayer_->setBackgroundColor(Look::kCloseLayerColor);
  closeLayer_->addTarget(weak, [weak](Control&) {
    if (auto self = weak.lock()) self->dismiss();
  }, ControlEvent::TouchUpInside);
}

void staffShareView::show() {
  if (buttons_.empty()) return;
  const Size button = buttons_.front()->frame().size;
  const double w = button.width, h = button.height;
  const int n = static_cast<int>(buttons_.size());
  // Rows are rounded up; for example, with kSheetColumns of 4, seven buttons give 6/4+1 = 2 rows
  // and six buttons also give 2.
  const int rows = (n - 1) / Look::kSheetColumns + 1;
  const Size screen = Device::current().screenSize();
  // The sheet starts with its top at the screen's bottom edge, hidden, so showInView can slide it
  // up by its own height.
  setFrame({0, screen.height, screen.width, rows * (h + Look::kSheetLine)});
  const double width = frame().width();
  const double margin = (width - (Look::kSheetColumns * w + Look::kSheetGaps)) / 2;
  for (int i = 0; i < n; ++i) {
    Point origin;
    if (n >= 5) {
      // Button i goes to column i % kSheetColumns and row i / kSheetColumns; for example, with 4
      // columns, i=5 sits in column 1 of row 1.
      origin = {margin + (w + Look::kSheetButtonGap) * (i % Look::kSheetColumns), (h + Look::kSheetLine) * (i / Look::kSheetColumns)};
    } else {
      // One short row: spread evenly between the margins.
      const double step = n > 1 ? w + (width - 2 * margin - n * w) / (n - 1) : 0;
      origin = {margin + step * i, 0};
    }
    buttons_[static_cast<std::size_t>(i)]->setFrame({origin, button});
  }

  // Old lines are removed first so calling show again does not stack grid lines.
  for (auto& line : lines_) line->removeFromSuperview();
  lines_.clear();
  const Color lineColor = Look::kSheetLineColor;
  auto addLine = [&](const Rect& r) {
    auto line = std::make_shared<View>(r);
    line->setBackgroundColor(lineColor);
    line->setUserInteractionEnabled(false);
    addSubview(line);
    lines_.push_back(line);
  };
  // Each horizontal line sits at the top of a row, one per row.
  for (double y = 0; y < frame().height(); y += h + Look::kSheetLine) addLine({0, y, width, Look::kSheetLine});
  for (int i = 0; i < Look::kSheetColumns; ++i)
    addLine({(w + Look::kSheetButtonGap) * i, 0, Look::kSheetLine, frame().height()});
}

void staffShareView::showInView(const std::shared_ptr<View>& view) {
  if (!view) return;
  // The layer is added before the sheet, so it lies beneath the sheet and dims everything else.
  view->addSubview(closeLayer_);
  view->addSubview(sharedAs<View>());
  const double height = frame().height();
  auto self = std::static_pointer_cast<staffShareView>(shared_from_this());
  // The animation keeps a strong pointer, so the sheet stays alive until the slide ends.
  View::animate(Look::kSheetSlide, [self, height] {
    Rect f = self->frame();
    f.origin.y -= height;
    self->setFrame(f);
  });
}

void staffShareView::dismiss() {
  // Once leaving, further dismiss calls, such as a layer tap during the slide, are ignored.
  if (leaving_) return;
  leaving_ = true;
  const double height = frame().height();
  auto self = std::static_pointer_cast<staffShareView>(shared_from_this());
  View::animate(
      Look::kSheetSlide,
      [self, height] {
        Rect f = self->frame();
        f.origin.y += height;
        self->setFrame(f);
      },
      [self](bool) {
        // Both views leave only after the slide down has finished.
        self->closeLayer_->removeFromSuperview();
        self->removeFromSuperview();
      });
}

void staffShareView::buttonTouched(CustomActionSheetButton& button) {
  // The pressed look is set on touch down and is not undone here, since a tap dismisses the sheet.
  button.imgButton()->setSelected(true);
  button.titleLabel()->setTextColor(Look::kPressedTitle);
}

void staffShareView::buttonTapped(int tag) {
  // After the first tap the sheet is leaving, so later taps call no delegate method.
  if (leaving_) return;
  // The sheet slides away even when no delegate is set.
  dismiss();
  auto d = delegate();
  if (!d) return;
  switch (tag) {
    case Tel: d->tel(); break;
    case Sms: d->sms(); break;
    case WorkReport: d->goWorkReport(); break;
    case Locus: d->goLocusView(); break;
    case Trace: d->gotrace(); break;
    case Edit: d->editStaff(); break;
    case Subordinates: d->getSubordinateStaffList(); break;
    default: break;
  }
}
