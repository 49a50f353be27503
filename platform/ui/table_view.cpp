/*
 * Lays out and draws table cells, and turns a data source's sections and rows into row geometry
 * that a scrolling table fills with cells only where they show. computeGeometry measures every
 * section into the tops of its header, rows and footer. reloadData drops every cell, header and
 * the selection, then measures again and tiles. tile runs after each layout and offset change: it
 * finds the rows overlapping the bounds, returns the cells of rows gone out of view to
 * per-identifier pools, and asks the data source for the incoming rows, which can take cells back
 * from those pools. Headers, footers, the side index and the delete button are placed above the
 * cells, and touches either select rows or reveal the delete button.
 */
#include "platform/ui/table_view.h"
#include "platform/ui/search_bar.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/foundation/localization.h"
#include "platform/graphics/painter.h"
#include "platform/ui/button.h"

namespace platform::ui {

namespace TableLook {
const Color kSelected = Color::gray(0.85);
const Color kDetailText = Color::gray(0.56);
const Color kAccessory = Color::gray(0.78);
const Color kCheckmark = Color::rgb255(0, 122, 255);
constexpr double kSeparatorWidth = 0.5;
constexpr double kTextFontSize = 17;
constexpr double kSubtitleFontSize = 12;
constexpr Color kGroupedBackground = Color::hex(0xefeff4);
constexpr Color kPlainHeaderBackground = Color::hex(0xf7f7f7);
const Color kPlainHeaderText = Color::gray(0.2);
const Color kGroupedHeaderText = Color::gray(0.43);
constexpr double kHeaderFontSize = 14;
constexpr double kGroupedTitleBottom = 6;  // from the title's last line to the section's rows

// A header made for a title: plain, on a tinted strip and centred in it; grouped, in grey
// on the table's ground, just above the section's rows.
class TitleHeader : public View {
 public:
  TitleHeader(const std::string& title, bool grouped) : View(Rect{}), grouped_(grouped) {
    label_ = std::make_shared<Label>(Rect{});
    label_->setText(title);
    label_->setBackgroundColor(Color::clear());
    label_->setFont(grouped ? Font::systemFont(kHeaderFontSize) : Font::boldSystemFont(kHeaderFontSize));
    label_->setTextColor(grouped ? kGroupedHeaderText : kPlainHeaderText);
    setBackgroundColor(grouped ? Color::clear() : kPlainHeaderBackground);
  }
  // Adding a subview needs the header owned by a shared_ptr, which the constructor cannot see.
  static std::shared_ptr<TitleHeader> make(const std::string& title, bool grouped) {
    auto header = std::make_shared<TitleHeader>(title, grouped);
    header->addSubview(header->label_);
    return header;
  }
  void layoutSubviews() override {
    const Rect b = bounds();
    // The label is inset by the cell margin on both sides, so the title lines up with the rows'
    // text.
    const double width = std::max(0.0, b.width() - 2 * TableViewCell::kMargin);
    const double line = label_->font().lineHeight();
    // A grouped title sits at the bottom: in a 40-high header with a 17-point line it starts at 40
    // − 6 − 17 = 17. A plain title is centred: in a 22-high header it starts at round(2.5) = 3.
    const double y = grouped_ ? b.height() - kGroupedTitleBottom - line : std::round((b.height() - line) / 2);
    label_->setFrame({TableViewCell::kMargin, y, width, line});
  }

 private:
  bool grouped_;
  std::shared_ptr<Label> label_;
};

// The side index: the titles stacked down the right edge, centred as a column; a touch or
// a drag over it jumps to the section of the title under the finger.
constexpr Color kIndexText = Color::rgb255(0, 122, 255);
constexpr double kIndexFontSize = 11;
constexpr double kIndexEntryHeight = 14;
constexpr double kSearchSymbolSize = 10;  // a little smaller than a letter, as it reads larger
const Color kDeleteButton = Color::rgb255(255, 59, 48);

class SectionIndex : public View {
 public:
  SectionIndex(TableView& table) : View(Rect{}), table_(table) { setBackgroundColor(Color::clear()); }
  void setTitles(std::vector<std::string> titles) {
    titles_ = std::move(titles);
    setNeedsDisplay();
  }
  // The entries' band: centred in the view, each entry kIndexEntryHeight high (less when
  // the view is too short for all of them).
  double entryHeight() const {
    if (titles_.empty()) return 0;
    return std::min(kIndexEntryHeight, bounds().height() / static_cast<double>(titles_.size()));
  }
  double top() const { return (bounds().height() - entryHeight() * static_cast<double>(titles_.size())) / 2; }
  void draw(Painter& p, const Rect&) override {
    const Font font = Font::boldSystemFont(kIndexFontSize);
    const double h = entryHeight();
    double y = top();
    for (const auto& t : titles_) {
      const double line = font.lineHeight();
      // The search entry is drawn as the magnifier instead of text, at most 10 points across and
      // no larger than the entry.
      if (t == TableView::kIndexSearch) {
        const double side = std::min(kSearchSymbolSize, h);
        drawSearchSymbol(p, {(bounds().width() - side) / 2, y + (h - side) / 2, side, side}, kIndexText);
        y += h;
        continue;
      }
      p.drawText(t, {0, y + (h - line) / 2, bounds().width(), line}, font, kIndexText, TextAlignment::Center);
      y += h;
    }
  }
  void touchesBegan(const TouchList& touches) override { jump(touches); }
  void touchesMoved(const TouchList& touches) override { jump(touches); }
  void touchesEnded(const TouchList&) override {}
  void touchesCancelled(const TouchList&) override {}
  // The finger on the index belongs to it, not to the table's scrolling.
  bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }

 private:
  // A finger above or below the band still lands on the first or last entry. With the band at 105
  // and entries 14 high, a touch at y 140 gives floor(35 / 14) = 2, the third title. A touch at y
  // 50 gives −4, which is clamped to 0.
  void jump(const TouchList& touches) {
    if (touches.empty() || titles_.empty()) return;
    const double y = touches.front()->locationInView(this).y - top();
    const int n = static_cast<int>(titles_.size());
    const int i = std::clamp(static_cast<int>(std::floor(y / entryHeight())), 0, n - 1);
    // The index holds its table only by reference, so the table is kept alive through the jump.
    auto keep = table_.self();
    table_.jumpToSectionIndex(i);
  }
  // A plain reference: the index is a subview that reloadData creates and removes, so it must not
  // outlive the table.
  TableView& table_;  // the index lives inside its table
  std::vector<std::string> titles_;
};
}  // namespace TableLook

// ---- cells ----

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, TableView::kDefaultRowHeight}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  // White ground. The starting frame, 320 wide and one default row high, is replaced by tile when
  // the cell is placed.
  setBackgroundColor(Color::white());
}

std::shared_ptr<View> TableViewCell::contentView() {
  if (!contentView_) {
    // Made on first use and inserted beneath every other subview, so an accessory view added to
    // the cell stays above it.
    contentView_ = std::make_shared<View>(bounds());
    insertSubview(contentView_, 0);
    setNeedsLayout();
  }
  return contentView_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  // Made on first use inside the content view. Layout is marked so the next pass gives it a frame.
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>(Rect{});
    contentView()->addSubview(imageView_);
    setNeedsLayout();
  }
  return imageView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>(Rect{});
    textLabel_->setFont(Font::systemFont(TableLook::kTextFontSize));
    contentView()->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  // The Default style has no detail label, so callers get null and must check for it.
  if (style_ == TableViewCellStyle::Default) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>(Rect{});
    // Subtitle gets a small black line under the text. Any other style gets a grey, text-sized
    // detail aligned to the right.
    const bool subtitle = style_ == TableViewCellStyle::Subtitle;
    detailTextLabel_->setFont(Font::systemFont(subtitle ? TableLook::kSubtitleFontSize : TableLook::kTextFontSize));
    detailTextLabel_->setTextColor(subtitle ? Color::black() : TableLook::kDetailText);
    if (!subtitle) detailTextLabel_->setTextAlignment(TextAlignment::Right);
    contentView()->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessory a) {
  // Returns early when assignIfChanged reports no change. Otherwise both layout (the content width
  // depends on the accessory) and drawing (the drawn chevron or checkmark) are redone.
  if (!assignIfChanged(accessory_, a)) return;
  setNeedsLayout();
  setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  // Setting the same view does nothing. The old view leaves the cell before the new one is added.
  if (view == accessoryView_) return;
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
  setNeedsDisplay();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle s) {
  if (!assignIfChanged(selectionStyle_, s)) return;
  // The style only shows while the cell is selected, so only then is a redraw needed.
  if (selected_) setNeedsDisplay();
}

void TableViewCell::setSelected(bool selected, bool animated) {
  if (!assignIfChanged(selected_, selected)) return;
  if (selectionStyle_ != TableViewCellSelectionStyle::None) setNeedsDisplay();
}

// A dequeued cell comes back unselected. tile sets the right selection again when it places the
// cell.
void TableViewCell::prepareForReuse() { setSelected(false, false); }

void TableViewCell::setSeparator(bool shown, const Color& color) {
  // Kept in a variable so that the colour's assignIfChanged always runs. A single || would skip
  // storing the colour whenever `shown` changed.
  const bool changed = assignIfChanged(separatorShown_, shown);
  if (!assignIfChanged(separatorColor_, color) && !changed) return;
  setNeedsDisplay();
}

void TableViewCell::setGroupEdges(bool first, bool last) {
  const bool changed = assignIfChanged(firstInGroup_, first);
  if (!assignIfChanged(lastInGroup_, last) && !changed) return;
  setNeedsDisplay();
}

void TableViewCell::layoutSubviews() {
  const Rect b = bounds();
  Rect content{0, 0, b.width(), b.height()};
  if (accessoryView_) {
    const Size s = accessoryView_->frame().size;
    // The accessory view keeps its own size and sits kMargin from the right edge, vertically
    // centred. The content view ends where it begins.
    const double x = std::max(0.0, b.width() - kMargin - s.width);
    accessoryView_->setFrame({x, std::round((b.height() - s.height) / 2), s.width, s.height});
    content.size.width = x;
  } else if (accessory_ != TableViewCellAccessory::None) {
    // A drawn accessory takes kAccessoryWidth from the content's right end.
    content.size.width = std::max(0.0, b.width() - kAccessoryWidth);
  }
  if (contentView_) contentView_->setFrame(content);
  double textX = kMargin;
  if (imageView_ && !imageView_->image().size().isEmpty()) {
    // The image is scaled to fit the content's height, keeping its aspect. A 40 × 60 image in a
    // 44-high row becomes 44 high and 40 × 44 / 60 ≈ 29.3 wide, and the text starts kMargin after
    // it.
    const Size s = imageView_->image().size();
    const double h = std::min(s.height, content.height());
    const double w = s.height > 0 ? s.width * h / s.height : 0;
    imageView_->setFrame({kMargin, std::round((content.height() - h) / 2), w, h});
    textX = kMargin + w + kMargin;
  } else if (imageView_) {
    // An image view with an empty image collapses to a zero frame, and the text keeps the left
    // margin.
    imageView_->setFrame({});
  }
  const double textW = std::max(0.0, content.width() - textX - kMargin);
  const bool hasDetail = detailTextLabel_ && !detailTextLabel_->text().empty();
  // The two lines are centred as one block: 20- and 14-point lines in a 44-high row start at
  // round((44 − 34) / 2) = 5.
  if (style_ == TableViewCellStyle::Subtitle && hasDetail) {
    const double h1 = textLabel_ ? textLabel_->font().lineHeight() : 0;
    const double h2 = detailTextLabel_->font().lineHeight();
    const double top = std::round((content.height() - h1 - h2) / 2);
    if (textLabel_) textLabel_->setFrame({textX, top, textW, h1});
    detailTextLabel_->setFrame({textX, top + h1, textW, h2});
    return;
  }
  if (textLabel_) textLabel_->setFrame({textX, 0, textW, content.height()});
  if (detailTextLabel_) {
    if (style_ == TableViewCellStyle::Value1 && hasDetail) {
      // The detail takes what it needs at the right; the text keeps the rest.
      const double need = std::min(textW, std::ceil(detailTextLabel_->sizeThatFits({textW, content.height()}).width));
      detailTextLabel_->setFrame({textX + textW - need, 0, need, content.height()});
      if (textLabel_) textLabel_->setFrame({textX, 0, std::max(0.0, textW - need - 6), content.height()});
    } else {
      // In any other case the detail is collapsed to a zero frame.
      detailTextLabel_->setFrame({});
    }
  }
}

void TableViewCell::draw(Painter& p, const Rect& rect) {
  const Rect b = bounds();
  // The selection fill is drawn first, so the accessory and the separators show on top of it.
  if (selected_ && selectionStyle_ != TableViewCellSelectionStyle::None) p.fillRect(b, TableLook::kSelected);
  const double midY = b.height() / 2;
  const double ax = b.width() - kMargin;
  // A view of the cell's own stands in for the drawn accessory.
  switch (accessoryView_ ? TableViewCellAccessory::None : accessory_) {
    case TableViewCellAccessory::None: break;
    case TableViewCellAccessory::DisclosureIndicator:
      p.drawPolyline({{ax - 7, midY - 6.5}, {ax - 0.5, midY}, {ax - 7, midY + 6.5}}, TableLook::kAccessory, 2);
      break;
    case TableViewCellAccessory::Checkmark:
      p.drawPolyline({{ax - 13, midY}, {ax - 8.5, midY + 4.5}, {ax, midY - 5}}, TableLook::kCheckmark, 2);
      break;
  }
  if (separatorShown_) {
    const double y = b.height() - TableLook::kSeparatorWidth / 2;
    // The bottom separator starts at the margin, except under a group's last row, where it runs
    // the full width. A group's first row also gets a full-width line at its top.
    p.drawLine({lastInGroup_ ? 0 : kMargin, y}, {b.width(), y}, separatorColor_, TableLook::kSeparatorWidth);
    if (firstInGroup_) {
      const double top = TableLook::kSeparatorWidth / 2;
      p.drawLine({0, top}, {b.width(), top}, separatorColor_, TableLook::kSeparatorWidth);
    }
  }
}

// ---- the table ----

TableView::TableView() { setAlwaysBounceVertical(true); }
TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  setAlwaysBounceVertical(true);
  // Only the grouped style changes the ground, to the grey that groups sit on.
  if (style_ == TableViewStyle::Grouped) setBackgroundColor(TableLook::kGroupedBackground);
}
TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
  // Marks the table unloaded, so the next layoutSubviews reloads from the new source.
  dataSource_ = std::move(d);
  if (loaded_) setNeedsLayout();
  loaded_ = false;
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  // The same object also becomes the scroll view's delegate, so it hears the scroll events as
  // well.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d));
  delegate_ = std::move(d);
  if (loaded_) setNeedsLayout();
  loaded_ = false;
}

void TableView::setRowHeight(double h) {
  // Negative heights are stored as 0. A change reloads only a table that has already loaded.
  if (!assignIfChanged(rowHeight_, std::max(0.0, h))) return;
  if (loaded_) reloadData();
}

void TableView::setSectionHeaderHeight(double h) {
  // Any negative height is stored as kAutomaticDimension.
  if (!assignIfChanged(sectionHeaderHeight_, h >= 0 ? h : kAutomaticDimension)) return;
  if (loaded_) reloadData();
}

void TableView::setSectionFooterHeight(double h) {
  if (!assignIfChanged(sectionFooterHeight_, h >= 0 ? h : kAutomaticDimension)) return;
  if (loaded_) reloadData();
}

void TableView::setSeparatorStyle(TableViewSeparatorStyle s) {
  if (!assignIfChanged(separatorStyle_, s)) return;
  // Only the cells on screen are updated here; tile gives the current style to each cell it
  // places.
  for (auto& [path, cell] : visible_) cell->setSeparator(s == TableViewSeparatorStyle::SingleLine, separatorColor_);
}

void TableView::setSeparatorColor(const Color& c) {
  if (!assignIfChanged(separatorColor_, c)) return;
  for (auto& [path, cell] : visible_)
    cell->setSeparator(separatorStyle_ == TableViewSeparatorStyle::SingleLine, separatorColor_);
}

void TableView::computeGeometry() {
  sections_.clear();
  auto ds = dataSource();
  auto d = delegate();
  // A missing data source, or a negative section count, gives no sections. Negative row counts are
  // likewise treated as 0.
  const int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  sections_.reserve(static_cast<std::size_t>(count));
  double y = 0;
  // Uses the delegate's answer, or the fallback when there is none. A non-finite height counts as
  // 0, and a negative one is raised to 0.
  auto height = [](std::optional<double> answer, double fallback) {
    const double h = answer.value_or(fallback);
    return std::isfinite(h) ? std::max(0.0, h) : 0.0;
  };
  const bool grouped = style_ == TableViewStyle::Grouped;
  const double footerFallback =
      sectionFooterHeight_ >= 0 ? sectionFooterHeight_ : (grouped ? kGroupedSectionGap : 0);
  for (int s = 0; s < count; ++s) {
    Section sec;
    sec.top = y;
    sec.headerTitle = ds->tableViewTitleForHeaderInSection(*this, s).value_or("");
    double headerFallback = sectionHeaderHeight_;
    if (headerFallback < 0) {
      // The header fallback is the set height. When none is set, a titled section gets the titled
      // header height and an untitled one gets the group gap in grouped style or nothing in plain.
      if (!sec.headerTitle.empty()) headerFallback = grouped ? kGroupedTitledHeaderHeight : kTitledHeaderHeight;
      else headerFallback = grouped ? kGroupedSectionGap : 0;
    }
    sec.headerHeight = height(d ? d->tableViewHeightForHeaderInSection(*this, s) : std::nullopt, headerFallback);
    const int rows = std::max(0, ds->tableViewNumberOfRowsInSection(*this, s));
    sec.rowTops.reserve(static_cast<std::size_t>(rows) + 1);
    y += sec.headerHeight;
    // rowTops holds rows + 1 values: each row's top, then the end of the last row. A header of 28
    // and three rows of 44 give {28, 72, 116, 160}.
    sec.rowTops.push_back(y);
    for (int r = 0; r < rows; ++r) {
      y += height(d ? d->tableViewHeightForRowAtIndexPath(*this, {s, r}) : std::nullopt, rowHeight_);
      sec.rowTops.push_back(y);
    }
    sec.footerHeight = height(d ? d->tableViewHeightForFooterInSection(*this, s) : std::nullopt, footerFallback);
    y += sec.footerHeight;
    sections_.push_back(std::move(sec));
  }
}

void TableView::reloadData() {
  if (tiling_) {
    // Asked from inside a cell's making: reload at the next layout, not under the tiling.
    loaded_ = false;
    setNeedsLayout();
    return;
  }
  // Keeps the table alive while data source and cell calls run.
  auto keep = self();
  loaded_ = true;
  if (selected_) {
    if (auto c = cellForRowAtIndexPath(*selected_)) c->setSelected(false, false);
  }
  selected_.reset();
  touchedRow_.reset();
  hideDeleteConfirmation();
  // std::exchange empties visible_ first, so every cell goes to its pool and tile later starts
  // from no cells.
  for (auto& [path, cell] : std::exchange(visible_, {})) enqueue(cell);
  for (auto& [key, view] : std::exchange(sectionViews_, {})) view->removeFromSuperview();
  computeGeometry();
  // The side index follows the data source's titles. It is made on first use and removed when the
  // titles are empty.
  indexTitles_ = dataSource() ? dataSource()->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
  if (indexTitles_.empty() && indexView_) {
    indexView_->removeFromSuperview();
    indexView_.reset();
  } else if (!indexTitles_.empty()) {
    if (!indexView_) {
      indexView_ = std::make_shared<TableLook::SectionIndex>(*this);
      addSubview(indexView_);
    }
    static_cast<TableLook::SectionIndex&>(*indexView_).setTitles(indexTitles_);
  }
  const double height = sections_.empty() ? 0 : sections_.back().end();
  // The content is as wide as the view, so the table scrolls only vertically.
  setContentSize({bounds().width(), height});
  tile();
}

int TableView::numberOfRowsInSection(int section) const {
  // Sections out of range have no rows, so isRow rejects them.
  if (section < 0 || section >= numberOfSections()) return 0;
  return sections_[static_cast<std::size_t>(section)].rows();
}

std::vector<TableView::Section>::const_iterator TableView::firstSectionEndingBelow(double y) const {
  // Sections are stored in order, so their ends ascend. upper_bound gives the first section ending
  // after y. A y exactly at a section's end belongs to the next section: with ends 160 and 300, y
  // 160 finds the second.
  return std::upper_bound(sections_.begin(), sections_.end(), y, [](double at, const Section& s) { return at < s.end(); });
}

bool TableView::isRow(IndexPath p) const { return p.row >= 0 && p.row < numberOfRowsInSection(p.section); }

Rect TableView::rectForRowAtIndexPath(IndexPath p) const {
  if (!isRow(p)) return {};
  const auto& sec = sections_[static_cast<std::size_t>(p.section)];
  const double top = sec.rowTops[static_cast<std::size_t>(p.row)];
  return {0, top, bounds().width(), sec.rowTops[static_cast<std::size_t>(p.row) + 1] - top};
}

Rect TableView::rectForSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const auto& sec = sections_[static_cast<std::size_t>(section)];
  return {0, sec.top, bounds().width(), sec.end() - sec.top};
}

Rect TableView::rectForHeaderInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const auto& sec = sections_[static_cast<std::size_t>(section)];
  return {0, sec.top, bounds().width(), sec.headerHeight};
}

Rect TableView::rectForFooterInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const auto& sec = sections_[static_cast<std::size_t>(section)];
  return {0, sec.rowsEnd(), bounds().width(), sec.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
  // The first section whose end lies below the point, then the row by its top.
  auto sec = firstSectionEndingBelow(p.y);
  // Points in a header or footer, or beyond the last section, are on no row.
  if (sec == sections_.end() || p.y < sec->rowsTop() || p.y >= sec->rowsEnd()) return std::nullopt;
  auto next = std::upper_bound(sec->rowTops.begin(), sec->rowTops.end(), p.y);
  // The row is the last top at or above y. With tops {28, 72, 116, 160}, y 80 gives upper_bound at
  // 116 (index 2), so row 1.
  const int row = static_cast<int>(next - sec->rowTops.begin()) - 1;
  return IndexPath{static_cast<int>(sec - sections_.begin()), row};
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = pool_.find(identifier);
  // Returns null when no pooled cell has this identifier; the data source then makes a new cell.
  if (it == pool_.end() || it->second.empty()) return nullptr;
  auto cell = std::move(it->second.back());
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  // The cell leaves the table but stays alive in its identifier's pool.
  cell->removeFromSuperview();
  pool_[cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) const {
  auto it = visible_.find(path);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> out;
  out.reserve(visible_.size());
  for (const auto& [path, cell] : visible_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  out.reserve(visible_.size());
  for (const auto& [path, cell] : visible_) out.push_back(path);
  return out;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  // A linear search over the cells on screen; a cell that is only pooled has no path.
  for (const auto& [path, c] : visible_)
    if (c.get() == &cell) return path;
  return std::nullopt;
}

std::size_t TableView::cellsAlive() const {
  // Cells fading out after a delete are in neither map until their fade ends, so they are not
  // counted.
  std::size_t n = visible_.size();
  for (const auto& [id, cells] : pool_) n += cells.size();
  return n;
}

void TableView::tile() {
  // Re-entry is refused while cells are being made, because the data source's calls can lead back
  // here.
  if (!loaded_ || tiling_) return;
  tiling_ = true;
  auto keep = self();
  const Rect visible = bounds();
  const double width = visible.width();
  // Rows that show now: every section overlapping the view, from its first row in view.
  std::vector<std::pair<IndexPath, Rect>> wanted;
  auto first = firstSectionEndingBelow(visible.minY());
  for (auto sec = first; sec != sections_.end() && sec->top < visible.maxY(); ++sec) {
    const int s = static_cast<int>(sec - sections_.begin());
    // Each overlapping section starts at the row containing the view's top, found by upper_bound
    // on the tops minus one, and never before row 0.
    auto from = std::upper_bound(sec->rowTops.begin(), sec->rowTops.end(), visible.minY());
    int r = std::max(0, static_cast<int>(from - sec->rowTops.begin()) - 1);
    for (; r < sec->rows(); ++r) {
      const double top = sec->rowTops[static_cast<std::size_t>(r)];
      const double bottom = sec->rowTops[static_cast<std::size_t>(r) + 1];
      if (top >= visible.maxY()) break;
      // Rows ending at or above the view's top are skipped, as are rows of zero height.
      if (bottom <= visible.minY() || bottom <= top) continue;
      wanted.push_back({{s, r}, {0, top, width, bottom - top}});
    }
  }
  // Cells of rows gone out of view go back to their pools first, so the data source can
  // take them for the rows coming in.
  for (auto it = visible_.begin(); it != visible_.end();) {
    // Found by a linear scan of the wanted rows for each cell on screen.
    const bool stays = std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first == it->first; });
    if (stays) {
      ++it;
    } else {
      enqueue(it->second);
      it = visible_.erase(it);
    }
  }
  auto ds = dataSource();
  const bool separators = separatorStyle_ == TableViewSeparatorStyle::SingleLine;
  for (const auto& [path, rect] : wanted) {
    auto it = visible_.find(path);
    if (it != visible_.end()) {
      it->second->setFrame(rect);
      continue;
    }
    // Without a data source no new cells are made; cells already placed keep their frames.
    if (!ds) break;
    auto cell = ds->tableViewCellForRowAtIndexPath(*this, path);
    // A row whose cell comes back null is left empty, and the next tile asks for it again.
    if (!cell) continue;
    cell->setFrame(rect);
    cell->setSeparator(separators, separatorColor_);
    const bool grouped = style_ == TableViewStyle::Grouped;
    cell->setGroupEdges(grouped && path.row == 0,
                        grouped && path.row == sections_[static_cast<std::size_t>(path.section)].rows() - 1);
    // A cell taken from a pool was reset by prepareForReuse, so the selection is set again from
    // selected_.
    cell->setSelected(selected_ == path, false);
    // Cells stay below section views and the scroll indicator.
    insertSubview(cell, 0);
    visible_[path] = cell;
  }
  placeSectionViews(visible);
  placeIndex();
  tiling_ = false;
}

void TableView::placeIndex() {
  // Above rows and headers, where the delete button and the index stay in view.
  if (deleteButton_ && deleteRow_) {
    const Rect row = rectForRowAtIndexPath(*deleteRow_);
    deleteButton_->setFrame({row.maxX() - kDeleteButtonWidth, row.minY(), kDeleteButtonWidth, row.height()});
    bringSubviewToFront(deleteButton_);
  }
  if (!indexView_) return;
  const Rect b = bounds();
  const EdgeInsets& inset = contentInset();
  // The bounds' origin is the content offset, so the index keeps the same place on screen as the
  // content scrolls. With offset 500, a top inset of 64 and a view 568 high, it starts at y 564
  // and is 568 − 64 − bottom inset high.
  indexView_->setFrame({b.maxX() - kSectionIndexWidth, b.minY() + inset.top, kSectionIndexWidth,
                        std::max(0.0, b.height() - inset.top - inset.bottom)});
  bringSubviewToFront(indexView_);
}

void TableView::jumpToSectionIndex(int index) {
  if (index < 0 || index >= static_cast<int>(indexTitles_.size())) return;
  auto ds = dataSource();
  const std::string& title = indexTitles_[static_cast<std::size_t>(index)];
  const auto answer = ds ? ds->tableViewSectionForSectionIndexTitle(*this, title, index) : std::nullopt;
  // When the data source gives no section for the search entry, the jump goes to the very top of
  // the content.
  if (!answer && title == kIndexSearch) {
    setContentOffset({bounds().minX(), minimumContentOffset().y});
    return;
  }
  // Without an answer, the nth title goes to section n.
  const int section = answer.value_or(index);
  if (section < 0 || section >= numberOfSections()) return;
  const double y = rectForSection(section).minY() - contentInset().top;
  // The upper limit is never below the lower one, so content shorter than the view stays at the
  // minimum offset.
  const double most = std::max(minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset({bounds().minX(), std::clamp(y, minimumContentOffset().y, most)});
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  // An unloaded table, or one being tiled, is only marked for a full reload at the next layout.
  if (!loaded_ || tiling_) {
    loaded_ = false;
    setNeedsLayout();
    return;
  }
  auto keep = self();
  hideDeleteConfirmation();
  touchedRow_.reset();
  std::set<IndexPath> gone;
  for (const auto& p : paths)
    if (isRow(p)) gone.insert(p);
  // The row counts the data source should now report, kept for the check after measuring again.
  std::vector<int> expected;
  for (int s = 0; s < numberOfSections(); ++s) {
    int n = numberOfRowsInSection(s);
    for (const auto& g : gone) n -= g.section == s;
    expected.push_back(n);
  }
  // The cells of the deleted rows leave the table's rows now and fade where they stand.
  for (const auto& p : gone) {
    auto it = visible_.find(p);
    if (it == visible_.end()) continue;
    auto cell = it->second;
    visible_.erase(it);
    // Without animation the cell goes straight to its pool. Otherwise it is faded out and kept
    // alive only by the completion.
    if (animation == TableViewRowAnimation::None) {
      enqueue(cell);
      continue;
    }
    // A weak handle, so a table released before the fade ends does not get the cell back; the cell
    // is removed from its parent instead.
    std::weak_ptr<TableView> table = std::static_pointer_cast<TableView>(self());
    View::animate(kRowAnimationDuration, [&] { cell->setAlpha(0); }, [table, cell](bool) {
      // Alpha is reset before pooling, so a reused cell shows opaque.
      cell->setAlpha(1);
      if (auto t = table.lock()) t->enqueue(cell);
      else cell->removeFromSuperview();
    });
  }
  // The rows below a deleted one move up by the rows deleted above them.
  auto shifted = [&](IndexPath p) {
    int above = 0;
    for (const auto& g : gone) above += g.section == p.section && g.row < p.row;
    return IndexPath{p.section, p.row - above};
  };
  std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
  // Surviving cells are re-keyed to their new rows. With rows 1 and 3 of a section deleted, row 4
  // becomes row 2.
  for (auto& [p, cell] : visible_) moved[shifted(p)] = cell;
  visible_ = std::move(moved);
  if (selected_) {
    if (gone.count(*selected_)) selected_.reset();
    else selected_ = shifted(*selected_);
  }
  computeGeometry();
  bool matches = numberOfSections() == static_cast<int>(expected.size());
  for (int s = 0; matches && s < numberOfSections(); ++s) matches = numberOfRowsInSection(s) == expected[static_cast<std::size_t>(s)];
  // When the data source's counts differ from the expected ones, everything is reloaded instead of
  // keeping the shifted cells.
  if (!matches) return reloadData();
  setContentSize({bounds().width(), sections_.empty() ? 0 : sections_.back().end()});
  tile();
}

void TableView::showDeleteConfirmationForRowAtIndexPath(IndexPath path) {
  auto ds = dataSource();
  // The button shows only for a real row that the data source says can be edited.
  if (!isRow(path) || !ds || !ds->tableViewCanEditRowAtIndexPath(*this, path)) return;
  if (!deleteButton_) {
    deleteButton_ = std::make_shared<Button>(Rect{}, ButtonType::Custom);
    deleteButton_->setBackgroundColor(TableLook::kDeleteButton);
    deleteButton_->setTitle(localized("Delete"), ControlState::Normal);
    deleteButton_->setTitleColor(Color::white(), ControlState::Normal);
    deleteButton_->addTarget(weak_from_this(), [this](Control&) {
      // The row is read before hideDeleteConfirmation clears deleteRow_, and the table is kept
      // alive through the commit.
      auto row = deleteRow_;
      auto keep = self();
      hideDeleteConfirmation();
      auto source = dataSource();
      if (row && source) source->tableViewCommitEditingStyle(*this, TableViewCellEditingStyle::Delete, *row);
    }, ControlEvent::TouchUpInside);
  }
  deleteRow_ = path;
  addSubview(deleteButton_);
  // placeIndex sets the button's frame over the row.
  placeIndex();
}

void TableView::hideDeleteConfirmation() {
  deleteRow_.reset();
  if (deleteButton_) deleteButton_->removeFromSuperview();
}

void TableView::placeSectionViews(const Rect& visible) {
  auto d = delegate();
  // Records the (section, is footer) keys placed in this pass; every other header or footer view
  // is removed afterwards.
  std::set<std::pair<int, bool>> shown;
  // Only the sections overlapping the view: a frame costs the same for any number of them.
  auto first = firstSectionEndingBelow(visible.minY());
  for (auto sec = first; sec != sections_.end() && sec->top < visible.maxY(); ++sec) {
    const int s = static_cast<int>(sec - sections_.begin());
    for (bool footer : {false, true}) {
      const Rect r = footer ? rectForFooterInSection(s) : rectForHeaderInSection(s);
      // Headers and footers of zero height, or out of view, get no view.
      if (r.isEmpty() || !r.intersects(visible)) continue;
      const std::pair<int, bool> key{s, footer};
      auto it = sectionViews_.find(key);
      if (it == sectionViews_.end()) {
        auto v = d ? (footer ? d->tableViewViewForFooterInSection(*this, s) : d->tableViewViewForHeaderInSection(*this, s))
                   : nullptr;
        // Without a delegate view, a titled header gets the built-in title view. Footers have no
        // built-in view.
        if (!v && !footer && !sec->headerTitle.empty()) v = makeTitleView(sec->headerTitle);
        if (!v) continue;
        addSubview(v);
        // A view is kept only while it is on screen. A removed one is asked for again from the
        // delegate when its section returns.
        it = sectionViews_.emplace(key, v).first;
      }
      it->second->setFrame(r);
      shown.insert(key);
    }
  }
  for (auto it = sectionViews_.begin(); it != sectionViews_.end();) {
    if (shown.count(it->first)) {
      ++it;
    } else {
      it->second->removeFromSuperview();
      it = sectionViews_.erase(it);
    }
  }
}

std::shared_ptr<View> TableView::makeTitleView(const std::string& title) const {
  return TableLook::TitleHeader::make(title, style_ == TableViewStyle::Grouped);
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
  auto it = sectionViews_.find({section, false});
  return it == sectionViews_.end() ? nullptr : it->second;
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // The first layout, and the first after a source or delegate change, does a full reload;
  // reloadData tiles by itself.
  if (!loaded_) return reloadData();
  // The content width follows the view's width, since each row's frame takes the bounds' width.
  if (contentSize().width != bounds().width()) setContentSize({bounds().width(), contentSize().height});
  tile();
}

// Each offset change tiles, so rows coming into view get their cells during scrolling.
void TableView::contentOffsetDidChange() { tile(); }

void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated) {
  if (!loaded_) reloadData();
  if (!isRow(path)) return;
  const Rect row = rectForRowAtIndexPath(path);
  const Rect b = bounds();
  const EdgeInsets& inset = contentInset();
  const double shownTop = b.minY() + inset.top, shownBottom = b.maxY() - inset.bottom;
  if (position == TableViewScrollPosition::None) {
    // With None, a row already fully inside the area left by the insets stays put. Otherwise it
    // goes to whichever edge it lies past.
    if (row.minY() >= shownTop && row.maxY() <= shownBottom) return;
    position = row.minY() < shownTop ? TableViewScrollPosition::Top : TableViewScrollPosition::Bottom;
  }
  double y = b.minY();
  switch (position) {
    case TableViewScrollPosition::Top: y = row.minY() - inset.top; break;
    // Centres the row in the area between the insets. For a row centred at 1000, a view 568 high
    // and a top inset of 64, the offset is 1000 − 252 − 64 = 684, whose visible centre is 684 + 64
    // + 252 = 1000.
    case TableViewScrollPosition::Middle: y = row.midY() - (b.height() - inset.top - inset.bottom) / 2 - inset.top; break;
    case TableViewScrollPosition::Bottom: y = row.maxY() - b.height() + inset.bottom; break;
    case TableViewScrollPosition::None: break;
  }
  y = std::clamp(y, minimumContentOffset().y, std::max(minimumContentOffset().y, maximumContentOffset().y));
  setContentOffset({b.minX(), y}, animated);
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position) {
  // A path that is not a row clears the selection.
  if (path && !isRow(*path)) path.reset();
  if (selected_ && selected_ != path) {
    if (auto c = cellForRowAtIndexPath(*selected_)) c->setSelected(false, animated);
  }
  selected_ = path;
  if (!path) return;
  if (auto c = cellForRowAtIndexPath(*path)) c->setSelected(true, animated);
  // Scrolls only when a position is given; a None here never moves the view.
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated) {
  // Deselecting a row that is not the selected one does nothing.
  if (selected_ != path) return;
  selected_.reset();
  if (auto c = cellForRowAtIndexPath(path)) c->setSelected(false, animated);
}

// A touch that lifts on the row it went down on, without the content being dragged,
// selects that row.
void TableView::touchesBegan(const TouchList& touches) {
  touchedRow_.reset();
  touchStart_.reset();
  // A touch anywhere else takes a shown delete button away, and does nothing more.
  if (deleteRow_) return hideDeleteConfirmation();
  // Multi-finger touches, and touches that stop a deceleration, neither select nor swipe.
  if (touches.size() != 1 || isDecelerating()) return;
  touchStart_ = touches.front()->locationInView(this);
  // The start point is still recorded with selection off, so swiping to delete works without
  // selection.
  if (!allowsSelection_) return;
  touchedRow_ = indexPathForRowAtPoint(*touchStart_);
}

void TableView::touchesMoved(const TouchList& touches) {
  if (isDragging()) {
    // Once the content is dragged, the touch can no longer select or swipe.
    touchedRow_.reset();
    touchStart_.reset();
    return;
  }
  if (!touchStart_ || touches.empty()) return;
  const Point at = touches.front()->locationInView(this);
  const double dx = at.x - touchStart_->x, dy = at.y - touchStart_->y;
  // A swipe needs the finger to move left by at least kDeleteSwipeDistance, and at least twice as
  // far sideways as up or down. For example, dx −40 with dy 15 passes when the distance is at most
  // 40; dx −40 with dy 25 does not.
  if (dx > -kDeleteSwipeDistance || std::abs(dx) < 2 * std::abs(dy)) return;
  auto row = indexPathForRowAtPoint(*touchStart_);
  touchStart_.reset();
  touchedRow_.reset();
  if (row) showDeleteConfirmationForRowAtIndexPath(*row);
}

void TableView::touchesEnded(const TouchList& touches) {
  touchStart_.reset();
  auto row = std::exchange(touchedRow_, std::nullopt);
  if (!row || isDragging() || touches.empty()) return;
  // Lifting on a different row, or off the rows, selects nothing.
  if (indexPathForRowAtPoint(touches.front()->locationInView(this)) != row) return;
  auto keep = self();
  // The row is selected before the delegate hears of it, so the delegate sees it selected; the
  // table does not scroll.
  selectRowAtIndexPath(row, false, TableViewScrollPosition::None);
  if (auto d = delegate()) d->tableViewDidSelectRowAtIndexPath(*this, *row);
}

void TableView::touchesCancelled(const TouchList& touches) {
  touchedRow_.reset();
  touchStart_.reset();
}

}  // namespace platform::ui
