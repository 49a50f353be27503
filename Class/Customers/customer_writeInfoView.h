#pragma once
// The popup in which a staff member writes a sales record (a visit) about the customer
// the detail screen shows: a text, photos from the library or the camera, one voice note
// through the voice note sheet, and the last known position and address. Photos and the
// voice note are uploaded as soon as they are added and only their ids go into the visit.
// A saved visit clears the popup, and the detail counts it, reloads its visits and closes
// the popup a second later; anything else keeps the popup's content for the next time.
//
// The popup lies over the detail's root view; the detail shows its overlays, prompts and
// failures and presents the system pickers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Customers/ZOVCustomer.h"
#include "Customers/ZOVCustomer_traceManager.h"
#include "Reports/MediaAttachments.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/ZOVPhotoList.h"
#include "platform/foundation/construction_key.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"

class customer_traceView;

// What the popup needs of the detail screen after a save: the customer whose counter
// grows, the header to rebuild, the visit list to reload and the tab to select.
class customer_writeInfoViewDelegate {
 public:
  virtual ~customer_writeInfoViewDelegate() = default;
  virtual const std::shared_ptr<ZOVCustomer>& customer() const = 0;
  virtual const std::shared_ptr<customer_traceView>& traceView() const = 0;
  virtual void initTitleUI() {}
  virtual void showTag(int tab) {}
};

class customer_writeInfoView : public platform::ui::View,
                               public ZOVCustomer_traceManagerDelegate,
                               public MediaAttachmentsHost,
                               public showChoosePictureMenuDelegate,
                               public platform::ui::TextViewDelegate {
 public:
  static constexpr const char* kTitle = "添加销售记录";
  static constexpr const char* kPlaceholder = "填写销售的主要内容";
  static constexpr const char* kUploading = MediaAttachments::kUploading;
  static constexpr const char* kSubmitting = MediaAttachments::kSubmitting;
  static constexpr const char* kSaving = "保存中...";
  static constexpr const char* kEmptyText = "内容不能为空";
  static constexpr const char* kSaveTitle = "保存";
  static constexpr int kLibraryTag = MediaAttachments::kLibraryTag;
  static constexpr int kCameraTag = MediaAttachments::kCameraTag;
  static constexpr int kVoiceTag = MediaAttachments::kVoiceTag;

  // The title strip and the close button on a white popup.
  static std::shared_ptr<customer_writeInfoView> init();
  customer_writeInfoView(platform::ConstructionKey<customer_writeInfoView>, const platform::Rect& frame);
  ~customer_writeInfoView() override;

  std::int32_t customerId() const { return customerId_; }
  void setCustomerId(std::int32_t id) { customerId_ = id; }
  // The detail screen, which also offers customer_writeInfoViewDelegate; not kept alive.
  std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseViewController> screen) { delegate_ = std::move(screen); }

  // Puts the dimming and the popup on the detail's view and fades the popup in; the photo
  // strip and the voice chip come a second later.
  void show();
  // The dimming over the visible area of the detail's view, whatever its scroll, with the
  // popup in front of it (the detail calls it whenever its root scrolls).
  void placeDimming();
  // The photo strip and the voice chip, each made once.
  void initUI();
  // The library (1001), camera (1002) and voice (1003) buttons.
  void sendPic(platform::ui::View& sender);
  // One photo: 1 the library, 2 the camera.
  void showChoosePictureMenu(int source);
  void saveAction(platform::Object* sender = nullptr);
  void dismiss(platform::Object* sender = nullptr);
  void touchForDismissSelf(platform::Object* sender = nullptr);
  void deleteAudio(platform::Object* sender = nullptr);

  // ---- Answers (the detail presents the failures)
  bool showChoosePictureMenu() override;
  void deleteImage(int index) override;
  std::shared_ptr<BaseViewController> mediaScreen() override { return delegate(); }
  std::shared_ptr<ZOVPhotoList> mediaStrip() override;
  std::shared_ptr<platform::ui::View> mediaVoiceChip() override;
  void finishCreateCustomertrace(const std::string& text) override;
  void finishGetNSString(const std::string& text) override;
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void loginFailed() override;
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& textView, platform::ui::TextRange range,
                                                      const std::string& text) override;

  // ---- State and parts (tests and screenshots)
  const std::vector<std::string>& ImgStrList() const { return media_->ImgStrList(); }
  // Empty while there is no voice note.
  std::string voiceIndex() const { return media_->voiceIndex().value_or(""); }
  const std::shared_ptr<QalPhoto>& photo() const { return media_->photo(); }
  const std::shared_ptr<platform::ui::Label>& titleName() const { return titleName_; }
  const std::shared_ptr<platform::ui::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<platform::ui::TextView>& contentTextView() const { return contentTextView_; }
  const std::shared_ptr<platform::ui::Label>& addressLab() const { return addressLab_; }
  const std::shared_ptr<ZOVPhotoList>& photoView() const { return photoView_; }
  const std::shared_ptr<platform::ui::View>& demoAUDIOView() const { return demoAUDIOView_; }
  const std::shared_ptr<platform::ui::Button>& voiceChipDelete() const { return voiceChipDelete_; }
  const std::shared_ptr<platform::ui::Control>& controlForDismiss() const { return controlForDismiss_; }
  std::shared_ptr<platform::ui::Button> taggedButton(int tag) const;
  const std::shared_ptr<platform::ui::Button>& saveButton() const { return saveButton_; }
  const std::shared_ptr<ZOVCustomer_traceManager>& traceManager() const { return traceManager_; }
  const std::shared_ptr<ZOVphotoManager>& photoManager() const { return media_->photoManager(); }
  const std::shared_ptr<PictureOperator>& pictureOperator() const { return media_->pictureOperator(); }
  const std::shared_ptr<workReport_audioView>& voiceSheet() const { return media_->voiceSheet(); }

 private:
  void build();
  void addButton(const platform::Rect& frame, const std::string& image, int tag);
  std::shared_ptr<customer_writeInfoViewDelegate> detail() const;

  std::int32_t customerId_ = 0;
  std::weak_ptr<BaseViewController> delegate_;
  // Made with the popup.
  std::shared_ptr<MediaAttachments> media_;

  std::shared_ptr<platform::ui::Label> titleName_;
  std::shared_ptr<platform::ui::Button> closeButton_;
  std::shared_ptr<platform::ui::TextView> contentTextView_;
  std::shared_ptr<platform::ui::Label> addressLab_;
  std::shared_ptr<ZOVPhotoList> photoView_;
  std::shared_ptr<platform::ui::View> demoAUDIOView_;
  std::shared_ptr<platform::ui::Button> voiceChipDelete_;
  std::shared_ptr<platform::ui::Control> controlForDismiss_;
  std::vector<std::shared_ptr<platform::ui::Button>> taggedButtons_;
  std::shared_ptr<platform::ui::Button> saveButton_;

  std::shared_ptr<ZOVCustomer_traceManager> traceManager_;
};
