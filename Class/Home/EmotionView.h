#pragma once
// The emoticon pad that takes the keyboard's place under the chat input bar: four pages of
// 8 x 4 emoticons side by side in a paged strip with a page indicator. A tap on an
// emoticon hands its code "(name)" to the delegate.
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/construction_key.h"
#include "platform/graphics/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

namespace platform::ui {
class GestureRecognizer;
}

class EmotionImageViewDelegate {
 public:
  virtual ~EmotionImageViewDelegate() = default;
  virtual void emotionChonse(int index) {}
};

// One page of the pad: its picture and the emoticons of its 32 cells.
class EmotionImageView : public platform::ui::View {
 public:
  static constexpr int kColumns = 8;
  static constexpr int kRows = 4;
  static constexpr double kCellWidth = 40;
  static constexpr double kCellHeight = 46;
  static constexpr double kTop = 5;  // the grid starts this far down

  explicit EmotionImageView(const platform::Rect& frame);

  // The emoticon index under a tap at `p` on page `pageIndex` (1 to 4); nothing outside
  // the grid.
  static std::optional<int> indexAtPoint(platform::Point p, int pageIndex);

  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& image);
  int pageIndex() const { return pageIndex_; }
  // Also puts the page's emoticons in their cells.
  void setPageIndex(int index);
  std::shared_ptr<EmotionImageViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<EmotionImageViewDelegate> d) { delegate_ = std::move(d); }

  void handleTap(platform::ui::GestureRecognizer& tap);

 protected:
  void didMoveToSuperview() override;

 private:
  void ensureImageView();

  platform::Image image_;
  int pageIndex_ = 1;
  std::weak_ptr<EmotionImageViewDelegate> delegate_;
  std::shared_ptr<platform::ui::ImageView> imageView_;
  std::vector<std::shared_ptr<platform::ui::ImageView>> cells_;
  bool tapAdded_ = false;
};

class EmotionViewDelegate {
 public:
  virtual ~EmotionViewDelegate() = default;
  virtual void getEmotion(const std::string& code) {}
};

class EmotionView : public platform::ui::View,
                    public platform::ui::ScrollViewDelegate,
                    public EmotionImageViewDelegate {
 public:
  static constexpr int kPages = 4;
  static constexpr double kWidth = 320;
  static constexpr double kHeight = 216;

  // Builds the pad; call once it is owned by a shared_ptr.
  static std::shared_ptr<EmotionView> initWithFrame(const platform::Rect& frame);
  EmotionView(platform::ConstructionKey<EmotionView>, const platform::Rect& frame);

  std::shared_ptr<EmotionViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<EmotionViewDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return pageControl_; }
  const std::vector<std::shared_ptr<EmotionImageView>>& pages() const { return pages_; }
  bool pageControlUsed() const { return pageControlUsed_; }

  // The indicator was tapped: scroll to its page.
  void changePage();
  void emotionChonse(int index) override;

  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

 private:
  void build();

  std::weak_ptr<EmotionViewDelegate> delegate_;
  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<platform::ui::PageControl> pageControl_;
  std::vector<std::shared_ptr<EmotionImageView>> pages_;
  bool pageControlUsed_ = false;
};
