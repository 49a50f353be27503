#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/foundation/sandbox.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/qt/qt_graphics.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// The smallest rectangle (in points) holding every pixel darker than the background.
Rect inkBounds(const Image& img) {
  int minX = img.pixelWidth(), minY = img.pixelHeight(), maxX = -1, maxY = -1;
  for (int y = 0; y < img.pixelHeight(); ++y)
    for (int x = 0; x < img.pixelWidth(); ++x)
      if (img.pixelAt(x, y).r < 0.6) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
      }
  if (maxX < 0) return {};
  const double s = img.scale();
  return {minX / s, minY / s, (maxX + 1 - minX) / s, (maxY + 1 - minY) / s};
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string svg(int w, int h, const char* fill) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" + std::to_string(h) +
         "'><rect width='100%' height='100%' fill='" + fill + "'/></svg>";
}

// Resources of the test's own: returns their images folder, with nothing loaded from it yet.
std::string privateImagesFolder(fstest::Harness& h) {
  const std::string res = h.sandbox() + "/res";
  Sandbox::makeFolders(res + "/images");
  Sandbox::setResourcePath(res);
  Image::clearNamedCache();
  return res + "/images";
}

}  // namespace

TEST(Font, MeasuresLatinAndChineseWithOneLineHeightAndWrapsWithinWidth) {
  fstest::Harness h;
  const Font verdana = Font::named("Verdana", 16);
  EXPECT_FALSE(verdana.isBold());
  EXPECT_TRUE(Font::named("Verdana-Bold", 16).isBold());
  EXPECT_TRUE(Font::boldSystemFont(12).isBold());

  EXPECT_EQ(verdana.measure(""), (Size{0, 0}));
  const Size latin = verdana.measure("Hello");
  const Size chinese = verdana.measure("需要重新登录");
  EXPECT_EQ(latin.height, chinese.height) << "mixed scripts share one line height";
  EXPECT_EQ(latin.height, std::ceil(verdana.lineHeight()));
  // Chinese glyphs are one em wide each (the CJK face), not missing-glyph boxes.
  EXPECT_NEAR(chinese.width, 6 * 16, 2);
  EXPECT_GT(Font::named("Verdana-Bold", 16).measure("Hello").width, latin.width);

  // Wrapping: the same text in a narrow box takes several lines of the same height.
  const std::string text = "操作失败，请稍后再试 and try again later";
  const Size oneLine = verdana.measure(text);
  const Size wrapped = verdana.measure(text, 120);
  EXPECT_LE(wrapped.width, 120);
  const int lines = static_cast<int>(std::lround(wrapped.height / verdana.lineHeight()));
  EXPECT_GE(lines, 3);
  EXPECT_NEAR(wrapped.height, std::ceil(lines * verdana.lineHeight()), 1);
  EXPECT_GT(oneLine.width, 120);
  // A height limit keeps only the lines that fit (at least one).
  EXPECT_EQ(verdana.measure(text, Size{120, verdana.lineHeight() * 2 + 1}).height,
            std::ceil(2 * verdana.lineHeight()));
  EXPECT_EQ(verdana.measure(text, Size{120, 1}).height, std::ceil(verdana.lineHeight()));
  // Explicit line breaks start new lines even without a width.
  EXPECT_EQ(verdana.measure("a\nb\nc").height, std::ceil(3 * verdana.lineHeight()));
}

TEST(Font, DrawnTextStaysInsideItsMeasuredBox) {
  fstest::Harness h;
  const Font font = Font::named("Verdana", 14);
  const std::string text = "签到完成 Check-in done, 位置已发送";
  const Size size = font.measure(text, 150);
  auto view = std::make_shared<Label>(Rect{0, 0, 200, size.height + 20});
  view->setBackgroundColor(Color::white());
  view->setFont(font);
  view->setNumberOfLines(0);
  view->setLineBreakMode(LineBreakMode::WordWrap);
  view->setText(text);
  view->setFrame({0, 0, 150, size.height});
  const Rect ink = inkBounds(qt::renderView(*view, 2));
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.minX(), 0);
  EXPECT_LE(ink.maxX(), size.width + 0.5);
  EXPECT_LE(ink.maxY(), size.height + 0.5);
  // The ink reaches the last line: the measured height is not padded with empty lines.
  EXPECT_GT(ink.maxY(), size.height - font.lineHeight());
}

TEST(Font, TruncatingLabelElidesTheLastLineItKeeps) {
  fstest::Harness h;
  auto label = std::make_shared<Label>(Rect{0, 0, 80, 30});
  label->setBackgroundColor(Color::white());
  label->setText("一二三四五六七八九十");
  label->setLineBreakMode(LineBreakMode::TruncateTail);
  const Rect ink = inkBounds(qt::renderView(*label, 2));
  EXPECT_LE(ink.maxX(), 80);
  EXPECT_LT(ink.height(), 30) << "one line only";
}

TEST(Image, NamedLookupOrderScaleSvgAndMissing) {
  fstest::Harness h;
  const std::string dir = privateImagesFolder(h);

  writeFile(dir + "/plain.svg", svg(30, 10, "red"));
  writeFile(dir + "/both.svg", svg(30, 10, "red"));
  // At scale 2 these are 60 x 20 and 30 x 10 pixels.
  Image::fromFile(dir + "/plain.svg").writePng(dir + "/both@2x.png");
  Image::fromFile(dir + "/plain.svg").scaledTo({15, 5}).writePng(dir + "/tall-568h@2x.png");

  const Image plain = Image::named("plain");
  EXPECT_EQ(plain.size(), (Size{30, 10}));
  EXPECT_EQ(plain.scale(), 2) << "SVG is drawn at the screen's scale";
  EXPECT_EQ(plain.pixelWidth(), 60);
  EXPECT_NEAR(plain.pixelAt(30, 10).r, 1.0, 0.01);

  // "@2x" comes before ".svg"; a ".png" name also finds the other forms of its stem.
  const Image both = Image::named("both.png");
  EXPECT_EQ(both.scale(), 2);
  EXPECT_EQ(both.size(), (Size{30, 10}));
  EXPECT_EQ(Image::named("tall").size(), (Size{15, 5}));

  const Image missing = Image::named("no-such-image");
  EXPECT_TRUE(missing.isNull());
  EXPECT_EQ(missing.size(), (Size{0, 0}));
  EXPECT_TRUE(Image::named("../images/plain.svg").isNull()) << "names stay inside the images folder";

  // The device's scale decides how SVG is rendered.
  Device::current().setScale(3);
  EXPECT_EQ(Image::named("plain").pixelWidth(), 90);
  Sandbox::setResourcePath("");
  Image::clearNamedCache();
}

// Pictures drawn from SVG are kept as pixels and used again while the source is unchanged.
TEST(Image, SvgPicturesAreDrawnOnceAndKeptUntilTheirSourceChanges) {
  fstest::Harness h;
  const std::string dir = privateImagesFolder(h);
  const std::string rasters = Sandbox::caches() + "/rasters";
  auto keptFile = [&]() -> std::string {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(rasters, ec))
      if (e.path().extension() == ".argb") return e.path().string();
    return {};
  };

  writeFile(dir + "/tile.svg", svg(30, 10, "red"));
  EXPECT_NEAR(Image::named("tile").pixelAt(5, 5).r, 1.0, 0.01);
  ASSERT_TRUE(h.runUntil([&] { return !keptFile().empty(); }));
  const std::string kept = keptFile();
  EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The next start reads the kept pixels: paint them blue to see that they are used.
  std::string bytes;
  {
    std::ifstream in(kept, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t pixels = 60 * 20 * 4;
  ASSERT_GT(bytes.size(), pixels);
  for (std::size_t i = bytes.size() - pixels; i < bytes.size(); i += 4) {
    bytes[i] = '\xff';      // blue
    bytes[i + 1] = 0;        // green
    bytes[i + 2] = 0;        // red
    bytes[i + 3] = '\xff';  // alpha
  }
  writeFile(kept, bytes);
  Image::clearNamedCache();
  EXPECT_NEAR(Image::named("tile").pixelAt(5, 5).b, 1.0, 0.01);

  // A cut-off file is drawn again from the source.
  writeFile(kept, bytes.substr(0, bytes.size() / 2));
  Image::clearNamedCache();
  EXPECT_NEAR(Image::named("tile").pixelAt(5, 5).r, 1.0, 0.01);

  // A changed source is drawn again, never taken from what was kept for the old one.
  writeFile(dir + "/tile.svg", svg(20, 10, "lime"));
  Image::clearNamedCache();
  const Image changed = Image::named("tile");
  EXPECT_EQ(changed.size(), (Size{20, 10}));
  EXPECT_NEAR(changed.pixelAt(5, 5).g, 1.0, 0.01);
  EXPECT_NEAR(changed.pixelAt(5, 5).r, 0.0, 0.01);
  Sandbox::setResourcePath("");
  Image::clearNamedCache();
}

// The application's own PNG pictures are kept decoded, and one drawn at its own size on a
// device of another scale keeps that copy, so that a start maps pixels instead of inflating
// and scaling them.
TEST(Image, OwnPicturesAndTheirCopyAtTheDeviceScaleAreKept) {
  fstest::Harness h;
  Device::current().setScale(2);
  const std::string dir = privateImagesFolder(h);
  const std::string rasters = Sandbox::caches() + "/rasters";
  auto keptFiles = [&] {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(rasters, ec))
      if (e.path().extension() == ".argb") files.push_back(e.path().string());
    return files;
  };
  writeFile(dir + "/plain.svg", svg(30, 10, "red"));
  ASSERT_TRUE(Image::fromFile(dir + "/plain.svg").writePng(dir + "/tile@2x.png"));
  ASSERT_TRUE(h.runUntil([&] { return keptFiles().size() == 1; }));  // the SVG's own raster
  const auto svgRaster = keptFiles();

  // A size the picture is stretched to is not kept; its own size at 1x is. The files are
  // written in turn on one queue: once the second is there, a stretched one would be too.
  const Image tile = Image::named("tile");
  EXPECT_EQ(tile.data()->atPixelSize(QSize(31, 10), 1.0).size(), QSize(31, 10));
  const QSize onOneX(30, 10);
  EXPECT_EQ(tile.data()->atPixelSize(onOneX, 1.0).size(), onOneX);
  ASSERT_TRUE(h.runUntil([&] { return keptFiles().size() >= 3; }));
  EXPECT_EQ(keptFiles().size(), 3u);

  // The next start maps both: paint the kept pixels blue to see that they are used.
  int painted = 0;
  for (const auto& file : keptFiles()) {
    if (file == svgRaster[0]) continue;
    std::string bytes;
    {
      std::ifstream in(file, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t pixels = bytes.size() >= 60 * 20 * 4 + 40 ? 60 * 20 * 4 : 30 * 10 * 4;
    for (std::size_t i = bytes.size() - pixels; i < bytes.size(); i += 4) {
      bytes[i] = '\xff';
      bytes[i + 1] = 0;
      bytes[i + 2] = 0;
      bytes[i + 3] = '\xff';
    }
    writeFile(file, bytes);
    ++painted;
  }
  EXPECT_EQ(painted, 2);
  Image::clearNamedCache();
  const Image again = Image::named("tile");
  EXPECT_NEAR(again.pixelAt(5, 5).b, 1.0, 0.01);
  const QImage keptCopy = again.data()->atPixelSize(onOneX, 1.0);
  EXPECT_EQ(keptCopy.size(), onOneX);
  EXPECT_EQ(qBlue(keptCopy.pixel(5, 5)), 255);
  EXPECT_EQ(qRed(keptCopy.pixel(5, 5)), 0);

  // A changed picture is decoded and scaled again.
  writeFile(dir + "/plain.svg", svg(30, 10, "lime"));
  ASSERT_TRUE(Image::fromFile(dir + "/plain.svg").writePng(dir + "/tile@2x.png"));
  Image::clearNamedCache();
  const Image changed = Image::named("tile");
  EXPECT_NEAR(changed.pixelAt(5, 5).g, 1.0, 0.01);
  EXPECT_EQ(qGreen(changed.data()->atPixelSize(onOneX, 1.0).pixel(5, 5)), 255);
  Sandbox::setResourcePath("");
  Image::clearNamedCache();
}

TEST(Image, BytesFilesScalingAndJpeg) {
  fstest::Harness h;
  Image red = Image::fromData({});
  EXPECT_TRUE(red.isNull());
  EXPECT_TRUE(red.jpegData(0.8).empty());
  EXPECT_TRUE(Image::fromData({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}).isNull());

  auto v = std::make_shared<View>(Rect{0, 0, 40, 20});
  v->setBackgroundColor(Color::rgb255(200, 30, 30));
  const Image rendered = qt::renderView(*v, 1);
  const auto png = rendered.pngData();
  const Image back = Image::fromData(png);
  EXPECT_EQ(back.size(), (Size{40, 20}));

  const auto jpeg = back.jpegData(0.9);
  ASSERT_GT(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_GT(back.jpegData(1.0).size(), back.jpegData(0.1).size());
  const Image decoded = Image::fromData(jpeg);
  EXPECT_NEAR(decoded.pixelAt(20, 10).red255(), 200, 6);

  const Image half = back.scaledTo({20, 10});
  EXPECT_EQ(half.size(), (Size{20, 10}));
  const std::string path = h.sandbox() + "/x.jpg";
  ASSERT_TRUE(back.writeJpeg(path, 0.7));
  EXPECT_EQ(Image::fromFile(path).size(), (Size{40, 20}));
  EXPECT_TRUE(Image::fromFile(h.sandbox() + "/missing.png").isNull());
}

TEST(Painter, PatternBackgroundsRepeatFromTheCornerAndRadialGradientsFadeOutward) {
  fstest::Harness h;
  const std::string images = privateImagesFolder(h);
  writeFile(images + "/stripe.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
            "<rect width='5' height='10' fill='#ff0000'/><rect x='5' width='5' height='10' fill='#0000ff'/></svg>");
  auto v = std::make_shared<View>(Rect{0, 0, 30, 10});
  v->setBackgroundColor(Color::white());
  v->setBackgroundPattern(Image::named("stripe"));
  const Image tiled = qt::renderView(*v, 1);
  for (int x : {2, 12, 22}) EXPECT_GT(tiled.pixelAt(x, 5).red255(), 200) << x;
  for (int x : {7, 17, 27}) EXPECT_GT(tiled.pixelAt(x, 5).blue255(), 200) << x;

  struct Glow : View {
    using View::View;
    void draw(Painter& p, const Rect& r) override {
      p.drawRadialGradient({r.width() / 2, r.height() / 2}, 20, Color::white(), Color::black());
    }
  };
  auto glow = std::make_shared<Glow>(Rect{0, 0, 40, 40});
  const Image g = qt::renderView(*glow, 1);
  EXPECT_GT(g.pixelAt(20, 20).red255(), 230);
  EXPECT_LT(g.pixelAt(1, 1).red255(), 10);
  const int mid = g.pixelAt(30, 20).red255();
  EXPECT_GT(mid, 60);
  EXPECT_LT(mid, 200);
  Sandbox::setResourcePath("");
  Image::clearNamedCache();
}
