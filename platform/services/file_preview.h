#pragma once
// The file preview: a modal screen of our own that shows a file the client downloaded,
// in viewers built in here: pictures, text (UTF-8, or Latin-1 when it is not valid UTF-8)
// and PDF (pages drawn off the main thread as they come into view). However long a text or
// tall a page, the main thread lays out and keeps the pixels of only what is near the
// view. Any other file shows its name and that it cannot be previewed. A previewed file is
// only ever read: nothing here runs it or hands it to another program, whatever its name
// or contents claim.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace platform::services {

enum class PreviewKind { Loading, Picture, Text, Pdf, Unsupported };

// What the viewers show of a file: its kind by its contents and name, and the picture,
// the text or the PDF's page sizes (points). Reads the file; run it off the main thread.
struct PreviewContent {
  PreviewKind kind = PreviewKind::Unsupported;
  Image picture;
  std::string text;
  std::vector<Size> pages;
};
PreviewContent readPreviewContent(const std::string& path);
// Bytes as text: UTF-8 when they are valid UTF-8 (a leading byte-order mark dropped),
// else each byte as its Latin-1 character.
std::string previewText(std::string bytes);

class FilePreviewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  FilePreviewController(std::string path, std::string displayName);
  ~FilePreviewController() override;

  // The preview in a bar of its own (the name as title, a button that closes it),
  // presented over `from`. The preview screen, or null when `from` could not present.
  static std::shared_ptr<FilePreviewController> presentFrom(const std::shared_ptr<ui::ViewController>& from,
                                                            const std::string& path, const std::string& displayName);

  const std::string& path() const { return path_; }
  const std::string& displayName() const { return displayName_; }
  PreviewKind kind() const { return kind_; }

  // What shows, for the kind found (null or empty otherwise).
  const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
  const std::shared_ptr<ui::Label>& noticeLabel() const { return noticeLabel_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

  // A text is shown in pieces of a few thousand bytes, each a label of its own, measured
  // off the main thread from the beginning on; only the pieces in and near the view have
  // a label. The labels there now, top to bottom.
  std::vector<std::shared_ptr<ui::Label>> textLabels() const;
  // Bytes of the text measured and placed so far, and in all.
  std::size_t textBytesPlaced() const { return textPlaced_; }
  std::size_t textBytes() const { return text_ ? text_->size() : 0; }

  // A PDF page stands on the screen's width keeping its shape, no taller than a hundred
  // screens (a taller one is shown smaller, narrower than the screen). It is drawn in tiles
  // of at most a screen's height; only the tiles in and near the view have a view (views
  // are reused as the view moves) and pixels. A tile's drawing waits on the queue shared
  // with other previews: when the tile has left, or the preview closed, before its turn
  // comes, it is dropped there unrun.
  const std::vector<std::shared_ptr<ui::View>>& pageViews() const { return pageViews_; }
  struct PageTile {
    std::size_t page = 0;
    int index = 0;                        // the tile's place in its page, from the top
    std::shared_ptr<ui::ImageView> view;  // inside its page's view
    int pixelTop = 0, pixelHeight = 0;    // rows of the page drawn at the screen's pixels
    // Cleared when the tile goes: its drawing, if still waiting, is dropped.
    std::shared_ptr<std::atomic<bool>> wanted;
  };
  // The tiles in and near the view now, top to bottom.
  const std::vector<PageTile>& pageTiles() const { return tiles_; }
  // The tiles the pages are cut into in all, and the tile views made since the preview
  // opened.
  std::size_t tileCount() const;
  int tileViewsMade() const { return tileViewsMade_; }
  // Tiles drawn since the preview opened, and tiles holding pixels now.
  int tilesDrawn() const { return tilesDrawn_; }
  int tilesKept() const;
  // Tile drawings that ran on the queue, and those dropped there unrun, since it opened.
  int tileJobsRun() const { return tileJobs_->run; }
  int tileJobsDropped() const { return tileJobs_->dropped; }

  // Closes the preview.
  void done();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  struct TextPiece {
    std::size_t begin = 0, end = 0;  // bytes of the text
    double y = 0, height = 0;
  };
  struct MeasuredText {
    std::vector<TextPiece> pieces;
    std::size_t next = 0;  // where the next piece begins
  };

  void show(PreviewContent content);
  void showPicture(const Image& picture);
  void showText(std::string text);
  void measureText();
  void placeText(MeasuredText measured);
  void showTextInView();
  void showPages(const std::vector<Size>& pages);
  void showUnsupported();
  // The part of the content that keeps what it shows: the view, a screen above it and two
  // below, so reading on finds the next part ready.
  Rect keptRect() const;
  // Gives the kept part its tiles, asking for the drawing of those new there (those in
  // view first), and lets go of the tiles outside it.
  void drawPagesInView();
  void askForTile(PageTile& tile);
  // The tile goes: its drawing is dropped if still waiting, its view kept for reuse.
  void releaseTile(PageTile& tile);

  std::string path_, displayName_;
  PreviewKind kind_ = PreviewKind::Loading;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> pictureView_;
  std::shared_ptr<ui::Label> noticeLabel_, nameLabel_;
  // The text.
  std::shared_ptr<const std::string> text_;
  std::vector<TextPiece> pieces_;
  std::size_t textPlaced_ = 0;
  double textWidth_ = 0;
  std::vector<std::pair<std::size_t, std::shared_ptr<ui::Label>>> pieceLabels_;  // by piece, in order
  bool measuring_ = false;
  // Closed (off screen): no text is measured and no tile drawn until it shows again.
  bool closed_ = false;
  // The PDF: where each page stands and how it is cut.
  struct PageLayout {
    double x = 0, y = 0, width = 0, height = 0;  // in the scroll view
    int rows = 1;                                // pixel rows of the page as shown
    int tiles = 1;
    int pixelWidth = 1;
    double pixelsPerPoint = 1;
  };
  struct TileJobs {
    std::atomic<int> run{0}, dropped{0};
  };
  std::vector<std::shared_ptr<ui::View>> pageViews_;
  std::vector<PageLayout> pages_;
  std::vector<PageTile> tiles_;
  std::vector<std::shared_ptr<ui::ImageView>> spareTileViews_;
  std::shared_ptr<TileJobs> tileJobs_ = std::make_shared<TileJobs>();
  int tilesDrawn_ = 0;
  int tileViewsMade_ = 0;
};

}  // namespace platform::services
