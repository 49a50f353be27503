/*
 * Lays out editable text one paragraph per line feed with QTextLayout, and keeps each visual
 * line's span in whole-text UTF-16 units together with the Qt line it came from. The caret queries
 * map between text positions, line indices and points through those records, using the Qt lines
 * for x. A default-constructed layout has no data, and every query answers as for one empty line
 * at the origin.
 */
#include "platform/graphics/caret_layout.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/qt/qt_graphics.h"

namespace platform {

// `where` maps each line to its paragraph and its Qt line index, or -1 for an empty paragraph,
// which has no Qt line. paragraphStart holds each paragraph's first unit in the whole text.
struct CaretLayout::Impl {
  QString text;
  double lineHeight = 0;
  Size size;
  std::vector<Line> lines;
  // Per line: its paragraph's layout and the line's index in it.
  std::vector<std::unique_ptr<QTextLayout>> paragraphs;
  std::vector<std::pair<std::size_t, int>> where;
  std::vector<std::size_t> paragraphStart;
};

CaretLayout::CaretLayout(const std::u16string& text, const Font& font, double maxWidth) {
  auto d = std::make_shared<Impl>();
  d->text = QString::fromStdU16String(text);
  const QFont& qfont = qt::resolveFont(font);
  const auto metrics = qt::metricsOf(font);
  d->lineHeight = metrics.lineHeight;
  QTextOption opt;
  opt.setWrapMode(maxWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  const double lineWidth = maxWidth > 0 ? maxWidth : std::numeric_limits<float>::max() / 4;

  std::size_t offset = 0;
  const QStringList paragraphs = d->text.split(QLatin1Char('\n'));
  for (qsizetype p = 0; p < paragraphs.size(); ++p) {
    auto tl = std::make_unique<QTextLayout>(paragraphs[p], qfont, qt::referenceDevice());
    tl->setTextOption(opt);
    tl->beginLayout();
    for (;;) {
      QTextLine line = tl->createLine();
      if (!line.isValid()) break;
      line.setLineWidth(lineWidth);
    }
    tl->endLayout();
    const std::size_t index = d->paragraphs.size();
    d->paragraphStart.push_back(offset);
    const int count = tl->lineCount();
    // An empty paragraph still gets one zero-length line. For example, "ab\n\ncd" gives lines
    // (start 0, length 2), (3, 0) and (4, 2) at y 0, 1 and 2 line heights.
    for (int i = 0; i < std::max(1, count); ++i) {
      Line line;
      line.y = static_cast<double>(d->lines.size()) * d->lineHeight;
      if (count > 0) {
        QTextLine ql = tl->lineAt(i);
        line.start = offset + static_cast<std::size_t>(ql.textStart());
        line.length = static_cast<std::size_t>(ql.textLength());
        line.width = ql.naturalTextWidth();
      } else {
        line.start = offset;
      }
      d->size.width = std::max(d->size.width, line.width);
      d->lines.push_back(line);
      d->where.emplace_back(index, count > 0 ? i : -1);
    }
    // The +1 steps over the line feed that split the paragraphs.
    offset += static_cast<std::size_t>(paragraphs[p].size()) + 1;
    d->paragraphs.push_back(std::move(tl));
  }
  d->size.height = static_cast<double>(d->lines.size()) * d->lineHeight;
  d_ = std::move(d);
}

const std::vector<CaretLayout::Line>& CaretLayout::lines() const {
  // A shared single empty line for a layout built without text.
  static const std::vector<Line> one{Line{}};
  return d_ ? d_->lines : one;
}

double CaretLayout::lineHeight() const { return d_ ? d_->lineHeight : 0; }
Size CaretLayout::size() const { return d_ ? d_->size : Size{}; }

std::size_t CaretLayout::lineForIndex(std::size_t index) const {
  if (!d_) return 0;
  const auto& ls = d_->lines;
  for (std::size_t i = 0; i < ls.size(); ++i) {
    const bool lastOfParagraph = i + 1 == ls.size() || d_->where[i + 1].first != d_->where[i].first;
    if (index < ls[i].start) return i == 0 ? 0 : i - 1;
    if (index < ls[i].start + ls[i].length) return i;
    if (lastOfParagraph && index <= ls[i].start + ls[i].length) return i;
  }
  return ls.size() - 1;
}

Point CaretLayout::caretPoint(std::size_t index) const {
  if (!d_) return {0, 0};
  const std::size_t li = lineForIndex(index);
  return {xOnLine(index, li), d_->lines[li].y};
}

double CaretLayout::xOnLine(std::size_t index, std::size_t li) const {
  if (!d_ || li >= d_->lines.size()) return 0;
  const Line& line = d_->lines[li];
  const auto [p, qi] = d_->where[li];
  // The line of an empty paragraph has its caret at x 0.
  if (qi < 0) return 0;
  index = std::clamp(index, line.start, line.start + line.length);
  // cursorToX counts from the paragraph's start, not the whole text's.
  int pos = static_cast<int>(index - d_->paragraphStart[p]);
  return d_->paragraphs[p]->lineAt(qi).cursorToX(&pos);
}

std::size_t CaretLayout::indexAtPoint(Point pt) const {
  if (!d_) return 0;
  const auto& ls = d_->lines;
  const double row = d_->lineHeight > 0 ? std::floor(pt.y / d_->lineHeight) : 0;
  const std::size_t li = static_cast<std::size_t>(std::clamp(row, 0.0, static_cast<double>(ls.size() - 1)));
  const auto [p, qi] = d_->where[li];
  if (qi < 0) return ls[li].start;
  QTextLine ql = d_->paragraphs[p]->lineAt(qi);
  std::size_t index = d_->paragraphStart[p] + static_cast<std::size_t>(ql.xToCursor(pt.x));
  // A wrapped line's trailing blank belongs to it: the caret stays on this line.
  const bool lastOfParagraph = li + 1 == ls.size() || d_->where[li + 1].first != p;
  const std::size_t end = ls[li].start + ls[li].length;
  // Past the end of "hello " at (0, 6), xToCursor gives 6, which lineForIndex would put on the
  // next line, so the index becomes 5. The end > start test keeps a zero-length line from going
  // below its start.
  if (!lastOfParagraph && index >= end && end > ls[li].start) index = end - 1;
  return index;
}

std::string CaretLayout::lineText(std::size_t line) const {
  if (!d_ || line >= d_->lines.size()) return {};
  const Line& l = d_->lines[line];
  // The slice is taken in UTF-16 units and returned as UTF-8.
  return d_->text.mid(static_cast<qsizetype>(l.start), static_cast<qsizetype>(l.length)).toStdString();
}

}  // namespace platform
