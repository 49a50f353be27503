#pragma once
// A bar of image buttons along the bottom of a container, each with a title label under it.
// The selected tab's button cannot be tapped again; its label turns blue.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/construction_key.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class PirokTabBar;

// A tab as its dictionary describes it: the images for the normal ("Default"), highlighted
// ("Highlighted") and selected ("Seleted", spelled so) states and the title ("name").
struct PirokTabDictionary {
  platform::Image Default;
  platform::Image Highlighted;
  platform::Image Seleted;
  std::string name;
};

class PirokTabBarDelegate {
 public:
  virtual ~PirokTabBarDelegate() = default;
  // A tab was tapped (after it was marked selected).
  virtual void tabBarDidSelectIndex(PirokTabBar& tabBar, int index) {}
};

class PirokTabBar : public platform::ui::View {
 public:
  // A bar of `tabs.size()` buttons sharing 320 points, its labels in the bottom 14 points.
  static std::shared_ptr<PirokTabBar> initWithFrame(const platform::Rect& frame,
                                                    const std::vector<PirokTabDictionary>& tabs);

  void setBackgroundImage(const platform::Image& image);
  void tabBarButtonClicked(platform::ui::Control& button);
  // Marks tab `index` selected (and untappable) and its label blue.
  void selectTabAtIndex(int index);
  // Takes a button out (labels stay as they are) and lays the rest across the bar.
  void removeTabAtIndex(int index);
  // Puts a button in at `index` (no label is made for it) and lays all across the bar.
  void insertTabWithImageDic(const PirokTabDictionary& tab, unsigned index);

  const std::shared_ptr<platform::ui::ImageView>& backgroundView() const { return backgroundView_; }
  std::shared_ptr<PirokTabBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PirokTabBarDelegate> d) { delegate_ = std::move(d); }
  const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return buttons_; }
  const std::vector<std::shared_ptr<platform::ui::Label>>& titleLel() const { return titleLel_; }

  PirokTabBar(platform::ConstructionKey<PirokTabBar>, const platform::Rect& frame);

 private:
  std::shared_ptr<platform::ui::Button> makeButton(const PirokTabDictionary& tab, int tag, const platform::Rect& frame);
  // Every button at its tag's place, `width` wide and as high as the bar.
  void layOutButtons(double width);

  std::shared_ptr<platform::ui::ImageView> backgroundView_;
  std::weak_ptr<PirokTabBarDelegate> delegate_;
  std::vector<std::shared_ptr<platform::ui::Button>> buttons_;
  std::vector<std::shared_ptr<platform::ui::Label>> titleLel_;
};
