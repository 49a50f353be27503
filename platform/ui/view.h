#pragma once
// The view tree: plain C++ views with frames in points. (Starting contract; the screen
// platform fills in the rest: hit testing, gestures, layout, drawing, animation.)
#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace platform {
class Painter;
}

namespace platform::ui {

class View : public Object {
 public:
  View() = default;
  explicit View(const Rect& frame) : frame_(frame) {}
  ~View() override;

  const Rect& frame() const { return frame_; }
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return {0, 0, frame_.size.width, frame_.size.height}; }
  Point center() const { return {frame_.midX(), frame_.midY()}; }
  void setCenter(Point c);

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h);
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& c);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }

  void addSubview(const std::shared_ptr<View>& v);
  void insertSubview(const std::shared_ptr<View>& v, std::size_t index);
  void removeFromSuperview();
  void bringSubviewToFront(const std::shared_ptr<View>& v);
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);

  virtual void layoutSubviews() {}
  void setNeedsLayout();
  void setNeedsDisplay();
  virtual void draw(Painter& painter, const Rect& rect) {}
  virtual Size sizeThatFits(Size size) const { return frame_.size; }
  void sizeToFit();

 protected:
  virtual void didMoveToSuperview() {}

 private:
  Rect frame_;
  int tag_ = 0;
  bool hidden_ = false;
  double alpha_ = 1;
  Color backgroundColor_ = Color::clear();
  bool userInteractionEnabled_ = true;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<View> superview_;
};

}  // namespace platform::ui
