#pragma once
// A self-contained tab bar whose whole look (background, item images and titles, a glow
// under an item, an arrow over one) comes from its delegate, which also hears touches on
// the items. The selected item's button carries the tag kSelectedButtonTag.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/construction_key.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"

class CustomTabBar;

class CustomTabBarDelegate {
 public:
  virtual ~CustomTabBarDelegate() = default;
  virtual platform::Image backgroundImage() { return {}; }
  virtual platform::Image imageForAtIndex(CustomTabBar* tabBar, unsigned index) { return {}; }
  // The image of the highlighted and the selected state.
  virtual platform::Image highlightedImageForAtIndex(CustomTabBar* tabBar, unsigned index) { return {}; }
  // Asked without a bar (null).
  virtual std::string titleAtIndex(CustomTabBar* tabBar, unsigned index) { return {}; }
  virtual platform::Image glowImage() { return {}; }
  virtual platform::Image tabBarArrowImage() { return {}; }
  virtual void touchDownAtItemAtIndex(unsigned index) {}
  virtual void touchUpInsideItemAtIndex(unsigned index) {}
};

class CustomTabBar : public platform::ui::View {
 public:
  static constexpr int kGlowTag = 2394858;
  static constexpr int kArrowTag = 2394859;
  static constexpr int kSelectedButtonTag = 2394860;

  static std::shared_ptr<CustomTabBar> initWithItemCount(unsigned itemCount, platform::Size itemSize, int tag,
                                                         std::weak_ptr<CustomTabBarDelegate> delegate);

  // A new item button, `width` wide and as high as the bar, with the delegate's images.
  std::shared_ptr<platform::ui::Button> buttonAtIndex(unsigned index, double width);
  void selectItemAtIndex(int index);
  // `button` selected (and tagged as such); every other button plain with tag 0.
  void dimAllButtonsExcept(const std::shared_ptr<platform::ui::View>& button);
  void touchDownAction(platform::ui::Control& button);
  void touchUpInsideAction(platform::ui::Control& button);
  void otherTouchesAction(platform::ui::Control& button);
  void glowItemAtIndex(int index);
  void removeGlowAtIndex(int index);
  // Where an arrow over item `index` starts: centred on the item.
  double horizontalLocationFor(unsigned index);
  void addTabBarArrowAtIndex(unsigned index);
  // Lays the items across the window's width (its height in landscape); the owner calls it.
  void willRotateToInterfaceOrientation(int orientation, double duration);

  // Image makers the bar offers (it does not use them itself): the picture's shape in
  // black on white, at its pixel size and scale.
  static platform::Image blackFilledImageWithWhiteBackgroundUsing(const platform::Image& startImage);
  // A clear picture of `size` at the screen's scale with `backgroundImage` centred at its
  // pixel size, or light grey all over without one.
  static platform::Image tabBarBackgroundImageWithSize(platform::Size size, const platform::Image& backgroundImage);

  const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return buttons_; }
  std::shared_ptr<CustomTabBarDelegate> delegate() const { return delegate_.lock(); }

  explicit CustomTabBar(platform::ConstructionKey<CustomTabBar>) {}

 private:
  std::shared_ptr<platform::ui::View> subviewWithTag(int tag) const;
  std::optional<unsigned> indexOf(const platform::ui::Control& button) const;

  std::weak_ptr<CustomTabBarDelegate> delegate_;
  std::vector<std::shared_ptr<platform::ui::Button>> buttons_;
};
