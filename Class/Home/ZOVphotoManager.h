#pragma once
// The server client of picture and voice uploads. A screen takes a record from
// newPictureMessage, writes the picture's JPEG to the picture cache under the record's
// `mid` (or has the recorder encode its voice file under that name), and submits it. The
// server keeps the file and answers with its id, which the screen sends in its own later
// request or shows as the picture's address. Each record stays pending, under its `mid`,
// until the answer to its upload has been handled.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/Manager.h"
#include "Home/AudioManager.h"
#include "Home/QalPhoto.h"

// Extends the one ManagerDelegate (a virtual base, as every feature delegate's is).
// Failures arrive as requestFailed(text) and requestFailed(text, code).
class PhotoManagerDelegate : public virtual ManagerDelegate {
 public:
  // Declared for the screens; nothing sends them.
  virtual void addPhotoMessage(const std::shared_ptr<QalPhoto>& photo) {}
  virtual void editPhotoMessage(const std::shared_ptr<QalPhoto>& photo) {}
  virtual void deletePhotoMessage(const std::shared_ptr<QalPhoto>& photo) {}
  virtual void requestPhotoMessage(const std::shared_ptr<QalPhoto>& photo) {}
  virtual void finishGetPhotoList(const std::vector<std::shared_ptr<QalPhoto>>& list) {}
  // An uploaded picture's id (nothing when the answer carried none under its key).
  virtual void finishAddPhotoMessage(const std::optional<std::string>& id) {}
  // An uploaded voice file's id.
  virtual void finishVoiceMessage(const std::optional<std::string>& id) {}
  // The same answer with the `mid` the recording was uploaded under, for a writer that
  // must tell one recording's answer from another's (a later recording replaces the note).
  virtual void finishVoiceMessage(const std::string& mid, const std::optional<std::string>& id) {
    finishVoiceMessage(id);
  }
};

class ZOVphotoManager : public Manager {
 public:
  static constexpr const char* kShareResourcePath = "API/spot/resource/upload.do";
  static constexpr const char* kPicturePath = "API/spot/resource/image/add.do";
  static constexpr const char* kVoicePath = "API/spot/resource/voice/add.do";
  static constexpr const char* kPictureUnreadable = "图片文件读取失败，未能发送";
  static constexpr const char* kVoiceUnreadable = "录音文件读取失败，未能发送";

  ZOVphotoManager() = default;
  ~ZOVphotoManager() override;

  // Records made here whose upload has not been answered yet, by `mid`.
  const std::map<std::string, std::shared_ptr<QalPhoto>>& msgingDic() const { return msgingDic_; }
  std::int32_t receiverID() const { return receiverID_; }
  void setReceiverID(std::int32_t v) { receiverID_ = v; }

  // A new pending record with a `mid` of its own.
  std::shared_ptr<QalPhoto> gimmeANewPic();
  std::shared_ptr<QalPhoto> newPictureMessage() { return gimmeANewPic(); }

  // Uploads the picture cached under the record's `mid` as a shared resource of the user,
  // of the customer when `customerId` is above 0. Its id is read from "resourceIndex".
  void submitShareResource(const std::shared_ptr<QalPhoto>& photo, std::int32_t customerId);
  // Uploads the picture cached under the record's `mid`; its id is read from "indexStr".
  void submitPhotoMessage(const std::shared_ptr<QalPhoto>& photo);
  // Uploads the recorder's encoded voice file, `pid` + ".amr" in the audio cache, tagged
  // with `pid` (the screen sets the recorder's pid to a record's mid first, then uploads in
  // convertCurAudioFile's hand-back when it encoded any frames).
  void submitVoiceMessage(const std::shared_ptr<AudioManager>& recorder);
  void submitVoiceMessage(const std::string& pid);

  // The old picture-list query (a GET with the position and push-token query).
  void getPhotoList(const std::string& path);
  void getPhotoListCallBack(const RequestPtr& request);

 private:
  struct Upload {
    const char* path;
    const char* idKey;
    std::string tag;
    std::string file;      // the cached file sent as the part "data"
    const char* fileName;  // the name it is sent under
    const char* unreadable;
    bool voice = false;
  };
  void submit(const Upload& upload, nlohmann::json params);
  std::shared_ptr<PhotoManagerDelegate> photoDelegate() const;

  std::map<std::string, std::shared_ptr<QalPhoto>> msgingDic_;
  std::map<std::string, std::shared_ptr<QalPhoto>> sentMsgDic_;
  std::int32_t receiverID_ = 0;
};
