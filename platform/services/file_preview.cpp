#include "platform/services/file_preview.h"

#include <QImage>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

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
constexpr double kTextMargin = 10;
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
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::string previewText(const std::string& bytes) {
  std::string_view view(bytes);
  if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(QByteArrayView(view.data(), static_cast<qsizetype>(view.size())));
  if (utf8.hasError()) text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return text.toStdString();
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
    content.text = previewText(bytes);
    content.kind = PreviewKind::Text;
  }
  return content;
}

FilePreviewController::FilePreviewController(std::string path, std::string displayName)
    : path_(std::move(path)), displayName_(std::move(displayName)) {
  if (displayName_.empty()) displayName_ = std::filesystem::path(path_).filename().string();
  setTitle(displayName_);
}

FilePreviewController::~FilePreviewController() = default;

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

void FilePreviewController::show(PreviewContent content) {
  kind_ = content.kind;
  switch (content.kind) {
    case PreviewKind::Picture: return showPicture(content.picture);
    case PreviewKind::Text: return showText(content.text);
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

void FilePreviewController::showText(const std::string& text) {
  const Rect b = view()->bounds();
  scrollView_ = std::make_shared<ScrollView>(b);
  scrollView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  scrollView_->setAlwaysBounceVertical(true);
  textLabel_ = std::make_shared<Label>(Rect{});
  textLabel_->setNumberOfLines(0);
  textLabel_->setFont(Font::systemFont(kTextFontSize));
  textLabel_->setTextColor(kText);
  textLabel_->setBackgroundColor(Color::clear());
  textLabel_->setText(text);
  const double width = std::max(0.0, b.width() - 2 * kTextMargin);
  const double height = std::ceil(textLabel_->font().measure(text, width).height);
  textLabel_->setFrame({kTextMargin, kTextMargin, width, height});
  scrollView_->addSubview(textLabel_);
  scrollView_->setContentSize({b.width(), height + 2 * kTextMargin});
  view()->addSubview(scrollView_);
}

void FilePreviewController::showPages(const std::vector<Size>& pages) {
  const Rect b = view()->bounds();
  view()->setBackgroundColor(kPageGround);
  scrollView_ = std::make_shared<ScrollView>(b);
  scrollView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  scrollView_->setAlwaysBounceVertical(true);
  scrollView_->setDelegate(weakAs<ScrollViewDelegate>());
  pageSizes_ = pages;
  pageAsked_.assign(pages.size(), false);
  const double width = std::max(1.0, b.width() - 2 * kPageGap);
  double y = kPageGap;
  for (const Size& s : pages) {
    // A page keeps its proportions at the screen's width (a page without a size is square).
    const double h = s.width > 0 && s.height > 0 ? std::round(width * s.height / s.width) : width;
    auto page = std::make_shared<ImageView>(Rect{kPageGap, y, width, h});
    page->setBackgroundColor(Color::white());
    page->setContentMode(ContentMode::ScaleToFill);
    scrollView_->addSubview(page);
    pageViews_.push_back(page);
    y += h + kPageGap;
  }
  scrollView_->setContentSize({b.width(), y});
  view()->addSubview(scrollView_);
  drawPagesInView();
}

void FilePreviewController::scrollViewDidScroll(ScrollView&) { drawPagesInView(); }

void FilePreviewController::drawPagesInView() {
  if (!scrollView_ || pageViews_.empty()) return;
  const Rect seen = scrollView_->bounds();
  // The screen in view and the next one, so reading on finds the page ready.
  const Rect wanted{seen.minX(), seen.minY(), seen.width(), seen.height() * 2};
  const double scale = Device::current().scale();
  for (std::size_t i = 0; i < pageViews_.size(); ++i) {
    const Rect f = pageViews_[i]->frame();
    if (pageAsked_[i] || !f.intersects(wanted)) continue;
    pageAsked_[i] = true;
    const Size s = pageSizes_[i];
    const double pixelsPerPoint = s.width > 0 ? f.width() * scale / s.width : scale;
    const std::string path = path_;
    const int index = static_cast<int>(i);
    previewQueue().async<Image>(
        [path, index, pixelsPerPoint, scale] {
          PdfPagePixels pixels;
          std::string error;
          const auto& renderer = pdf();
          if (!renderer || !renderer->renderPage(path, index, pixelsPerPoint, pixels, &error)) return Image();
          QImage image(pixels.width, pixels.height, QImage::Format_ARGB32_Premultiplied);
          const auto rowBytes = static_cast<std::size_t>(pixels.width) * 4;
          for (int y = 0; y < pixels.height; ++y)
            std::copy_n(pixels.argb.data() + rowBytes * static_cast<std::size_t>(y), rowBytes, image.scanLine(y));
          return qt::imageFromQImage(std::move(image), scale);
        },
        weak_from_this(),
        [this, i](Image page) {
          if (page.isNull()) return;
          pageViews_[i]->setImage(page);
          ++pagesDrawn_;
        });
  }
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
