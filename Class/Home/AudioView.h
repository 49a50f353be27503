#pragma once
// Voice bubbles and the recording indicator.
//
// A bubble shows a speaker for one voice part (`audioMess`). `playAudio` (a transparent
// button laid over the bubble by its creator calls it) plays the part through AudioManager,
// downloading its AMR file into the audio cache first when it is not there, and stops it
// when it plays. Bubbles follow the notifications "startPlayingAudioFile" and
// "finishPlayAudioFile" to animate while their part plays, and "AudioMsgBecomeFocus" (a tap
// on another part) to forget a download they were waiting for.
#include <memory>
#include <string>
#include <vector>

#include "Model/SubMessage.h"
#include "Toolkit/FileDownloadMinion.h"
#include "platform/foundation/construction_key.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// What AudioView and AudioPlayView share: the part, its download and the notifications.
class VoiceBubble : public platform::ui::View {
 public:
  static constexpr const char* kFocusNotification = "AudioMsgBecomeFocus";
  // One animation cycle and how many of them run.
  static constexpr double kCycleSeconds = 1.5;
  static constexpr int kCycles = 1000;

  explicit VoiceBubble(const platform::Rect& frame);
  ~VoiceBubble() override;

  const std::shared_ptr<AudioMessage>& audioMess() const { return audioMess_; }
  void setAudioMess(std::shared_ptr<AudioMessage> m);
  // Stored for the callers; it changes nothing here.
  bool isMine() const { return isMine_; }
  void setIsMine(bool v) { isMine_ = v; }
  // Set while a download started by a tap waits to be played.
  bool isWaiting() const { return waiting_; }
  const std::shared_ptr<platform::ui::ImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<FileDownloadMinion>& download() const { return download_; }

  // Plays the part, stops it when it plays, or downloads it first.
  void playAudio();
  // The playing look or the resting one, by the state of the part.
  virtual void showTime();
  virtual void startAction() = 0;
  virtual void finishAction() = 0;
  // The end of the download playAudio started.
  void downloadDone(const std::shared_ptr<FileDownloadMinion>& minion);

 protected:
  void didMoveToSuperview() override;
  // Makes and places the icon view (and anything beside it) once.
  virtual void buildContent() = 0;
  // Playing now: the part plays (AudioView's indicator is also always playing).
  virtual bool showsPlaying() const;

  void setIconView(std::shared_ptr<platform::ui::ImageView> v) { iconView_ = std::move(v); }
  // Runs the icon's frame animation over these images, set the first time.
  void animate(const std::vector<std::string>& frames);

 private:
  // Cancels this view's download, if any.
  void dropDownload();
  void observe(const std::string& name, void (VoiceBubble::*handler)(const platform::Notification&));
  void finishPlayAudioFile(const platform::Notification& n);
  void startPlayingAudioFile(const platform::Notification& n);
  void audioMsgBecomeFocus(const platform::Notification& n);

  std::shared_ptr<AudioMessage> audioMess_;
  bool isMine_ = false;
  bool waiting_ = false;
  std::shared_ptr<platform::ui::ImageView> iconView_;
  std::shared_ptr<FileDownloadMinion> download_;
};

// The voice bubble of report, visit and instruction rows (about 59 x 26), and, with
// `isPlay` set, the 110 x 110 indicator shown in the middle of the window while the user
// records or listens.
class AudioView : public VoiceBubble {
 public:
  static std::shared_ptr<AudioView> initWithFrame(const platform::Rect& frame);
  AudioView(platform::ConstructionKey<AudioView>, const platform::Rect& frame);

  bool isPlay() const { return isPlay_; }
  void setIsPlay(bool v);

  // Marks the part playing (when there is one) and shows the view in the key window, 50
  // points above its middle.
  void show();
  void dismiss();

  void startAction() override;
  void finishAction() override;

 protected:
  void buildContent() override;
  bool showsPlaying() const override;

 private:
  bool isPlay_ = false;
};

// The older bubble, with the part's duration beside the icon when `isInfo` is set.
class AudioPlayView : public VoiceBubble {
 public:
  static std::shared_ptr<AudioPlayView> initWithFrame(const platform::Rect& frame);
  AudioPlayView(platform::ConstructionKey<AudioPlayView>, const platform::Rect& frame);

  bool isInfo() const { return isInfo_; }
  // Takes effect when the view is first added to a superview.
  void setIsInfo(bool v) { isInfo_ = v; }
  const std::shared_ptr<platform::ui::Label>& durationLabel() const { return durationLabel_; }

  void startAction() override;
  // Only stops the animation.
  void finishAction() override;

 protected:
  void buildContent() override;

 private:
  bool isInfo_ = false;
  std::shared_ptr<platform::ui::Label> durationLabel_;
};
