#include <gtest/gtest.h>

#include <QRawFont>

#include <string>

#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/graphics/painter.h"
#include "platform/ui/label.h"
#include "platform/qt/qt_graphics.h"
#include "support/harness.h"

using namespace platform;

namespace {

// `chars` characters of mixed text (Chinese, Latin words, spaces), in paragraphs of
// `paragraph` characters when given; `seed` keeps texts apart from any laid out before.
std::string longText(int chars, int paragraph, int seed) {
  const char* pieces[] = {"签到", " check ", "完成", " in ", "位置已发送", " done, "};
  std::string out = std::to_string(seed) + " ";
  int count = 0, inParagraph = 0;
  for (int i = 0; count < chars; ++i) {
    const std::string piece = pieces[i % 6];
    out += piece;
    const int n = piece[0] == ' ' ? static_cast<int>(piece.size()) : static_cast<int>(piece.size()) / 3;
    count += n;
    inParagraph += n;
    if (paragraph > 0 && inParagraph >= paragraph) {
      out += '\n';
      inParagraph = 0;
    }
  }
  return out;
}

// Text of `paragraph` characters a paragraph (0: one paragraph) laid out within bounds.
struct LayoutCase {
  const char* what;
  int paragraph;
  double width, height;
  int lines;
  LineBreakMode mode;
};

std::size_t workToLayOut(const std::string& text, double width, double height, int lines, LineBreakMode mode) {
  const std::size_t before = qt::layoutWorkOnThisThread();
  qt::layoutText(text, Font::systemFont(14), width, height, lines, mode);
  return qt::layoutWorkOnThisThread() - before;
}

}  // namespace

TEST(TextLayout, WorkGrowsInProportionToTheTextsLength) {
  fstest::Harness h;
  const LayoutCase cases[] = {
      {"one paragraph wrapped at words", 0, 200, 0, 0, LineBreakMode::WordWrap},
      {"one paragraph wrapped anywhere", 0, 120, 0, 0, LineBreakMode::CharWrap},
      {"many short paragraphs", 30, 200, 0, 0, LineBreakMode::WordWrap},
      {"one unbounded line", 0, 0, 0, 0, LineBreakMode::Clip},
      {"two lines kept, the rest elided", 0, 200, 0, 2, LineBreakMode::TruncateTail},
      {"as many lines as a box holds, elided in the middle", 0, 200, 400, 0, LineBreakMode::TruncateMiddle},
  };
  int seed = 0;
  for (const auto& c : cases) {
    const std::size_t n = workToLayOut(longText(20000, c.paragraph, ++seed), c.width, c.height, c.lines, c.mode);
    const std::size_t twice = workToLayOut(longText(40000, c.paragraph, ++seed), c.width, c.height, c.lines, c.mode);
    EXPECT_GT(n, 0u) << c.what;
    EXPECT_LE(static_cast<double>(twice), 2.1 * static_cast<double>(n)) << c.what << ": " << n << " then " << twice;
  }
}

TEST(TextLayout, LongTextsWrapIntoEveryLineAndKeepTheirLimits) {
  fstest::Harness h;
  const Font font = Font::systemFont(14);
  const std::string text = longText(20000, 0, 100);
  const Size all = font.measure(text, 200);
  const int lines = static_cast<int>(std::lround(all.height / font.lineHeight()));
  EXPECT_GT(lines, 100);
  EXPECT_LE(all.width, 200);
  // Within a box only what fits; the first lines are the same either way.
  EXPECT_EQ(font.measure(text, Size{200, font.lineHeight() * 3.5}).height, std::ceil(3 * font.lineHeight()));
  auto full = qt::layoutText(text, font, 200, 0, 0, LineBreakMode::WordWrap);
  auto cut = qt::layoutText(text, font, 200, 0, 3, LineBreakMode::WordWrap);
  ASSERT_EQ(cut->lines.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cut->lines[i].width, full->lines[i].width) << "line " << i;
  // Cut short with an ellipsis, the last line kept ends in it and stays within the width.
  auto elided = qt::layoutText(text, font, 200, 0, 3, LineBreakMode::TruncateTail);
  ASSERT_EQ(elided->lines.size(), 3u);
  EXPECT_LE(elided->lines[2].width, 200);
  EXPECT_EQ(elided->lines[1].width, full->lines[1].width);
}

// Bounded lines show the same whether the long text behind them is laid out whole or only
// its beginning (and, for a head or middle ellipsis, the end of its paragraph) is; and the
// work for a text of megabytes is that of a few lines.
TEST(TextLayout, BoundedLinesOfALongTextLayOutOnlyWhatCanShow) {
  fstest::Harness h;
  const Font font = Font::systemFont(14);
  const LayoutCase cases[] = {
      {"a row's title, its tail elided", 0, 160, 0, 1, LineBreakMode::TruncateTail},
      {"one line, its head elided", 0, 160, 0, 1, LineBreakMode::TruncateHead},
      {"one line, its middle elided", 0, 160, 0, 1, LineBreakMode::TruncateMiddle},
      {"two lines, the middle of the second's paragraph elided", 500, 200, 0, 2, LineBreakMode::TruncateMiddle},
      {"three lines wrapped at words", 0, 200, 0, 3, LineBreakMode::WordWrap},
      {"two lines wrapped anywhere", 0, 120, 0, 2, LineBreakMode::CharWrap},
      {"as many lines as a box holds", 40, 200, 60, 0, LineBreakMode::TruncateTail},
      {"two clipped lines", 0, 200, 0, 2, LineBreakMode::Clip},
  };
  auto sameLines = [](const qt::TextLayout& a, const qt::TextLayout& b) {
    if (a.lines.size() != b.lines.size() || a.size.width != b.size.width || a.size.height != b.size.height)
      return false;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
      if (a.lines[i].width != b.lines[i].width || a.lines[i].runs.size() != b.lines[i].runs.size()) return false;
      for (std::size_t r = 0; r < a.lines[i].runs.size(); ++r)
        if (a.lines[i].runs[r].glyphIndexes() != b.lines[i].runs[r].glyphIndexes()) return false;
    }
    return true;
  };
  int seed = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = longText(60000, c.paragraph, ++seed);
    auto bounded = qt::layoutText(text, font, c.width, c.height, c.lines, c.mode);
    auto whole = qt::layoutTextUncached(text, font, c.width, c.height, c.lines, c.mode);
    EXPECT_TRUE(sameLines(*bounded, *whole));
    EXPECT_LT(workToLayOut(longText(1500000, c.paragraph, ++seed), c.width, c.height, c.lines, c.mode), 20000u);
  }
}

// A label drawn with a text of megabytes (a file's whole name as a row's title) lays out
// only what its line can show.
TEST(TextLayout, ALabelWithAHugeTextDrawsWhatFits) {
  fstest::Harness h;
  auto label = std::make_shared<ui::Label>(Rect{0, 0, 160, 15});
  label->setFont(Font::named("Verdana", 16));
  label->setText(longText(1500000, 0, 300));
  const std::size_t before = qt::layoutWorkOnThisThread();
  Image::drawn({160, 15}, 2, false, [&](Painter& p) { label->draw(p, label->bounds()); });
  EXPECT_LT(qt::layoutWorkOnThisThread() - before, 20000u);
}

TEST(TextLayout, CacheKeepsWhatIsUsedWithinItsBudget) {
  fstest::Harness h;
  const Font font = Font::systemFont(13);
  auto lay = [&](const std::string& text) { return qt::layoutText(text, font, 0, 0, 0, LineBreakMode::Clip); };
  const std::string kept = "kept: " + longText(300, 0, 1), dropped = "dropped: " + longText(300, 0, 2);
  auto keptLayout = lay(kept);
  auto droppedLayout = lay(dropped);
  // Several times the text the budget holds, the first text used again now and then.
  const int rows = 2000;
  for (int i = 0; i < rows; ++i) {
    lay("row " + std::to_string(i) + " " + longText(100, 0, 3));
    if (i % 100 == 0) EXPECT_EQ(lay(kept), keptLayout) << "row " << i;
  }
  const auto stats = qt::layoutCacheStats();
  EXPECT_LT(stats.layouts, rows / 2u);
  EXPECT_LE(stats.bytes, 8u << 20);
  EXPECT_EQ(lay(kept), keptLayout) << "used recently: still cached";
  EXPECT_NE(lay(dropped), droppedLayout) << "not used since: laid out again";
  // A text longer than the whole budget stays while it is among the texts used last (a
  // screen showing it, with rows coming and going), and goes once it is not.
  std::string huge;
  while (huge.size() < 300000) huge += "a long report line ";
  auto layHuge = [&] { return qt::layoutText(huge, font, 300, 0, 0, LineBreakMode::WordWrap); };
  auto hugeLayout = layHuge();
  EXPECT_GT(qt::layoutCacheStats().bytes, 8u << 20);
  for (int i = 0; i < 100; ++i) lay("next row " + std::to_string(i) + " " + longText(100, 0, 5));
  EXPECT_EQ(layHuge(), hugeLayout);
  for (int i = 0; i < 400; ++i) lay("later row " + std::to_string(i) + " " + longText(100, 0, 6));
  EXPECT_LE(qt::layoutCacheStats().bytes, 8u << 20);
  const std::size_t before = qt::layoutWorkOnThisThread();
  layHuge();
  EXPECT_GT(qt::layoutWorkOnThisThread(), before) << "dropped, so laid out again";
}

TEST(TextLayout, GlyphsAtTheDeviceScaleShareOneFontPerFaceAndSize) {
  fstest::Harness h;
  const Font font = Font::systemFont(15);
  auto a = qt::layoutText("签到 shared face one", font, 0, 0, 0, LineBreakMode::Clip);
  auto b = qt::layoutText("签到 shared face two", font, 0, 0, 0, LineBreakMode::Clip);
  const auto& ra = a->runsAtScale(2);
  const auto& rb = b->runsAtScale(2);
  ASSERT_FALSE(ra.empty());
  ASSERT_FALSE(ra[0].empty());
  ASSERT_EQ(ra[0].size(), rb[0].size());
  for (std::size_t i = 0; i < ra[0].size(); ++i) {
    const QRawFont fa = ra[0][i].rawFont(), fb = rb[0][i].rawFont();
    EXPECT_EQ(fa.pixelSize(), 2 * a->lines[0].runs[i].rawFont().pixelSize());
    // One font engine (and glyph cache) for both, not one made per layout.
    EXPECT_TRUE(fa == fb) << "run " << i;
  }
}
