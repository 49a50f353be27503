#pragma once
// The chat input bar's strip of media actions (photo library, camera, voice, emoticons,
// text) that fades in above the bar. Each button's tag is 1000 plus its action code; a tap
// hides the strip and hands the code to the delegate.
#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/view.h"

class MenuViewDelegate {
 public:
  virtual ~MenuViewDelegate() = default;
  virtual void shouldTakeAction(int actionCode) {}
};

class MenuView : public platform::ui::View {
 public:
  // Action codes of the strip (and of the bar that owns it).
  static constexpr int kPhotoLibrary = 1;
  static constexpr int kCamera = 2;
  static constexpr int kVoice = 3;
  static constexpr int kEmoticons = 4;
  static constexpr int kText = 5;
  static constexpr int kTagBase = 1000;
  static constexpr double kHeight = 80;
  static constexpr double kFadeSeconds = 0.5;

  MenuView();
  explicit MenuView(const platform::Rect& frame);

  // Opens the strip just above `point` (in the superview's coordinates); closes it when it
  // is open. Nothing while frozen.
  void showAtPoint(platform::Point point);
  void hideMe();
  bool isShown() const;
  void takeAction(platform::ui::Control& button);
  // Hook for the emoticon button's selected look; nothing more to do.
  void locStatusChanged() {}

  std::shared_ptr<MenuViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MenuViewDelegate> d) { delegate_ = std::move(d); }
  bool frozen() const { return frozen_; }
  void setFrozen(bool f) { frozen_ = f; }
  bool shouldHide() const { return shouldHide_; }
  void setShouldHide(bool h) { shouldHide_ = h; }

  const std::shared_ptr<platform::ui::Button>& locationButton() const { return locationButton_; }
  const std::shared_ptr<platform::ui::Button>& pictureButton() const { return pictureButton_; }
  const std::shared_ptr<platform::ui::Button>& textButton() const { return textButton_; }
  const std::shared_ptr<platform::ui::Button>& audioButton() const { return audioButton_; }
  const std::shared_ptr<platform::ui::Button>& emotionButton() const { return emotionButton_; }

 protected:
  void didMoveToSuperview() override;

 private:
  void build();
  void fade(bool showing);

  std::weak_ptr<MenuViewDelegate> delegate_;
  bool frozen_ = false;
  bool shouldHide_ = false;
  bool built_ = false;
  std::shared_ptr<platform::ui::Button> locationButton_, pictureButton_, textButton_, audioButton_, emotionButton_;
};
