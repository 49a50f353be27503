/*
 * Keeps a row count and a selected row for each column and turns drags, taps and code into
 * selections. reloadAllComponents sizes wheels_ from the data source and reloadComponent re-reads
 * one column, pulling its selection into range. selectRow moves a column silently, while settle,
 * reached from a pan's end, a tap or userSelectRow, also calls the delegate's did-select. During a
 * pan, panComponent_ and dragOffset_ let draw show that column at the finger's offset rather than
 * at its selected row. Titles are asked of the delegate on every draw.
 */
#include "platform/ui/picker_view.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/painter.h"

namespace platform::ui {

namespace {
constexpr double kStandardHeights[] = {162, 180, 216};
constexpr double kSideMargin = 9;
constexpr double kComponentGap = 5;
const Font& rowFont() {
  static const Font f = Font::systemFont(20);
  return f;
}
}  // namespace

// Picks the nearest standard height. The strict comparison keeps the earlier one on a tie, so 198,
// which is 18 from both 180 and 216, gives 180.
double PickerView::standardHeight(double requested) {
  double best = kStandardHeights[0];
  for (double h : kStandardHeights)
    if (std::abs(h - requested) < std::abs(best - requested)) best = h;
  return best;
}

PickerView::PickerView() : PickerView(Rect{0, 0, 320, 216}) {}

PickerView::PickerView(const Rect& frame) : View(frame) {
  // View(frame) stored the raw frame; this call snaps the height, so a request for 200 becomes
  // 216.
  setFrame(frame);
  setBackgroundColor(Color::white());
  setClipsToBounds(true);
  // The recognizer is made here but attached in didMoveToSuperview. Its target finds the picker
  // through g.view(), so it holds no pointer to the picker.
  pan_ = std::make_shared<PanGestureRecognizer>();
  pan_->addTarget({}, [](GestureRecognizer& g) {
    if (auto p = std::dynamic_pointer_cast<PickerView>(g.view())) p->panChanged(static_cast<PanGestureRecognizer&>(g));
  });
}

void PickerView::didMoveToSuperview() {
  // Attaches the recognizer only on the first move into a superview.
  if (!pan_->view()) addGestureRecognizer(pan_);
}

void PickerView::setFrame(const Rect& frame) {
  View::setFrame({frame.origin, {frame.width(), standardHeight(frame.height())}});
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> d) {
  dataSource_ = std::move(d);
  reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> d) {
  delegate_ = std::move(d);
  setNeedsDisplay();
}

void PickerView::setShowsSelectionIndicator(bool s) {
  if (!assignIfChanged(showsSelectionIndicator_, s)) return;
  setNeedsDisplay();
}

int PickerView::numberOfRowsInComponent(int component) const {
  if (component < 0 || component >= numberOfComponents()) return 0;
  return wheels_[static_cast<std::size_t>(component)].rows;
}

void PickerView::reloadAllComponents() {
  auto ds = dataSource();
  // A missing data source or a negative count gives no columns. resize keeps the wheels of columns
  // that remain, so their selections survive; new ones start at row 0.
  const int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
  wheels_.resize(static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) reloadComponent(c);
  setNeedsDisplay();
}

void PickerView::reloadComponent(int component) {
  if (component < 0 || component >= numberOfComponents()) return;
  auto ds = dataSource();
  auto& w = wheels_[static_cast<std::size_t>(component)];
  w.rows = ds ? std::max(0, ds->pickerViewNumberOfRowsInComponent(*this, component)) : 0;
  // A selection of 7 in a column cut to 5 rows becomes 4; a column with 0 rows holds 0.
  w.selected = std::clamp(w.selected, 0, std::max(0, w.rows - 1));
  setNeedsDisplay();
}

int PickerView::selectedRowInComponent(int component) const {
  if (component < 0 || component >= numberOfComponents()) return -1;
  const auto& w = wheels_[static_cast<std::size_t>(component)];
  // A column with no rows reports -1, though its selected field holds 0.
  return w.rows > 0 ? w.selected : -1;
}

void PickerView::selectRow(int row, int component, bool) {
  if (component < 0 || component >= numberOfComponents()) return;
  auto& w = wheels_[static_cast<std::size_t>(component)];
  if (w.rows <= 0) return;
  // A row of -3 becomes 0, and one past the end becomes the last row.
  w.selected = std::clamp(row, 0, w.rows - 1);
  setNeedsDisplay();
}

std::string PickerView::titleForRow(int row, int component) const {
  auto d = delegate();
  if (!d) return "?";
  auto t = d->pickerViewTitleForRow(const_cast<PickerView&>(*this), row, component);
  return t ? *t : "?";
}

void PickerView::settle(int component, int row) {
  if (component < 0 || component >= numberOfComponents()) return;
  auto& w = wheels_[static_cast<std::size_t>(component)];
  if (w.rows <= 0) return;
  w.selected = std::clamp(row, 0, w.rows - 1);
  setNeedsDisplay();
  // Holds the picker while the delegate runs, in case the delegate drops its own reference.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->pickerViewDidSelectRow(*this, w.selected, component);
}

void PickerView::userSelectRow(int row, int component) { settle(component, row); }

Rect PickerView::componentRect(int component) const {
  const int n = numberOfComponents();
  if (component < 0 || component >= n) return {};
  const Rect b = bounds();
  // With 320 points and 2 columns: (320 - 18 - 5) / 2 = 148.5 wide, and column 1 starts at 9 +
  // 153.5 = 162.5. The check above keeps n from being 0.
  const double width = (b.width() - 2 * kSideMargin - (n - 1) * kComponentGap) / n;
  return {b.x() + kSideMargin + component * (width + kComponentGap), b.y(), width, b.height()};
}

int PickerView::componentAtPoint(Point p) const {
  for (int c = 0; c < numberOfComponents(); ++c)
    if (componentRect(c).contains(p)) return c;
  return -1;
}

void PickerView::panChanged(PanGestureRecognizer& pan) {
  switch (pan.state()) {
    case GestureState::Began: {
      panComponent_ = componentAtPoint(pan.locationInView(this));
      if (panComponent_ < 0) return;
      // The offset in points is the selected row times the row height: row 3 starts at 96.
      panStartOffset_ = wheels_[static_cast<std::size_t>(panComponent_)].selected * kRowHeight;
      dragOffset_ = panStartOffset_;
      break;
    }
    case GestureState::Changed: {
      if (panComponent_ < 0) return;
      const int rows = wheels_[static_cast<std::size_t>(panComponent_)].rows;
      const double max = std::max(0, rows - 1) * kRowHeight;
      // Dragging upward (negative y) raises the offset and brings later rows up. The clamp allows
      // one row past either end: with 5 rows it runs from -32 to 160.
      dragOffset_ = std::clamp(panStartOffset_ - pan.translationInView(this).y, -kRowHeight, max + kRowHeight);
      setNeedsDisplay();
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      if (panComponent_ < 0) return;
      const int component = panComponent_;
      panComponent_ = -1;
      // A flick carries the wheel on for a moment before it settles; a calm release stays.
      const double velocity = pan.state() == GestureState::Ended ? pan.velocityInView(this).y : 0;
      // At offset 64 and a release at -1000 points per second, 150 is carried: 214 / 32 = 6.69
      // rounds to row 7, which settle then clamps into range. A calm release at offset 80 gives
      // 2.5, which lround takes to row 3.
      const double carried = std::abs(velocity) >= kFlickVelocity ? -velocity * 0.15 : 0;
      settle(component, static_cast<int>(std::lround((dragOffset_ + carried) / kRowHeight)));
      break;
    }
    default: break;
  }
}

void PickerView::touchesEnded(const TouchList& touches) {
  // A tap (a drag would have taken the touch): the row tapped comes to the band.
  if (touches.empty()) return;
  const Point p = touches.front()->locationInView(this);
  const int c = componentAtPoint(p);
  if (c < 0) return;
  const auto& w = wheels_[static_cast<std::size_t>(c)];
  if (w.rows <= 0) return;
  const double fromCentre = p.y - bounds().midY();
  // A tap 40 points below the centre gives 1.25, so one step, the next row. A tap beyond the first
  // or last row is ignored.
  const int steps = static_cast<int>(std::lround(fromCentre / kRowHeight));
  const int row = w.selected + steps;
  if (row < 0 || row >= w.rows) return;
  settle(c, row);
}

void PickerView::draw(Painter& painter, const Rect&) {
  const Rect b = bounds();
  const double mid = b.midY();
  for (int c = 0; c < numberOfComponents(); ++c) {
    const auto& w = wheels_[static_cast<std::size_t>(c)];
    const Rect cr = componentRect(c);
    // Only the column under the finger draws at dragOffset_; the others draw at their selected
    // row.
    const double offset = c == panComponent_ ? dragOffset_ : w.selected * kRowHeight;
    painter.save();
    painter.clipTo(cr);
    for (int r = 0; r < w.rows; ++r) {
      // This is the top of row r. The selected row's box is centred on mid.
      const double y = mid - kRowHeight / 2 + r * kRowHeight - offset;
      // Skips rows wholly above or below the bounds.
      if (y + kRowHeight < b.y() || y > b.maxY()) continue;
      // Rows fade as they turn away from the band.
      const double away = std::min(1.0, std::abs(y + kRowHeight / 2 - mid) / (b.height() / 2));
      const Color colour = Color::gray(0, 1.0 - 0.7 * away);
      const std::string title = titleForRow(r, c);
      const Size size = rowFont().measure(title, cr.width(), LineBreakMode::TruncateTail);
      painter.drawText(title, {cr.x(), y + (kRowHeight - size.height) / 2, cr.width(), size.height}, rowFont(),
                       colour, TextAlignment::Center, LineBreakMode::TruncateTail);
    }
    painter.restore();
  }
  if (showsSelectionIndicator_) {
    const Color line = Color::gray(0.78);
    // The band's lines lie half a row above and below the centre.
    painter.drawLine({b.x(), mid - kRowHeight / 2}, {b.maxX(), mid - kRowHeight / 2}, line, 0.5);
    painter.drawLine({b.x(), mid + kRowHeight / 2}, {b.maxX(), mid + kRowHeight / 2}, line, 0.5);
  }
}

}  // namespace platform::ui
