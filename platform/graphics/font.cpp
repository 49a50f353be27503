#include "platform/graphics/font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <cstdint>
#include <list>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/qt/qt_graphics.h"

namespace platform {

namespace {

bool nameHas(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

}  // namespace

bool Font::isItalic() const { return nameHas(name_, "Italic") || nameHas(name_, "Oblique"); }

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
  q.setItalic(f.isItalic());
  // Unhinted outlines keep advances the same at every scale, so a text measured here
  // lays out identically when drawn on the 2x phone image.
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setStyleStrategy(QFont::PreferAntialias);
  return q;
}

}  // namespace

void prepareFonts() {
  // The font configuration and database only: they are shared by every thread. Font
  // engines (the faces, their shaping tables) are made again on each thread that uses
  // them: text measured here is measured again on the main thread, and only took time
  // from the first frame.
  QFontDatabase::families();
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

thread_local std::size_t t_layoutWork = 0;

// The text layouts and lines below are made and read through these, which count the work.
QTextLayout newLayout(const QString& text, const QFont& font) {
  t_layoutWork += static_cast<std::size_t>(text.size());
  return QTextLayout(text, font, referenceDevice());
}
QString elide(const QFontMetricsF& m, const QString& text, LineBreakMode mode, double width) {
  t_layoutWork += static_cast<std::size_t>(text.size());
  return m.elidedText(text, elideModeFor(mode), width);
}
QTextLine nextLine(QTextLayout& tl) {
  ++t_layoutWork;
  return tl.createLine();
}
QTextLine lineOf(const QTextLayout& tl, int index) {
  ++t_layoutWork;
  return tl.lineAt(index);
}

TextLayout::Line lineFromLayout(QTextLayout& tl, int lineIndex, double top, double ascent) {
  TextLayout::Line out;
  QTextLine line = lineOf(tl, lineIndex);
  line.setPosition(QPointF(0, top + ascent - line.ascent()));
  out.width = line.naturalTextWidth();
  out.y = top;
  const auto runs = line.glyphRuns();
  out.runs.assign(runs.begin(), runs.end());
  return out;
}

TextLayout::Line singleLine(const QString& text, const QFont& font, double top, double ascent) {
  QTextLayout tl = newLayout(text, font);
  QTextOption opt;
  opt.setWrapMode(QTextOption::NoWrap);
  tl.setTextOption(opt);
  tl.beginLayout();
  QTextLine line = nextLine(tl);
  if (line.isValid()) line.setLineWidth(std::numeric_limits<float>::max() / 4);
  tl.endLayout();
  if (tl.lineCount() == 0) return TextLayout::Line{{}, 0, top};
  return lineFromLayout(tl, 0, top, ascent);
}

// The lines a layout may keep: `maxLines` and as many as `maxHeight` holds (at least one).
int lineLimitFor(const FontEntry& fe, double maxHeight, int maxLines) {
  int lineLimit = maxLines > 0 ? maxLines : std::numeric_limits<int>::max();
  if (maxHeight > 0 && fe.metrics.lineHeight > 0) {
    const int fit = static_cast<int>(std::floor(maxHeight / fe.metrics.lineHeight + 1e-6));
    lineLimit = std::min(lineLimit, std::max(1, fit));
  }
  return lineLimit;
}

// A text laid out from its beginning only: it goes on past what was handed over. For the
// modes that elide at the head or in the middle, `tail` is the end of the paragraph the
// cut falls in (a space added when another paragraph follows), and `gap` says that text
// between the cut and the tail was left out too.
struct Cut {
  QString tail;
  bool gap = false;
};

// Every step below visits each line once and each character a bounded number of times, so
// the time grows with the text's length: a long text must never freeze the main thread.
// With a `cut`, null when what was handed over might not decide the result (the lines kept
// or the elided last line could reach what was left out).
std::shared_ptr<const TextLayout> doLayout(std::string_view utf8, const Font& font, double maxWidth,
                                           double maxHeight, int maxLines, LineBreakMode mode,
                                           const Cut* cut = nullptr) {
  const FontEntry& fe = fontEntry(font);
  auto result = std::make_shared<TextLayout>();
  result->lineHeight = fe.metrics.lineHeight;
  if (utf8.empty()) return result;

  const int lineLimit = lineLimitFor(fe, maxHeight, maxLines);
  const QStringList paragraphs =
      QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).split(QLatin1Char('\n'));
  QTextOption opt;
  opt.setWrapMode(wrapModeFor(mode, maxWidth, lineLimit));
  const double lineWidth = maxWidth > 0 ? maxWidth : std::numeric_limits<float>::max() / 4;
  const double asc = fe.metrics.ascent;

  bool dropped = false;
  // Where the last line kept starts, for eliding the rest of its paragraph.
  qsizetype lastParagraph = 0;
  int lastStart = 0;
  for (qsizetype p = 0; p < paragraphs.size() && !dropped; ++p) {
    const int room = lineLimit - static_cast<int>(result->lines.size());
    if (room <= 0) {
      dropped = true;
      break;
    }
    QTextLayout tl = newLayout(paragraphs[p], fe.font);
    tl.setTextOption(opt);
    tl.beginLayout();
    // One line past the room says that text was dropped; the lines after it are not laid
    // out at all.
    while (tl.lineCount() <= room) {
      QTextLine line = nextLine(tl);
      if (!line.isValid()) break;
      line.setLineWidth(lineWidth);
    }
    tl.endLayout();
    const int made = tl.lineCount();
    dropped = made > room;
    const int kept = std::min(std::max(1, made), room);
    for (int i = 0; i < kept; ++i) {
      const double top = static_cast<double>(result->lines.size()) * fe.metrics.lineHeight;
      if (made == 0) {
        result->lines.push_back(TextLayout::Line{{}, 0, top});
        lastStart = 0;
      } else {
        result->lines.push_back(lineFromLayout(tl, i, top, asc));
        lastStart = lineOf(tl, i).textStart();
      }
      lastParagraph = p;
    }
  }
  // The lines ran out before the text handed over did: the lines kept, each ended where a
  // later one began, are those of the whole text.
  if (cut && !dropped) return nullptr;

  if (truncates(mode) && !result->lines.empty()) {
    TextLayout::Line& line = result->lines.back();
    const bool overflows = maxWidth > 0 && line.width > maxWidth + 0.01;
    if (dropped || overflows) {
      // The last line kept shows the rest of its paragraph, elided to the width.
      QString rest = paragraphs[lastParagraph].mid(lastStart);
      const bool restCut = cut && lastParagraph + 1 == paragraphs.size();
      const qsizetype headLength = rest.size();
      if (restCut && mode != LineBreakMode::TruncateTail) rest += cut->tail;
      else if (dropped && lastParagraph + 1 < paragraphs.size()) rest += QLatin1Char(' ');
      const double width = maxWidth > 0 ? maxWidth : line.width;
      QFontMetricsF m(fe.font, referenceDevice());
      QString elided = elide(m, rest, mode, width);
      if (restCut) {
        // Only an ellipsis that stands well inside what was handed over is the whole
        // text's: the kept ends must not reach the cut.
        const qsizetype kept = elided.size() - 1;
        bool reachesCut = elided == rest;
        if (mode != LineBreakMode::TruncateTail && cut->gap)
          reachesCut = reachesCut || kept >= cut->tail.size() ||
                       (mode == LineBreakMode::TruncateMiddle && kept >= headLength);
        else if (mode != LineBreakMode::TruncateTail)
          reachesCut = false;  // the tail joins the head: the rest is whole
        if (reachesCut) return nullptr;
      }
      if (dropped && elided == rest) {
        // Everything left fits on the line, yet lines were dropped: still show the cut.
        const QString marked = rest.trimmed() + QChar(0x2026);
        elided = m.horizontalAdvance(marked) <= width
                     ? marked
                     : elide(m, rest + QChar(0x2026) + QChar(0x2026), mode, width);
      }
      line = singleLine(elided, fe.font, line.y, asc);
    }
  }
  for (const auto& line : result->lines)
    result->size.width = std::max(result->size.width, std::min(line.width, maxWidth > 0 ? maxWidth : line.width));
  result->size.height = static_cast<double>(result->lines.size()) * fe.metrics.lineHeight;
  return result;
}

}  // namespace

namespace {

// One raw font per face and device size, shared by every layout drawn at that size. Each
// resize makes a font engine of its own, with its own glyph cache: one per layout cost
// thousands of engines on a long list, and drawing re-rendered glyphs the shared engine
// already had.
QRawFont rawFontAtScale(const QRawFont& font, double scale) {
  struct Key {
    QRawFont font;
    double scale;
    bool operator==(const Key& o) const { return scale == o.scale && font == o.font; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const { return qHash(k.font) ^ std::hash<double>()(k.scale); }
  };
  static std::mutex mutex;
  static auto* fonts = new std::unordered_map<Key, QRawFont, KeyHash>();
  std::lock_guard lock(mutex);
  auto [it, added] = fonts->try_emplace(Key{font, scale});
  if (added) {
    it->second = font;
    it->second.setPixelSize(font.pixelSize() * scale);
  }
  return it->second;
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
      r.setRawFont(rawFontAtScale(run.rawFont(), scale));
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

// What a layout holds on to, roughly: its glyphs and their places, twice (as laid out and
// at the device's scale, made on its first drawing), and the key it is found by.
std::size_t layoutBytes(const TextLayout& layout, std::size_t keyBytes) {
  std::size_t bytes = sizeof(TextLayout) + keyBytes + 128;
  for (const auto& line : layout.lines) {
    bytes += sizeof(TextLayout::Line);
    for (const auto& run : line.runs)
      bytes += 2 * (sizeof(QGlyphRun) + 96 + static_cast<std::size_t>(run.glyphIndexes().size()) *
                                                 (sizeof(quint32) + sizeof(QPointF)));
  }
  return bytes;
}

// Layouts by their text, font and bounds, the least recently used dropped first once their
// bytes pass the budget. The most recently used few hundred stay whatever their size: a
// screen's texts are drawn again every frame, and a long one among them laid out afresh
// on each would hold the main thread for as long every time.
class LayoutCache {
 public:
  static constexpr std::size_t kBudgetBytes = 8u << 20;
  static constexpr std::size_t kAlwaysKept = 256;

  std::shared_ptr<const TextLayout> find(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->layout;
  }

  std::shared_ptr<const TextLayout> add(std::string key, std::shared_ptr<const TextLayout> layout) {
    const std::size_t bytes = layoutBytes(*layout, key.size());
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) return it->second->layout;  // laid out meanwhile
    entries_.push_front(Entry{std::move(key), layout, bytes});
    index_.emplace(entries_.front().key, entries_.begin());
    bytes_ += bytes;
    // Usually one or two go for each new one, so the cost of freeing them stays spread out:
    // emptying thousands at once stalled a frame for tens of milliseconds.
    while (bytes_ > kBudgetBytes && entries_.size() > kAlwaysKept) {
      const Entry& old = entries_.back();
      bytes_ -= old.bytes;
      index_.erase(old.key);
      entries_.pop_back();
    }
    return layout;
  }

  LayoutCacheStats stats() {
    std::lock_guard lock(mutex_);
    return {entries_.size(), bytes_};
  }

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const TextLayout> layout;
    std::size_t bytes;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  // Keys view the entries' own strings, which stay put while the entry lives.
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
  std::size_t bytes_ = 0;
};

LayoutCache& layoutCache() {
  static auto* cache = new LayoutCache();
  return *cache;
}

}  // namespace

LayoutCacheStats layoutCacheStats() { return layoutCache().stats(); }

std::size_t layoutWorkOnThisThread() { return t_layoutWork; }

namespace {

// The start of the UTF-8 sequence at or before `i`.
std::size_t codePointStart(std::string_view text, std::size_t i) {
  while (i > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

// Bytes of text that surely fill `lines` lines of `width`, to start with: every character
// at least a quarter of the font's size wide (the narrowest glyphs are wider), four bytes
// each, and a paragraph break per line. More is taken when it did not.
std::size_t firstBudget(const Font& font, double width, int lines) {
  const double perLine = std::ceil(width / std::max(0.25 * font.pointSize(), 0.25)) + 2;
  const double bytes = 4 * (perLine + 1) * lines + 64;
  return bytes > 1e15 ? std::numeric_limits<std::size_t>::max() : std::max<std::size_t>(256, static_cast<std::size_t>(bytes));
}

std::string layoutKey(const Font& font, double maxWidth, double maxHeight, int maxLines, int mode,
                      std::string_view text, std::string_view extra = {}) {
  // The key holds the numbers' bytes: formatting them would cost more than a cache hit.
  struct Numbers {
    double size, maxWidth, maxHeight;
    int maxLines, mode;
  } numbers{font.pointSize(), maxWidth, maxHeight, maxLines, mode};
  static_assert(sizeof(Numbers) == 3 * sizeof(double) + 2 * sizeof(int), "no padding in the key");
  std::string key;
  key.reserve(sizeof numbers + extra.size() + font.name().size() + text.size() + 2);
  key.append(reinterpret_cast<const char*>(&numbers), sizeof numbers);
  key.append(extra);
  key += font.name();
  key += '\x1f';
  key.append(text);
  return key;
}

// Marks the key of a layout made from the beginning of a longer text.
constexpr int kCutKey = 0x100;

}  // namespace

std::shared_ptr<const TextLayout> layoutText(const std::string& text, const Font& font, double maxWidth,
                                             double maxHeight, int maxLines, LineBreakMode mode) {
  // Lines bounded in number and width show only so much of a text: a long one (a whole
  // file as a row's title) is laid out from its beginning, taking more only while what was
  // taken does not decide the lines. A single unwrapped line shows as much as its natural
  // width places, so it is always laid out whole.
  const int lineLimit = lineLimitFor(fontEntry(font), maxHeight, maxLines);
  if (maxWidth > 0 && lineLimit < std::numeric_limits<int>::max() &&
      wrapModeFor(mode, maxWidth, lineLimit) != QTextOption::NoWrap) {
    const bool needsTail = mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateMiddle;
    for (std::size_t budget = firstBudget(font, maxWidth, lineLimit); budget < text.size(); budget *= 2) {
      const std::size_t cutAt = codePointStart(text, budget);
      if (cutAt == 0) continue;
      Cut cut;
      std::string_view tail;
      if (needsTail) {
        const std::size_t newline = text.find('\n', cutAt);
        const std::size_t end = newline == std::string::npos ? text.size() : newline;
        const std::size_t from = end - cutAt > budget ? codePointStart(text, end - budget) : cutAt;
        tail = std::string_view(text).substr(from, end - from);
        cut.gap = from > cutAt;
        cut.tail = QString::fromUtf8(tail.data(), static_cast<qsizetype>(tail.size()));
        if (newline != std::string::npos) {
          cut.tail += QLatin1Char(' ');
          tail = std::string_view(text).substr(from, end - from + 1);  // the key tells the two apart
        }
      }
      // What the key tells apart: where the cut is, and whether a gap stands before the tail.
      struct {
        std::uint64_t cutAt;
        std::uint64_t gap;
      } where{cutAt, cut.gap ? 1u : 0u};
      std::string key = layoutKey(font, maxWidth, maxHeight, maxLines, static_cast<int>(mode) | kCutKey,
                                  std::string_view(text).substr(0, cutAt),
                                  std::string_view(reinterpret_cast<const char*>(&where), sizeof where));
      key.append(tail);
      if (auto found = layoutCache().find(key)) return found;
      if (auto laid = doLayout(std::string_view(text).substr(0, cutAt), font, maxWidth, maxHeight, maxLines, mode, &cut))
        return layoutCache().add(std::move(key), std::move(laid));
      if (budget > std::numeric_limits<std::size_t>::max() / 2) break;
    }
  }
  std::string key = layoutKey(font, maxWidth, maxHeight, maxLines, static_cast<int>(mode), text);
  if (auto found = layoutCache().find(key)) return found;
  return layoutCache().add(std::move(key), doLayout(text, font, maxWidth, maxHeight, maxLines, mode));
}

std::shared_ptr<const TextLayout> layoutTextUncached(const std::string& text, const Font& font, double maxWidth,
                                                     double maxHeight, int maxLines, LineBreakMode mode) {
  return doLayout(text, font, maxWidth, maxHeight, maxLines, mode);
}

}  // namespace platform::qt
