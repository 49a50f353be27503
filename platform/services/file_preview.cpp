#include "platform/services/file_preview.h"

#include <QImage>
#include <QByteArrayView>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/module.h"
#include "platform/foundation/serial_queue.h"
#include "platform/qt/qt_graphics.h"
#include "platform/services/pdf_module.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

namespace platform::services {

using namespace platform::ui;

namespace FilePreviewLook {
constexpr Color kBackground = Color::white();
// PDF pages stand on grey, apart from each other and the edges.
constexpr Color kPageGround = Color::gray(0.86);
constexpr double kPageGap = 8;
// However thin a page a file names, it stands at most this many screens high (shown
// smaller, narrower than the screen, beyond): its tiles, pixels and drawing scale stay
// bounded.
constexpr double kMostPageScreens = 100;
// Views of tiles that left the kept part, held for the next tiles to come.
constexpr std::size_t kSpareTileViews = 8;
constexpr double kTextMargin = 10;
// A long text is laid out in pieces of about this many bytes, each ending at a paragraph
// break where one is near, else after a space.
constexpr std::size_t kTextPieceBytes = 2048;
// Measured off the main thread a batch at a time: a screenful or two first, so the
// beginning shows at once, then larger batches.
constexpr std::size_t kFirstTextBatchBytes = 8 * 1024;
constexpr std::size_t kTextBatchBytes = 64 * 1024;
constexpr double kTextFontSize = 15;
constexpr Color kText = Color::gray(0.15);
// The notice for a file the viewers cannot show: its name, and below it why, centred.
constexpr double kNameFontSize = 17;
constexpr double kNoticeFontSize = 15;
const Color kNotice = Color::gray(0.5);
constexpr double kNoticeMargin = 20;
constexpr double kNoticeGap = 8;
}  // namespace FilePreviewLook

namespace {

using namespace FilePreviewLook;

// One queue draws every preview's pages and reads its files, away from the main thread.
SerialQueue& previewQueue() { return SerialQueue::named("filePreview"); }

const Module::Table<const PdfRenderer>& pdf() {
  return Module::table<const PdfRenderer>("fieldstaff_pdf", "fieldstaff_pdf_renderer");
}

bool chinese() { return Device::current().preferredLanguage().rfind("zh", 0) == 0; }
std::string doneTitle() { return chinese() ? "完成" : "Done"; }
std::string cannotPreview() { return chinese() ? "无法预览此文件" : "This file cannot be previewed"; }

std::string lowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

template <std::size_t N>
bool oneOf(const std::string& ext, const char* const (&list)[N]) {
  return std::any_of(std::begin(list), std::end(list), [&](const char* e) { return ext == e; });
}

constexpr const char* kPictureExtensions[] = {"jpg", "jpeg", "png", "gif", "bmp"};
constexpr const char* kTextExtensions[] = {"txt", "text", "log", "csv", "md", "json", "xml"};

bool readAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(out.data(), size));
}

}  // namespace

std::string previewText(std::string bytes) {
  const std::size_t mark = std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  // Valid UTF-8 is the text as it stands: decoding megabytes only to encode them again
  // kept the preview's beginning waiting.
  if (QByteArrayView(bytes.data() + mark, static_cast<qsizetype>(bytes.size() - mark)).isValidUtf8()) {
    bytes.erase(0, mark);
    return bytes;
  }
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

PreviewContent readPreviewContent(const std::string& path) {
  PreviewContent content;
  std::string bytes;
  if (!readAll(path, bytes)) return content;
  const std::string ext = lowerExtension(path);
  if (bytes.rfind("%PDF-", 0) == 0 || ext == "pdf") {
    std::string error;
    const auto& renderer = pdf();
    if (!renderer) {
      Log::error("no PDF viewer: " + renderer.error);
      return content;
    }
    content.pages = renderer->pageSizes(path, &error);
    if (content.pages.empty()) Log::info("PDF not shown: " + error);
    else content.kind = PreviewKind::Pdf;
    return content;
  }
  if (oneOf(ext, kPictureExtensions)) {
    content.picture = Image::fromData(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    if (!content.picture.isNull()) content.kind = PreviewKind::Picture;
    return content;
  }
  // A file named as text that holds NUL bytes is something else in disguise.
  if (oneOf(ext, kTextExtensions) && bytes.find('\0') == std::string::npos) {
    content.text = previewText(std::move(bytes));
    content.kind = PreviewKind::Text;
  }
  return content;
}

FilePreviewController::FilePreviewController(std::string path, std::string displayName)
    : path_(std::move(path)), displayName_(std::move(displayName)) {
  if (displayName_.empty()) displayName_ = std::filesystem::path(path_).filename().string();
  setTitle(displayName_);
}

FilePreviewController::~FilePreviewController() {
  for (auto& tile : tiles_)
    if (tile.wanted) *tile.wanted = false;
}

std::shared_ptr<FilePreviewController> FilePreviewController::presentFrom(const std::shared_ptr<ViewController>& from,
                                                                          const std::string& path,
                                                                          const std::string& displayName) {
  if (!from) return nullptr;
  auto preview = std::make_shared<FilePreviewController>(path, displayName);
  auto nav = std::make_shared<NavigationController>(preview);
  from->presentViewController(nav, true);
  if (!nav->presentingViewController()) return nullptr;
  return preview;
}

void FilePreviewController::done() { dismissViewControllerAnimated(true); }

void FilePreviewController::viewDidLoad() {
  view()->setBackgroundColor(kBackground);
  navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(
      doneTitle(), BarButtonItemStyle::Done, weak_from_this(), [this](BarButtonItem&) { done(); }));
  const std::string path = path_;
  previewQueue().async<PreviewContent>([path] { return readPreviewContent(path); }, weak_from_this(),
                                       [this](PreviewContent content) { show(std::move(content)); });
}

void FilePreviewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  closed_ = false;
  if (text_ && !measuring_ && textPlaced_ < text_->size()) measureText();
  drawPagesInView();
}

void FilePreviewController::viewDidDisappear(bool animated) {
  // Closed, its drawings still waiting on the shared queue would hold up whatever is
  // previewed next, and their pixels would go nowhere.
  closed_ = true;
  for (auto& tile : tiles_) releaseTile(tile);
  tiles_.clear();
  ViewController::viewDidDisappear(animated);
}

void FilePreviewController::show(PreviewContent content) {
  kind_ = content.kind;
  switch (content.kind) {
    case PreviewKind::Picture: return showPicture(content.picture);
    case PreviewKind::Text: return showText(std::move(content.text));
    case PreviewKind::Pdf: return showPages(content.pages);
    case PreviewKind::Loading:
    case PreviewKind::Unsupported: return showUnsupported();
  }
}

void FilePreviewController::showPicture(const Image& picture) {
  pictureView_ = std::make_shared<ImageView>(view()->bounds());
  pictureView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  pictureView_->setContentMode(ContentMode::ScaleAspectFit);
  pictureView_->setImage(picture);
  view()->addSubview(pictureView_);
}

// ---- text

namespace {

std::size_t codePointStart(const std::string& text, std::size_t i) {
  while (i > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

// The end of the piece starting at `from` and where the next one starts: the last
// paragraph break within the piece's room (the break itself belongs to neither), else just
// after the last space, else a character boundary.
std::pair<std::size_t, std::size_t> pieceEnd(const std::string& text, std::size_t from) {
  if (text.size() - from <= kTextPieceBytes) return {text.size(), text.size()};
  const std::string_view room = std::string_view(text).substr(from, kTextPieceBytes);
  const std::size_t half = kTextPieceBytes / 2;
  if (const auto nl = room.rfind('\n'); nl != std::string_view::npos && nl >= half) return {from + nl, from + nl + 1};
  if (const auto sp = room.rfind(' '); sp != std::string_view::npos && sp >= half) return {from + sp + 1, from + sp + 1};
  if (const auto nl = room.rfind('\n'); nl != std::string_view::npos && nl > 0) return {from + nl, from + nl + 1};
  std::size_t cut = codePointStart(text, from + kTextPieceBytes);
  if (cut <= from) cut = from + kTextPieceBytes;
  return {cut, cut};
}

Font previewTextFont() { return Font::systemFont(kTextFontSize); }

}  // namespace

void FilePreviewController::showText(std::string text) {
  const Rect b = view()->bounds();
  scrollView_ = std::make_shared<ScrollView>(b);
  scrollView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  scrollView_->setAlwaysBounceVertical(true);
  scrollView_->setDelegate(weakAs<ScrollViewDelegate>());
  scrollView_->setContentSize({b.width(), 2 * kTextMargin});
  view()->addSubview(scrollView_);
  textWidth_ = std::max(0.0, b.width() - 2 * kTextMargin);
  text_ = std::make_shared<const std::string>(std::move(text));
  measureText();
}

void FilePreviewController::measureText() {
  // Laid out whole on this thread, a long text held the screen for seconds: each piece is
  // measured on the queue (outside the layout cache the screen's labels share), and only
  // the pieces near the view are laid out here, as labels.
  auto text = text_;
  const std::size_t from = textPlaced_;
  const std::size_t batch = from == 0 ? kFirstTextBatchBytes : kTextBatchBytes;
  const double width = textWidth_;
  measuring_ = true;
  previewQueue().async<MeasuredText>(
      [text, from, batch, width] {
        MeasuredText out;
        const Font font = previewTextFont();
        std::size_t at = from;
        while (at < text->size() && at - from < batch) {
          const auto [end, next] = pieceEnd(*text, at);
          TextPiece piece{at, end, 0, 0};
          const std::string part = text->substr(at, end - at);
          piece.height = part.empty()
                             ? std::ceil(font.lineHeight())
                             : std::ceil(qt::layoutTextUncached(part, font, width, 0, 0, LineBreakMode::WordWrap)
                                             ->size.height -
                                         1e-9);
          out.pieces.push_back(piece);
          at = next;
        }
        out.next = at;
        return out;
      },
      weak_from_this(), [this](MeasuredText measured) { placeText(std::move(measured)); });
}

void FilePreviewController::placeText(MeasuredText measured) {
  measuring_ = false;
  double y = pieces_.empty() ? kTextMargin : pieces_.back().y + pieces_.back().height;
  for (auto& piece : measured.pieces) {
    piece.y = y;
    y += piece.height;
    pieces_.push_back(piece);
  }
  textPlaced_ = measured.next;
  scrollView_->setContentSize({scrollView_->bounds().width(), y + kTextMargin});
  showTextInView();
  if (!closed_ && textPlaced_ < text_->size()) measureText();
}

void FilePreviewController::showTextInView() {
  if (!scrollView_ || pieces_.empty()) return;
  const Rect kept = keptRect();
  // The first piece reaching into the kept part, then those after it that start inside.
  auto first = std::partition_point(pieces_.begin(), pieces_.end(),
                                    [&](const TextPiece& p) { return p.y + p.height <= kept.minY(); });
  std::vector<std::pair<std::size_t, std::shared_ptr<Label>>> shown;
  for (auto it = first; it != pieces_.end() && it->y < kept.maxY(); ++it) {
    const auto index = static_cast<std::size_t>(it - pieces_.begin());
    auto old = std::find_if(pieceLabels_.begin(), pieceLabels_.end(), [&](const auto& e) { return e.first == index; });
    if (old != pieceLabels_.end()) {
      shown.push_back(std::move(*old));
      old->second = nullptr;
      continue;
    }
    auto label = std::make_shared<Label>(Rect{kTextMargin, it->y, textWidth_, it->height});
    label->setNumberOfLines(0);
    label->setFont(previewTextFont());
    label->setTextColor(kText);
    label->setBackgroundColor(Color::clear());
    label->setText(text_->substr(it->begin, it->end - it->begin));
    scrollView_->addSubview(label);
    shown.emplace_back(index, std::move(label));
  }
  for (auto& [index, label] : pieceLabels_)
    if (label) label->removeFromSuperview();
  pieceLabels_ = std::move(shown);
}

std::vector<std::shared_ptr<Label>> FilePreviewController::textLabels() const {
  std::vector<std::shared_ptr<Label>> out;
  for (const auto& [index, label] : pieceLabels_) out.push_back(label);
  return out;
}

Rect FilePreviewController::keptRect() const {
  const Rect seen = scrollView_->bounds();
  return {seen.minX(), seen.minY() - seen.height(), seen.width(), seen.height() * 4};
}

void FilePreviewController::scrollViewDidScroll(ScrollView&) {
  if (kind_ == PreviewKind::Text) showTextInView();
  else drawPagesInView();
}

// ---- PDF

void FilePreviewController::showPages(const std::vector<Size>& pages) {
  const Rect b = view()->bounds();
  view()->setBackgroundColor(kPageGround);
  scrollView_ = std::make_shared<ScrollView>(b);
  scrollView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  scrollView_->setAlwaysBounceVertical(true);
  scrollView_->setDelegate(weakAs<ScrollViewDelegate>());
  const double width = std::max(1.0, b.width() - 2 * kPageGap);
  const double scale = Device::current().scale();
  const double screenHeight = Device::current().screenSize().height;
  // A tile is at most a screen high, in whole pixels of the screen.
  const int tileRows = std::max(1, static_cast<int>(std::floor(screenHeight * scale)));
  const double tallest = kMostPageScreens * screenHeight;
  double y = kPageGap;
  pages_.reserve(pages.size());
  pageViews_.reserve(pages.size());
  for (const Size s : pages) {
    // A page keeps its proportions at the screen's width (a page without a size is square),
    // shown smaller when that would stand taller than the tallest.
    const bool sized = s.width > 0 && s.height > 0 && std::isfinite(s.width) && std::isfinite(s.height);
    double w = width, h = sized ? width * s.height / s.width : width;
    if (h > tallest) {
      w = width * tallest / h;
      h = tallest;
    }
    PageLayout page;
    page.width = w;
    page.height = std::round(h);
    page.x = kPageGap + (width - w) / 2;
    page.y = y;
    page.rows = std::max(1, static_cast<int>(std::lround(page.height * scale)));
    page.tiles = (page.rows + tileRows - 1) / tileRows;
    page.pixelWidth = std::max(1, static_cast<int>(std::lround(w * scale)));
    page.pixelsPerPoint = sized ? w * scale / s.width : scale;
    auto pageView = std::make_shared<View>(Rect{page.x, page.y, page.width, page.height});
    pageView->setBackgroundColor(Color::white());
    scrollView_->addSubview(pageView);
    pageViews_.push_back(std::move(pageView));
    pages_.push_back(page);
    y += page.height + kPageGap;
  }
  scrollView_->setContentSize({b.width(), y});
  view()->addSubview(scrollView_);
  drawPagesInView();
}

std::size_t FilePreviewController::tileCount() const {
  std::size_t n = 0;
  for (const auto& page : pages_) n += static_cast<std::size_t>(page.tiles);
  return n;
}

int FilePreviewController::tilesKept() const {
  return static_cast<int>(std::count_if(tiles_.begin(), tiles_.end(), [](const PageTile& t) {
    return !t.view->image().isNull();
  }));
}

void FilePreviewController::drawPagesInView() {
  if (!scrollView_ || pages_.empty() || closed_) return;
  const Rect kept = keptRect();
  const double scale = Device::current().scale();
  // The tiles reaching into the kept part, top to bottom, found from the pages there
  // alone: a document of thousands of tiles costs no more per frame than one of a few.
  struct Wanted {
    std::size_t page;
    int index;
    bool operator<(const Wanted& o) const { return page != o.page ? page < o.page : index < o.index; }
  };
  std::vector<Wanted> wanted;
  auto firstPage = std::partition_point(pages_.begin(), pages_.end(), [&](const PageLayout& p) {
    return p.y + p.rows / scale <= kept.minY();
  });
  for (auto it = firstPage; it != pages_.end() && it->y < kept.maxY(); ++it) {
    const PageLayout& p = *it;
    // The kept part in the page's pixel rows, and the tiles around it.
    const double top = (kept.minY() - p.y) * scale, bottom = (kept.maxY() - p.y) * scale;
    auto tileAt = [&](double row) {
      return static_cast<int>(std::clamp(std::floor(row * p.tiles / p.rows), 0.0, p.tiles - 1.0));
    };
    for (int t = std::max(0, tileAt(top) - 1), last = std::min(p.tiles - 1, tileAt(bottom) + 1); t <= last; ++t) {
      const long long tileTop = static_cast<long long>(p.rows) * t / p.tiles;
      const long long tileBottom = static_cast<long long>(p.rows) * (t + 1) / p.tiles;
      if (tileTop < bottom && tileBottom > top) wanted.push_back({static_cast<std::size_t>(it - pages_.begin()), t});
    }
  }
  // Both lists are in order: the tiles no longer wanted go first, so their views serve
  // the new ones.
  std::vector<PageTile> live;
  live.reserve(wanted.size());
  std::vector<PageTile> staying;
  {
    std::size_t w = 0;
    for (auto& tile : tiles_) {
      const Wanted at{tile.page, tile.index};
      while (w < wanted.size() && wanted[w] < at) ++w;
      if (w < wanted.size() && !(at < wanted[w])) staying.push_back(std::move(tile));
      else releaseTile(tile);
    }
  }
  std::vector<std::size_t> fresh;
  std::size_t k = 0;
  for (const Wanted& w : wanted) {
    if (k < staying.size() && staying[k].page == w.page && staying[k].index == w.index) {
      live.push_back(std::move(staying[k++]));
      continue;
    }
    const PageLayout& p = pages_[w.page];
    PageTile tile;
    tile.page = w.page;
    tile.index = w.index;
    tile.pixelTop = static_cast<int>(static_cast<long long>(p.rows) * w.index / p.tiles);
    tile.pixelHeight = static_cast<int>(static_cast<long long>(p.rows) * (w.index + 1) / p.tiles) - tile.pixelTop;
    if (spareTileViews_.empty()) {
      tile.view = std::make_shared<ImageView>(Rect{});
      tile.view->setContentMode(ContentMode::ScaleToFill);
      ++tileViewsMade_;
    } else {
      tile.view = std::move(spareTileViews_.back());
      spareTileViews_.pop_back();
    }
    tile.view->setFrame({0, tile.pixelTop / scale, p.width, tile.pixelHeight / scale});
    pageViews_[w.page]->addSubview(tile.view);
    fresh.push_back(live.size());
    live.push_back(std::move(tile));
  }
  tiles_ = std::move(live);
  // Those in view are drawn first: the queue runs in order.
  const Rect seen = scrollView_->bounds();
  auto inView = [&](const PageTile& t) {
    const double top = pages_[t.page].y + t.pixelTop / scale;
    return top < seen.maxY() && top + t.pixelHeight / scale > seen.minY();
  };
  for (const std::size_t i : fresh)
    if (inView(tiles_[i])) askForTile(tiles_[i]);
  for (const std::size_t i : fresh)
    if (!tiles_[i].wanted) askForTile(tiles_[i]);
}

void FilePreviewController::askForTile(PageTile& tile) {
  auto wanted = std::make_shared<std::atomic<bool>>(true);
  tile.wanted = wanted;
  const PageLayout& page = pages_[tile.page];
  const double scale = Device::current().scale();
  const double pixelsPerPoint = page.pixelsPerPoint;
  const PdfPixelRect region{0, tile.pixelTop, page.pixelWidth, tile.pixelHeight};
  const std::string path = path_;
  const int index = static_cast<int>(tile.page);
  previewQueue().async<Image>(
      [path, index, pixelsPerPoint, region, scale, wanted, jobs = tileJobs_] {
        // Gone from near the view, or the preview closed, while it waited.
        if (!*wanted) {
          ++jobs->dropped;
          return Image();
        }
        ++jobs->run;
        PdfPagePixels pixels;
        std::string error;
        const auto& renderer = pdf();
        if (!renderer || !renderer->renderPage(path, index, pixelsPerPoint, region, pixels, &error)) return Image();
        QImage image(pixels.width, pixels.height, QImage::Format_ARGB32_Premultiplied);
        const auto rowBytes = static_cast<std::size_t>(pixels.width) * 4;
        for (int y = 0; y < pixels.height; ++y)
          std::copy_n(pixels.argb.data() + rowBytes * static_cast<std::size_t>(y), rowBytes, image.scanLine(y));
        return qt::imageFromQImage(std::move(image), scale);
      },
      weak_from_this(),
      [this, wanted](Image drawn) {
        // Let go of while it was drawn: the pixels are not kept.
        if (drawn.isNull() || !*wanted) return;
        auto tile = std::find_if(tiles_.begin(), tiles_.end(), [&](const PageTile& t) { return t.wanted == wanted; });
        if (tile == tiles_.end()) return;
        tile->view->setImage(drawn);
        ++tilesDrawn_;
      });
}

void FilePreviewController::releaseTile(PageTile& tile) {
  if (tile.wanted) *tile.wanted = false;
  tile.wanted = nullptr;
  if (!tile.view) return;
  tile.view->setImage(Image());
  tile.view->removeFromSuperview();
  if (spareTileViews_.size() < kSpareTileViews) spareTileViews_.push_back(std::move(tile.view));
  tile.view = nullptr;
}

void FilePreviewController::showUnsupported() {
  const Rect b = view()->bounds();
  const double width = std::max(0.0, b.width() - 2 * kNoticeMargin);
  nameLabel_ = std::make_shared<Label>(Rect{});
  nameLabel_->setFont(Font::boldSystemFont(kNameFontSize));
  nameLabel_->setNumberOfLines(0);
  nameLabel_->setTextAlignment(TextAlignment::Center);
  nameLabel_->setBackgroundColor(Color::clear());
  nameLabel_->setText(displayName_);
  noticeLabel_ = std::make_shared<Label>(Rect{});
  noticeLabel_->setFont(Font::systemFont(kNoticeFontSize));
  noticeLabel_->setTextColor(kNotice);
  noticeLabel_->setTextAlignment(TextAlignment::Center);
  noticeLabel_->setBackgroundColor(Color::clear());
  noticeLabel_->setText(cannotPreview());
  const double nameH = std::ceil(nameLabel_->font().measure(displayName_, width).height);
  const double noticeH = std::ceil(noticeLabel_->font().lineHeight());
  const double top = std::round((b.height() - nameH - kNoticeGap - noticeH) / 2);
  nameLabel_->setFrame({kNoticeMargin, top, width, nameH});
  noticeLabel_->setFrame({kNoticeMargin, top + nameH + kNoticeGap, width, noticeH});
  for (auto* l : {&nameLabel_, &noticeLabel_}) {
    (*l)->setAutoresizingMask(Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
    view()->addSubview(*l);
  }
}

}  // namespace platform::services
