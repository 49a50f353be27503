#include "platform/graphics/font.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "platform/qt/qt_graphics.h"

namespace platform {

namespace {

bool nameHas(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

}  // namespace

bool Font::isBold() const { return nameHas(name_, "Bold") || nameHas(name_, "Heavy") || nameHas(name_, "Black"); }

std::string Font::familyName() const { return "DejaVu Sans"; }

Size Font::measure(const std::string& text, double maxWidth, LineBreakMode mode) const {
  return measure(text, Size{maxWidth, 0}, mode);
}

Size Font::measure(const std::string& text, Size constraint, LineBreakMode mode) const {
  if (text.empty()) return {0, 0};
  auto layout = qt::layoutText(text, *this, constraint.width, constraint.height, 0, mode);
  return {std::ceil(layout->size.width - 1e-9), std::ceil(layout->size.height - 1e-9)};
}

double Font::lineHeight() const { return qt::metricsOf(*this).lineHeight; }
double Font::ascender() const { return qt::metricsOf(*this).ascent; }
double Font::descender() const { return qt::metricsOf(*this).descent; }

}  // namespace platform

namespace platform::qt {

QString toQString(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string fromQString(const QString& s) { return s.toStdString(); }

QPaintDevice* referenceDevice() {
  static QImage* device = [] {
    auto* img = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    // 72 dots per inch: a font's point size is then its size in our points.
    img->setDotsPerMeterX(2835);
    img->setDotsPerMeterY(2835);
    return img;
  }();
  return device;
}

namespace {

std::mutex g_fontMutex;

std::string fontKey(const Font& f) {
  const double size = f.pointSize();
  std::string key(reinterpret_cast<const char*>(&size), sizeof size);
  key += f.name();
  return key;
}

QFont makeQFont(const Font& f) {
  QFont q;
  q.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
  q.setPointSizeF(f.pointSize() > 0 ? f.pointSize() : 1);
  q.setBold(f.isBold());
  q.setItalic(f.name().find("Italic") != std::string::npos || f.name().find("Oblique") != std::string::npos);
  // Unhinted outlines keep advances the same at every scale, so a text measured here
  // lays out identically when drawn on the 2x phone image.
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setStyleStrategy(QFont::PreferAntialias);
  return q;
}

}  // namespace

void prepareFonts() {
  // Plain Qt calls only: what they leave behind (the font configuration and database) is
  // shared by every thread, while our own layout caches stay untouched.
  for (const Font& f : {Font::systemFont(14), Font::boldSystemFont(14)})
    QFontMetricsF(makeQFont(f)).horizontalAdvance(QString::fromUtf8("Aa \xe7\xad\xbe\xe5\x88\xb0"));
}

namespace {

struct FontEntry {
  QFont font;
  FontMetrics metrics;
};

const FontEntry& fontEntry(const Font& f) {
  // The last font asked for on this thread, without a lock: labels ask again and again.
  thread_local std::string lastName;
  thread_local double lastSize = -1;
  thread_local const FontEntry* last = nullptr;
  if (last && lastSize == f.pointSize() && lastName == f.name()) return *last;
  static auto* cache = new std::unordered_map<std::string, FontEntry>();
  std::lock_guard lock(g_fontMutex);
  auto remember = [&](const FontEntry& e) -> const FontEntry& {
    lastName = f.name();
    lastSize = f.pointSize();
    last = &e;
    return e;
  };
  auto key = fontKey(f);
  auto it = cache->find(key);
  if (it != cache->end()) return remember(it->second);
  FontEntry e;
  e.font = makeQFont(f);
  QFontMetricsF m(e.font, referenceDevice());
  // The Latin face sets the line: Chinese glyphs sit inside its ascent and descent, so
  // mixed lines keep one height and one baseline.
  e.metrics.ascent = m.ascent();
  e.metrics.descent = m.descent();
  e.metrics.lineHeight = m.ascent() + m.descent();
  return remember(cache->emplace(key, std::move(e)).first->second);
}

QTextOption::WrapMode wrapModeFor(LineBreakMode mode, double maxWidth, int lineLimit) {
  if (maxWidth <= 0) return QTextOption::NoWrap;
  if (mode == LineBreakMode::CharWrap) return QTextOption::WrapAnywhere;
  if (mode == LineBreakMode::Clip && lineLimit == 1) return QTextOption::NoWrap;
  return QTextOption::WrapAtWordBoundaryOrAnywhere;
}

Qt::TextElideMode elideModeFor(LineBreakMode mode) {
  switch (mode) {
    case LineBreakMode::TruncateHead: return Qt::ElideLeft;
    case LineBreakMode::TruncateMiddle: return Qt::ElideMiddle;
    default: return Qt::ElideRight;
  }
}

bool truncates(LineBreakMode mode) {
  return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
         mode == LineBreakMode::TruncateMiddle;
}

// One laid-out line before its glyphs are taken: where it starts and ends in its paragraph.
struct PendingLine {
  int paragraph = 0;
  int start = 0, length = 0;
};

TextLayout::Line lineFromLayout(QTextLayout& tl, int lineIndex, double top, double ascent) {
  TextLayout::Line out;
  QTextLine line = tl.lineAt(lineIndex);
  line.setPosition(QPointF(0, top + ascent - line.ascent()));
  out.width = line.naturalTextWidth();
  out.y = top;
  const auto runs = line.glyphRuns();
  out.runs.assign(runs.begin(), runs.end());
  return out;
}

TextLayout::Line singleLine(const QString& text, const QFont& font, double top, double ascent) {
  QTextLayout tl(text, font, referenceDevice());
  QTextOption opt;
  opt.setWrapMode(QTextOption::NoWrap);
  tl.setTextOption(opt);
  tl.beginLayout();
  QTextLine line = tl.createLine();
  if (line.isValid()) line.setLineWidth(std::numeric_limits<float>::max() / 4);
  tl.endLayout();
  if (tl.lineCount() == 0) return TextLayout::Line{{}, 0, top};
  return lineFromLayout(tl, 0, top, ascent);
}

std::shared_ptr<const TextLayout> doLayout(const std::string& utf8, const Font& font, double maxWidth,
                                           double maxHeight, int maxLines, LineBreakMode mode) {
  const FontEntry& fe = fontEntry(font);
  auto result = std::make_shared<TextLayout>();
  result->lineHeight = fe.metrics.lineHeight;
  if (utf8.empty()) return result;

  int lineLimit = maxLines > 0 ? maxLines : std::numeric_limits<int>::max();
  if (maxHeight > 0 && fe.metrics.lineHeight > 0) {
    const int fit = static_cast<int>(std::floor(maxHeight / fe.metrics.lineHeight + 1e-6));
    lineLimit = std::min(lineLimit, std::max(1, fit));
  }

  const QStringList paragraphs = toQString(utf8).split(QLatin1Char('\n'));
  QTextOption opt;
  opt.setWrapMode(wrapModeFor(mode, maxWidth, lineLimit));
  const double lineWidth = maxWidth > 0 ? maxWidth : std::numeric_limits<float>::max() / 4;

  bool dropped = false;
  std::vector<std::unique_ptr<QTextLayout>> layouts;
  std::vector<PendingLine> pending;
  for (int p = 0; p < paragraphs.size() && !dropped; ++p) {
    auto tl = std::make_unique<QTextLayout>(paragraphs[p], fe.font, referenceDevice());
    tl->setTextOption(opt);
    tl->beginLayout();
    for (;;) {
      QTextLine line = tl->createLine();
      if (!line.isValid()) break;
      line.setLineWidth(lineWidth);
    }
    tl->endLayout();
    const int count = std::max(1, tl->lineCount());
    for (int i = 0; i < count; ++i) {
      if (static_cast<int>(pending.size()) == lineLimit) {
        dropped = true;
        break;
      }
      PendingLine pl{p, 0, 0};
      if (tl->lineCount() > 0) {
        pl.start = tl->lineAt(i).textStart();
        pl.length = tl->lineAt(i).textLength();
      }
      pending.push_back(pl);
    }
    layouts.push_back(std::move(tl));
  }

  const double asc = fe.metrics.ascent;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const PendingLine& pl = pending[i];
    const double top = static_cast<double>(i) * fe.metrics.lineHeight;
    QTextLayout& tl = *layouts[static_cast<std::size_t>(pl.paragraph)];
    const bool last = i + 1 == pending.size();
    TextLayout::Line line;
    if (tl.lineCount() == 0) {
      line.y = top;
    } else {
      const int idx = [&] {
        for (int k = 0; k < tl.lineCount(); ++k)
          if (tl.lineAt(k).textStart() == pl.start) return k;
        return 0;
      }();
      line = lineFromLayout(tl, idx, top, asc);
    }
    const bool overflows = maxWidth > 0 && line.width > maxWidth + 0.01;
    if (last && truncates(mode) && (dropped || overflows)) {
      // The last line kept shows the rest of its paragraph, elided to the width.
      QString rest = paragraphs[pl.paragraph].mid(pl.start);
      if (dropped && pl.paragraph + 1 < paragraphs.size()) rest += QLatin1Char(' ');
      const double width = maxWidth > 0 ? maxWidth : line.width;
      QFontMetricsF m(fe.font, referenceDevice());
      QString elided = m.elidedText(rest, elideModeFor(mode), width);
      if (dropped && elided == rest) {
        // Everything left fits on the line, yet lines were dropped: still show the cut.
        const QString marked = rest.trimmed() + QChar(0x2026);
        elided = m.horizontalAdvance(marked) <= width
                     ? marked
                     : m.elidedText(rest + QChar(0x2026) + QChar(0x2026), elideModeFor(mode), width);
      }
      line = singleLine(elided, fe.font, top, asc);
    }
    result->size.width = std::max(result->size.width, std::min(line.width, maxWidth > 0 ? maxWidth : line.width));
    result->lines.push_back(std::move(line));
  }
  result->size.height = static_cast<double>(result->lines.size()) * fe.metrics.lineHeight;
  return result;
}

}  // namespace

const std::vector<std::vector<QGlyphRun>>& TextLayout::runsAtScale(double scale) const {
  for (const auto& [s, runs] : scaled_)
    if (s == scale) return runs;
  std::vector<std::vector<QGlyphRun>> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    std::vector<QGlyphRun> scaledLine;
    for (const auto& run : line.runs) {
      QGlyphRun r = run;
      QRawFont font = run.rawFont();
      font.setPixelSize(font.pixelSize() * scale);
      r.setRawFont(font);
      QList<QPointF> positions = run.positions();
      for (auto& p : positions) p *= scale;
      r.setPositions(positions);
      scaledLine.push_back(std::move(r));
    }
    out.push_back(std::move(scaledLine));
  }
  scaled_.emplace_back(scale, std::move(out));
  return scaled_.back().second;
}

const QFont& resolveFont(const Font& font) { return fontEntry(font).font; }

FontMetrics metricsOf(const Font& font) { return fontEntry(font).metrics; }

namespace {
constexpr std::size_t kLayoutCacheSize = 4096;
}  // namespace

std::shared_ptr<const TextLayout> layoutText(const std::string& text, const Font& font, double maxWidth,
                                             double maxHeight, int maxLines, LineBreakMode mode) {
  static std::mutex mutex;
  static auto* cache = new std::unordered_map<std::string, std::shared_ptr<const TextLayout>>();
  // Oldest first. Evicting one layout per new one when full keeps the cost of freeing them
  // spread out: emptying thousands at once stalled a frame for tens of milliseconds.
  static auto* order = new std::deque<const std::string*>();
  // The key holds the numbers' bytes: formatting them would cost more than a cache hit.
  struct Numbers {
    double size, maxWidth, maxHeight;
    int maxLines, mode;
  } numbers{font.pointSize(), maxWidth, maxHeight, maxLines, static_cast<int>(mode)};
  static_assert(sizeof(Numbers) == 3 * sizeof(double) + 2 * sizeof(int), "no padding in the key");
  std::string key;
  key.reserve(sizeof numbers + font.name().size() + text.size() + 2);
  key.append(reinterpret_cast<const char*>(&numbers), sizeof numbers);
  key += font.name();
  key += '\x1f';
  key += text;
  {
    std::lock_guard lock(mutex);
    if (auto it = cache->find(key); it != cache->end()) return it->second;
  }
  auto layout = doLayout(text, font, maxWidth, maxHeight, maxLines, mode);
  std::lock_guard lock(mutex);
  auto [it, added] = cache->emplace(std::move(key), layout);
  if (!added) return it->second;  // another thread laid the same text out meanwhile
  order->push_back(&it->first);   // element keys stay put when the table rehashes
  if (order->size() > kLayoutCacheSize) {
    cache->erase(*order->front());
    order->pop_front();
  }
  return layout;
}

}  // namespace platform::qt
