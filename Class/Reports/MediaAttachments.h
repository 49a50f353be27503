#pragma once
// The photos and the one voice note of a record being written (a daily report, a sales
// record): a photo taken or picked, or a recording sent from the voice note sheet, is
// uploaded at once, and only the resource ids the uploads return are kept. The writer
// owns one of these and gives it its screen (which presents the pickers, overlays and
// failures), its photo strip and its voice chip; the strip's removals come back here.
//
// At most one upload item is pending: a new photo or recording replaces it. Replacing it
// never touches the uploads already under way: each keeps its client until it is
// answered, and the loading overlay stays until the last of them has been. A record holds
// one voice note, the last one recorded: an answer for an earlier recording, however late
// it comes, is not the note and closes no sheet.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Home/QalPhoto.h"
#include "Home/ZOVphotoManager.h"
#include "Reports/workReport_audioView.h"
#include "Toolkit/PictureOperator.h"
#include "platform/ui/alert_view.h"

class BaseViewController;
class ZOVPhotoList;

// What the attachments need of their writer; the strip and the chip may be made late.
class MediaAttachmentsHost {
 public:
  virtual ~MediaAttachmentsHost() = default;
  // The screen that presents the pickers, the overlays and the failures.
  virtual std::shared_ptr<BaseViewController> mediaScreen() = 0;
  virtual std::shared_ptr<ZOVPhotoList> mediaStrip() = 0;
  virtual std::shared_ptr<platform::ui::View> mediaVoiceChip() = 0;
};

class MediaAttachments : public platform::Object,
                         public PhotoManagerDelegate,
                         public PictureOperatorDelegate,
                         public shopShareViewDelegate,
                         public platform::ui::AlertViewDelegate {
 public:
  static constexpr const char* kUploading = "上传中..";
  static constexpr const char* kSubmitting = "提交中..";
  static constexpr const char* kDeleteVoiceQuestion = "确定要删除录音吗?";
  static constexpr int kVoiceAlertTag = 101;
  // The writers' library, camera and voice buttons.
  static constexpr int kLibraryTag = 1001;
  static constexpr int kCameraTag = 1002;
  static constexpr int kVoiceTag = 1003;

  // `picturePrefix` goes before a photo's resource id in the picture id of its thumbnail.
  MediaAttachments(std::weak_ptr<MediaAttachmentsHost> host, std::string picturePrefix);
  ~MediaAttachments() override;

  // A writer's button by its tag: a photo from the library or the camera, or the voice note
  // sheet (the text being edited closes first: `editing` ends its editing).
  void sendPic(int tag, platform::ui::View& editing);

  // ---- Photos
  // One photo at once from the camera or the library, at picture quality 1.
  void pickPhoto(bool camera);
  // The strip took the photo at `index` away.
  void deleteImage(int index);
  // The upload client (made on first use).
  std::shared_ptr<ZOVphotoManager> uploadClient();
  // A photo the writer stores itself before it is uploaded (several picked at once): the
  // new item counts as under way from here, so that an earlier answer leaves the overlay
  // up; uploadPrepared sends it once its picture is stored.
  std::shared_ptr<QalPhoto> prepareUpload();
  void uploadPrepared(const std::shared_ptr<QalPhoto>& item);
  // Uploads being prepared, sent or waiting to be sent again after a re-login: every one
  // but those whose connection failed.
  std::size_t uploadsUnanswered() const;

  // ---- Voice
  // A new voice note sheet on the key window.
  void openVoiceSheet();
  // Asks whether to delete the voice note; "删除" hides the chip and empties the id.
  void askDeleteVoice();

  // Empties the photos and the voice note (the record was saved).
  void clear();
  // The pending upload's answer will not come: the uploads' client and the picker go.
  void dropUploads();
  void dropPictureOperator();

  const std::vector<std::string>& ImgStrList() const { return ImgStrList_; }
  // Nothing before the first voice note; empty once it was deleted.
  const std::optional<std::string>& voiceIndex() const { return voiceIndex_; }
  const std::shared_ptr<QalPhoto>& photo() const { return photo_; }
  const std::shared_ptr<ZOVphotoManager>& photoManager() const { return photoManager_; }
  const std::shared_ptr<PictureOperator>& pictureOperator() const { return picOp_; }
  const std::shared_ptr<workReport_audioView>& voiceSheet() const { return voiceSheet_; }

  // ---- Answers (the screen presents the failures)
  void imageReady() override;
  void finishAddPhotoMessage(const std::optional<std::string>& id) override;
  void finishVoiceMessage(const std::string& mid, const std::optional<std::string>& id) override;
  void submitAudioMsg(const std::shared_ptr<AudioManager>& recorder) override;
  void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int buttonIndex) override;
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void finishGetNSString(const std::string& text) override;
  void loginFailed() override;
  void showLoadingViewWithText(const std::string& text) override;
  void hideLoadingView() override;

 private:
  std::shared_ptr<BaseViewController> screen() const;
  // An upload whose connection failed stays listed with its client, and a re-login would
  // send it again although the user was told it failed: it leaves the list. The uploads
  // still under way stay.
  void forgetFailedUploads();
  // An upload was answered (its request still listed): the overlay goes with the last one,
  // and the pending item goes once it was sent, unless the answer is known (`mid`) to be
  // another item's.
  void uploadAnswered(const std::string& mid = {});
  void dropVoiceSheet();

  std::weak_ptr<MediaAttachmentsHost> host_;
  std::string picturePrefix_;
  std::vector<std::string> ImgStrList_;
  std::optional<std::string> voiceIndex_;
  std::shared_ptr<QalPhoto> photo_;
  // The pending item was handed to the client (a photo not yet picked was not).
  bool photoSent_ = false;
  // Items whose file is still being written (picked photos, an encoding recording).
  std::set<std::string> preparing_;
  std::shared_ptr<ZOVphotoManager> photoManager_;
  std::shared_ptr<PictureOperator> picOp_;
  std::shared_ptr<workReport_audioView> voiceSheet_;
  // The last recording sent, by its item's `mid`, and the sheet it was sent from: only its
  // answer is the note, and it closes that sheet only.
  std::string voiceMid_;
  std::weak_ptr<workReport_audioView> voiceSheetOfNote_;
};
