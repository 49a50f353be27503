#pragma once
// A button: per-state titles, title colours, images and background images; the image and
// the title side by side in the content area, each moved by its edge insets.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/image.h"
#include "platform/ui/control.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace platform::ui {

enum class ButtonType { Custom = 0, System = 1 };
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  explicit Button(const Rect& frame, ButtonType type = ButtonType::Custom);

  ButtonType buttonType() const { return type_; }

  void setTitle(const std::string& title, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  void setTitleColor(const Color& c, unsigned state);
  Color titleColorForState(unsigned state) const;
  void setImage(const Image& image, unsigned state);
  Image imageForState(unsigned state) const;
  void setBackgroundImage(const Image& image, unsigned state);
  Image backgroundImageForState(unsigned state) const;

  // What the button shows in its current state.
  std::string currentTitle() const;
  Color currentTitleColor() const;
  Image currentImage() const;
  Image currentBackgroundImage() const;

  const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& e);
  const EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const EdgeInsets& e);
  const EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& e);
  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a);
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a);

  // A soft white glow over the middle of the button while a finger holds it down.
  bool showsTouchWhenHighlighted() const { return showsTouch_; }
  void setShowsTouchWhenHighlighted(bool shows);

  // The label and image view inside (font, alignment and the like are set on them).
  std::shared_ptr<Label> titleLabel();
  std::shared_ptr<ImageView> imageView();

  // Where the image and the title go inside `bounds` for the current state.
  Rect imageRectForBounds(const Rect& bounds) const;
  Rect titleRectForBounds(const Rect& bounds) const;

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 protected:
  void stateChanged() override;

 private:
  struct Layout {
    Rect image, title;
  };
  Layout computeLayout(const Rect& bounds) const;
  template <class T>
  static std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state);
  void refresh();

  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, Image> images_;
  std::map<unsigned, Image> backgrounds_;
  EdgeInsets contentInsets_, imageInsets_, titleInsets_;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  bool showsTouch_ = false;
  std::shared_ptr<View> glow_;  // made with the first glow shown
};

}  // namespace platform::ui
