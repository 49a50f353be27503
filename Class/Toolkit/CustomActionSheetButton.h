#pragma once
// The image-and-title button of the custom menus and sheets: an inner button that shows
// the picture (it takes no touches, so the whole control receives them and the inner one
// follows its highlight and selection) and a label for the title. Two layouts: the menu
// one (100 x 95: the picture above, the title below; also stretched to 90 x 126 for the
// carousel) and the share-sheet one (70 x 85).
#include <memory>
#include <string>

#include "platform/foundation/construction_key.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

class CustomActionSheetButton : public platform::ui::Button {
 public:
  // An empty button; init() and initWithShare() make the real thing.
  explicit CustomActionSheetButton(platform::ConstructionKey<CustomActionSheetButton>);

  // The menu layout with the highlighted background "ecouseListView_over".
  static std::shared_ptr<CustomActionSheetButton> init();
  // The share layout, no highlighted background.
  static std::shared_ptr<CustomActionSheetButton> initWithShare();

  static std::shared_ptr<CustomActionSheetButton> buttonWithImage(const platform::Image& image,
                                                                  const std::string& title);
  static std::shared_ptr<CustomActionSheetButton> buttonWithImage(const platform::Image& image,
                                                                  const platform::Image& highlightedImage,
                                                                  const std::string& title, int tag);
  static std::shared_ptr<CustomActionSheetButton> shareButtonWithImage(const platform::Image& image,
                                                                       const std::string& title);
  static std::shared_ptr<CustomActionSheetButton> shareButtonWithImage(const platform::Image& image,
                                                                       const platform::Image& highlightedImage,
                                                                       const std::string& title);
  // 90 x 126, clear; the inner button fills the control.
  static std::shared_ptr<CustomActionSheetButton> scrollerButtonWithImage(const platform::Image& image,
                                                                          const platform::Image& highlightedImage,
                                                                          const std::string& title);

  const std::shared_ptr<platform::ui::Button>& imgButton() const { return imgButton_; }
  void setImgButton(const std::shared_ptr<platform::ui::Button>& b) { imgButton_ = b; }
  // The label of the title under the picture (not the plain button's own title label).
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  void setTitleLabel(const std::shared_ptr<platform::ui::Label>& l) { titleLabel_ = l; }

  static constexpr platform::Size kMenuSize{100, 95};
  static constexpr platform::Size kScrollerSize{90, 126};
  static constexpr platform::Size kShareSize{70, 85};

 protected:
  void stateChanged() override;

 private:
  enum class Layout { Menu, Share };
  void build(Layout layout);

  std::shared_ptr<platform::ui::Button> imgButton_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
};
