#pragma once
// The view tree: plain C++ views with frames in points, drawn by the back end through a
// Painter, touched through Window::sendTouch.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace platform {
class Painter;
}

namespace platform::ui {

class View;
class ViewController;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off (or cancellation).
class Touch {
 public:
  int identifier() const { return id_; }
  TouchPhase phase() const { return phase_; }
  double timestamp() const { return timestamp_; }
  int tapCount() const { return tapCount_; }
  // The view the touch began in (the hit-test result).
  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  // Where the finger is, in the coordinates of `view` (null: the window's).
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;
  Point locationInWindow() const { return location_; }

 private:
  friend class Window;
  int id_ = 0;
  TouchPhase phase_ = TouchPhase::Began;
  double timestamp_ = 0;
  int tapCount_ = 1;
  Point location_, previous_;
  std::weak_ptr<View> view_;
  std::weak_ptr<Window> window_;
};
using TouchList = std::vector<std::shared_ptr<Touch>>;

// Which edges and sizes follow the superview when it changes size.
namespace Autoresizing {
constexpr unsigned None = 0;
constexpr unsigned FlexibleLeftMargin = 1 << 0;
constexpr unsigned FlexibleWidth = 1 << 1;
constexpr unsigned FlexibleRightMargin = 1 << 2;
constexpr unsigned FlexibleTopMargin = 1 << 3;
constexpr unsigned FlexibleHeight = 1 << 4;
constexpr unsigned FlexibleBottomMargin = 1 << 5;
}  // namespace Autoresizing

enum class ContentMode {
  ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
  TopLeft, TopRight, BottomLeft, BottomRight
};
// Where content of `content` size goes inside `bounds` in the given mode.
Rect placeContent(ContentMode mode, Size content, const Rect& bounds);

// Setters store through these and return early when nothing changed, so setting what a
// view already shows neither lays it out nor repaints it.
template <class T, class U>
bool assignIfChanged(T& field, U&& value) {
  if (field == value) return false;
  field = std::forward<U>(value);
  return true;
}
// The same for one state's entry of a per-state table (an entry that is missing differs
// from every value, since lookups fall back to other states).
template <class Map, class U>
bool assignIfChanged(Map& table, const typename Map::key_type& key, U&& value) {
  auto it = table.find(key);
  if (it != table.end() && it->second == value) return false;
  table.insert_or_assign(key, std::forward<U>(value));
  return true;
}

class View : public Object {
 public:
  View() = default;
  explicit View(const Rect& frame) : frame_(frame), shownFrame_(frame) {}
  ~View() override;

  // Geometry. The bounds' origin shifts the subviews (scroll views use it); its size is
  // the frame's size while the view is not transformed. A transform turns and scales the
  // bounds about the centre: the frame is then the upright rectangle around what shows,
  // and setting it moves the centre only (the bounds keep their size).
  const Rect& frame() const { return shownFrame_; }
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return {boundsOrigin_, frame_.size}; }
  void setBounds(const Rect& bounds);
  Point center() const { return {frame_.midX(), frame_.midY()}; }
  void setCenter(Point c);
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& t);

  // One step between this view's coordinates and its superview's (for a transformed
  // view, rectangles become the upright rectangle around the transformed one).
  Point pointToSuperview(Point p) const;
  Point pointFromSuperview(Point p) const;
  Rect rectToSuperview(const Rect& r) const;
  Rect rectFromSuperview(const Rect& r) const;
  // Whether this view or one of its ancestors is transformed.
  bool isTransformedOnScreen() const;
  // A movement `delta` (window coordinates) seen in this view's coordinates.
  Point vectorFromWindow(Point delta) const;

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h);
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& c);
  // A picture repeated over the view behind its content, above the background colour.
  const Image& backgroundPattern() const { return backgroundPattern_; }
  void setBackgroundPattern(const Image& pattern);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w);
  const Color& borderColor() const { return borderColor_; }
  void setBorderColor(const Color& c);
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool c);
  // A shadow under the view's drawing (background, content, subviews and border): their
  // shape in the shadow colour, `offset` points away, softened over `radius` points and
  // drawn at `opacity` (none at opacity 0, the default). Drawn outside the bounds even
  // when the view clips its subviews, as the phone's layers do.
  const Color& layerShadowColor() const { return layerShadowColor_; }
  void setLayerShadowColor(const Color& c);
  Size layerShadowOffset() const { return layerShadowOffset_; }
  void setLayerShadowOffset(Size offset);
  double layerShadowOpacity() const { return layerShadowOpacity_; }
  void setLayerShadowOpacity(double opacity);
  double layerShadowRadius() const { return layerShadowRadius_; }
  void setLayerShadowRadius(double radius);
  bool hasLayerShadow() const { return layerShadowOpacity_ > 0 && !layerShadowColor_.isClear(); }
  // Where the shadow of a drawing covering `content` (bounds coordinates) reaches.
  Rect layerShadowExtent(const Rect& content) const;
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m);

  // The tree.
  void addSubview(const std::shared_ptr<View>& v);
  void insertSubview(const std::shared_ptr<View>& v, std::size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& v, const std::shared_ptr<View>& sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& v, const std::shared_ptr<View>& sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const std::shared_ptr<View>& v);
  void sendSubviewToBack(const std::shared_ptr<View>& v);
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  // The window the view is in, if any.
  std::shared_ptr<Window> window() const;
  bool isDescendantOfView(const View* v) const;
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);
  std::shared_ptr<View> self() { return std::static_pointer_cast<View>(shared_from_this()); }
  // The screen whose view this is (the view's next responder), if any.
  std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }

  // Coordinates. A null view means the window's coordinates.
  Point convertPoint(Point p, const View* to) const;
  Point convertPointFrom(Point p, const View* from) const;
  Rect convertRect(const Rect& r, const View* to) const;
  Rect convertRectFrom(const Rect& r, const View* from) const;

  // Touches. hitTest finds the deepest visible, interactive view under `p` (in this view's
  // coordinates); pointInside says whether `p` belongs to this view.
  virtual std::shared_ptr<View> hitTest(Point p);
  virtual bool pointInside(Point p) const;
  // A view that does not handle a phase passes it to its superview.
  virtual void touchesBegan(const TouchList& touches);
  virtual void touchesMoved(const TouchList& touches);
  virtual void touchesEnded(const TouchList& touches);
  virtual void touchesCancelled(const TouchList& touches);

  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }
  // Asked before a recogniser watching a touch in this view begins (controls keep taps).
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& g) { return true; }

  // Keyboard focus (text input). Views that take the focus override the hooks below
  // rather than these two, so that a forced end of editing runs the same steps.
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Resigns the first responder when it is this view or inside it; `force` ends editing
  // even when the view would rather keep the focus.
  bool endEditing(bool force);

  // Layout runs before drawing and before touches are delivered, for every view marked.
  virtual void layoutSubviews() {}
  void setNeedsLayout();
  void layoutIfNeeded();
  bool needsLayout() const { return needsLayout_; }

  // The view's own drawing changed: its bounds are repainted in the next frame.
  void setNeedsDisplay();
  // Custom drawing in the view's own coordinates (background and border are drawn around it).
  virtual void draw(Painter& painter, const Rect& rect) {}
  virtual Size sizeThatFits(Size size) const { return frame_.size; }
  void sizeToFit();

  // Animations apply their end state at once; the completion runs after the delay and
  // the duration, on the main loop.
  static void animate(double duration, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = {});
  static void animate(double duration, double delay, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = {});

 protected:
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(const std::shared_ptr<View>& v) {}
  virtual void willRemoveSubview(const std::shared_ptr<View>& v) {}
  // Asked before the focus leaves this view (not asked when editing is ended by force).
  virtual bool canResignFirstResponder() { return true; }
  // After this view took or lost the focus.
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}

 private:
  void autoresize(Size oldSize);
  // Sets the untransformed frame (the centre and the bounds' size).
  void setLayoutFrame(const Rect& frame);
  // Reports what the view and its subviews cover on screen (where they are shown) as
  // changed; `ownBoundsOnly` leaves the subviews out.
  void markDamaged(bool ownBoundsOnly = false) const;
  // What the view and its visible subviews draw over, in its bounds' coordinates.
  Rect drawnExtent() const;
  void notifyWindowChange();
  void markSubtreeForLayout();
  friend class Window;
  friend class ViewController;
  bool resign(bool force);
  // Repaints what the view covers before and after `change` (a shadow grows or shrinks).
  void changeDrawnExtent(const std::function<void()>& change);

  Rect frame_;       // untransformed: the bounds' size about the centre
  Rect shownFrame_;  // what frame() answers: frame_ itself, or around the transformed bounds
  AffineTransform transform_;
  Point boundsOrigin_;
  int tag_ = 0;
  bool hidden_ = false;
  double alpha_ = 1;
  Color backgroundColor_ = Color::clear();
  Image backgroundPattern_;
  bool userInteractionEnabled_ = true;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  bool clipsToBounds_ = false;
  Color layerShadowColor_ = Color::black();
  Size layerShadowOffset_{0, -3};
  double layerShadowOpacity_ = 0;
  double layerShadowRadius_ = 3;
  std::weak_ptr<ViewController> viewController_;
  unsigned autoresizingMask_ = Autoresizing::None;
  bool autoresizesSubviews_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  bool needsLayout_ = true;
  bool subtreeNeedsLayout_ = true;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
};

// What changed on screen since the back end last took it: everything, or rectangles in
// window coordinates (points).
struct DisplayDamage {
  bool everything = false;
  std::vector<Rect> rects;
  bool isEmpty() const { return !everything && rects.empty(); }
  // The area `r` of the window changed (kept as a few rectangles: close ones merge).
  void add(const Rect& r);
};

// Moves on with every visible change of any view; the back end repaints when it moved.
std::uint64_t displayGeneration();
// Everything on screen changed (a new key window, the status bar).
void markDisplayChanged();
// `inWindow` (window coordinates) changed.
void markDisplayChanged(const Rect& inWindow);
// What changed since the last call (everything at first), and starts counting afresh.
DisplayDamage takeDisplayDamage();

}  // namespace platform::ui
