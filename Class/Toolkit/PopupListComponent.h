#pragma once
// A short vertical list of choices in a popover anchored to a view. Each choice is a
// button with a picture, a caption or both; all buttons share the size of the largest
// item. Choosing one tells the delegate the item's id and leaves the list up (the owner
// closes it with `hide`); a touch outside closes it and tells the delegate of the cancel.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "platform/ui/popover.h"

class PopupListComponent;

class PopupListComponentItem : public platform::Object {
 public:
  PopupListComponentItem(std::string caption, platform::Image image, std::int32_t itemId, bool showCaption);
  static std::shared_ptr<PopupListComponentItem> initWithCaption(const std::string& caption,
                                                                 const platform::Image& image, std::int32_t itemId,
                                                                 bool showCaption);

  bool showCaption() const { return showCaption_; }
  void setShowCaption(bool v) { showCaption_ = v; }
  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& v) { caption_ = v; }
  // An image of size 0 counts as no image.
  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& v) { image_ = v; }
  std::int32_t itemId() const { return itemId_; }
  void setItemId(std::int32_t v) { itemId_ = v; }

 private:
  bool showCaption_ = false;
  std::string caption_;
  platform::Image image_;
  std::int32_t itemId_ = 0;
};

// Both operations are required of whoever shows a list.
class PopupListComponentDelegate {
 public:
  virtual ~PopupListComponentDelegate() = default;
  virtual void popupListcomponentChoseItemWithId(PopupListComponent& component, std::int32_t itemId) = 0;
  virtual void popupListcompoentDidCancel(PopupListComponent& component) = 0;
};

class PopupListComponent : public platform::Object, public platform::ui::PopoverControllerDelegate {
 public:
  using Items = std::vector<std::shared_ptr<PopupListComponentItem>>;

  PopupListComponent();
  ~PopupListComponent() override;

  void useSystemDefaultFontNonBold();
  void useSystemDefaultFontBold();

  // Shows the list anchored to `anchor`'s frame in `view`. While a list is up nothing
  // changes, not even the delegate.
  void showAnchoredTo(const std::shared_ptr<platform::ui::View>& anchor,
                      const std::shared_ptr<platform::ui::View>& view, const Items& items,
                      std::weak_ptr<PopupListComponentDelegate> delegate);
  // Closes the list without telling the delegate.
  void hide();

  // As the popover's delegate.
  void popoverControllerDidDismissPopover(platform::ui::PopoverController& popover) override;
  bool popoverControllerShouldDismissPopover(platform::ui::PopoverController& popover) override;

  void notifyDelegateOfCancel();
  void notifyDelegateOfSelection(std::int32_t itemId);
  void selectionMadeCallback(platform::ui::Control& button);

  std::shared_ptr<platform::ui::Button> _makeButtonForItem(const PopupListComponentItem& item, int yOffset,
                                                           int xOffset, platform::Size buttonMaxSize);
  platform::Size _calculateNeededButtonSize(const Items& items) const;
  std::shared_ptr<platform::ui::View> _makeContentsFromItemList(const Items& items);
  void _manualDismissPopover();

  const std::shared_ptr<platform::ui::PopoverController>& myPopover() const { return myPopover_; }
  void setMyPopover(std::shared_ptr<platform::ui::PopoverController> p) { myPopover_ = std::move(p); }
  std::shared_ptr<PopupListComponentDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PopupListComponentDelegate> d) { delegate_ = std::move(d); }
  const std::any& userInfo() const { return userInfo_; }
  void setUserInfo(std::any v) { userInfo_ = std::move(v); }
  const platform::Font& font() const { return font_; }
  void setFont(const platform::Font& f) { font_ = f; }
  const platform::Color& textColor() const { return textColor_; }
  void setTextColor(const platform::Color& c) { textColor_ = c; }
  const platform::Color& textHilightedColor() const { return textHilightedColor_; }
  void setTextHilightedColor(const platform::Color& c) { textHilightedColor_ = c; }
  int buttonSpacing() const { return buttonSpacing_; }
  void setButtonSpacing(int v) { buttonSpacing_ = v; }
  int textPaddingHorizontal() const { return textPaddingHorizontal_; }
  void setTextPaddingHorizontal(int v) { textPaddingHorizontal_ = v; }
  int textPaddingVertical() const { return textPaddingVertical_; }
  void setTextPaddingVertical(int v) { textPaddingVertical_ = v; }
  int imagePaddingHorizontal() const { return imagePaddingHorizontal_; }
  void setImagePaddingHorizontal(int v) { imagePaddingHorizontal_ = v; }
  int imagePaddingVertical() const { return imagePaddingVertical_; }
  void setImagePaddingVertical(int v) { imagePaddingVertical_ = v; }
  // The buttons' horizontal content alignment: 0 centre, 1 left, 2 right, 3 fill.
  int alignment() const { return alignment_; }
  void setAlignment(int v) { alignment_ = v; }
  unsigned allowedArrowDirections() const { return allowedArrowDirections_; }
  void setAllowedArrowDirections(unsigned v) { allowedArrowDirections_ = v; }

 private:
  std::shared_ptr<platform::ui::PopoverController> myPopover_;
  std::weak_ptr<PopupListComponentDelegate> delegate_;
  std::any userInfo_;
  platform::Font font_;
  platform::Color textColor_;
  platform::Color textHilightedColor_;
  int buttonSpacing_ = 0;
  int textPaddingHorizontal_ = 0;
  int textPaddingVertical_ = 0;
  int imagePaddingHorizontal_ = 0;
  int imagePaddingVertical_ = 0;
  int alignment_ = 0;
  unsigned allowedArrowDirections_ = 0;
};
