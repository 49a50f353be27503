/*
 * Uploads pictures and voice recordings as one-file multipart posts and queries the picture list.
 * A record enters msgingDic_ under its mid when it is made, and that same mid goes out as the
 * upload's tag. Every upload path goes through submit, which reads the local file, attaches the
 * account's user and company ids and hands the call over with two handlers. The first handler
 * reports the server's id to the photo delegate, and the second drops the tag from msgingDic_.
 * Failures reach the plain delegate as requestFailed.
 */
#include "Home/ZOVphotoManager.h"

#include <fstream>
#include <iterator>

#include "Core/LocalFileManager.h"
#include "Core/ReplyValue.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/text.h"

using nlohmann::json;

namespace {

// The whole file, or nothing when it cannot be read or is empty: an empty upload would
// only be refused, or worse, kept as the user's picture.
std::optional<std::string> wholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace

ZOVphotoManager::~ZOVphotoManager() { sentMsgDic_.clear(); }

// Registering the photo here marks it as being sent. Only submit's erase handler, or an unreadable
// file, removes it again.
std::shared_ptr<QalPhoto> ZOVphotoManager::gimmeANewPic() {
  auto photo = QalPhoto::stampedNow();
  msgingDic_[photo->mid] = photo;
  return photo;
}

void ZOVphotoManager::submitShareResource(const std::shared_ptr<QalPhoto>& photo, std::int32_t customerId) {
  if (!photo) return;
  json params = {{"userId", accountUserId()}, {"type", "image"}, {"companyId", accountCompanyId()}};
  // The customer id is added only when it is positive. A customerId of 0 or -1 sends the upload
  // with no customerId at all.
  if (customerId > 0) params["customerId"] = platform::text::formatInt(customerId);
  submit({kShareResourcePath, "resourceIndex", photo->mid,
          LocalFileManager::manager()->pictureFile(photo->mid), "image.jpg", kPictureUnreadable},
         std::move(params));
}

void ZOVphotoManager::submitPhotoMessage(const std::shared_ptr<QalPhoto>& photo) {
  if (!photo) return;
  submit({kPicturePath, "indexStr", photo->mid, LocalFileManager::manager()->pictureFile(photo->mid), "image.jpg",
          kPictureUnreadable},
         {{"userId", accountUserId()}, {"type", "image"}, {"companyId", accountCompanyId()}});
}

void ZOVphotoManager::submitVoiceMessage(const std::shared_ptr<AudioManager>& recorder) {
  if (recorder) submitVoiceMessage(recorder->pid());
}

void ZOVphotoManager::submitVoiceMessage(const std::string& pid) {
  submit({kVoicePath, "indexStr", pid, LocalFileManager::manager()->voiceFile(pid), "temp.amr", kVoiceUnreadable, true},
         {{"userId", accountUserId()}, {"type", "voice"}, {"companyId", accountCompanyId()}});
}

void ZOVphotoManager::submit(const Upload& upload, json params) {
  auto bytes = wholeFile(upload.file);
  if (!bytes) {
    // Nothing goes out; the record's upload is over. Reported on the next turn of the main
    // loop, as every answer to an upload is.
    msgingDic_.erase(upload.tag);
    // The message is copied into the task because upload is a reference, usually to a temporary,
    // and it is gone by the time the posted task runs.
    platform::MainLoop::main().post(weak_from_this(), [this, text = std::string(upload.unreadable)] {
      if (auto d = delegate()) d->requestFailed(text);
    });
    return;
  }
  CallOptions options;
  options.timeOut = kUploadTimeOut;
  // The tag travels as minionID, so both handlers receive the record's mid back.
  options.minionID = upload.tag;
  platform::net::FilePart part;
  part.key = "data";
  part.fileName = upload.fileName;
  part.data = std::move(*bytes);
  options.files.push_back(std::move(part));
  // The flag is copied so the reply handler does not depend on upload outliving this call.
  const bool voice = upload.voice;
  sendUploadCall(
      upload.path, params, upload.idKey,
      [this, voice](const std::string& tag, const std::optional<std::string>& id) {
        auto d = photoDelegate();
        if (!d) return;
        if (voice) d->finishVoiceMessage(tag, id);
        else d->finishAddPhotoMessage(id);
      },
      [this](const std::string& tag) { msgingDic_.erase(tag); }, std::move(options));
}

// This is null when the delegate does not implement PhotoManagerDelegate. The finish callbacks are
// then skipped, but the erase still happens.
std::shared_ptr<PhotoManagerDelegate> ZOVphotoManager::photoDelegate() const {
  return std::dynamic_pointer_cast<PhotoManagerDelegate>(delegate());
}

// ---- The picture-list query

void ZOVphotoManager::getPhotoList(const std::string& path) {
  auto request = gimmeARequestWithURL(webAPIURLComposer(path));
  request->setDidFinishHandler(bind([this](const RequestPtr& r) { getPhotoListCallBack(r); }));
  request->setDidFailHandler(bind([this](const RequestPtr& r) { requestWentWrong(r); }));
  printRequestPara(request);
  request->startAsynchronous();
}

void ZOVphotoManager::getPhotoListCallBack(const RequestPtr& request) {
  const auto reply = parseJsonData(request->responseData());
  if (reply && reply->is_object() && getBoole(*reply, "status")) {
    const json& content = ReplyValue::at(*reply, "content");
    std::vector<std::shared_ptr<QalPhoto>> list;
    if (content.is_array()) {
      for (std::size_t i = 0; i < content.size(); ++i) list.push_back(std::make_shared<QalPhoto>());
    } else if (ReplyValue::integer(ReplyValue::at(*reply, "statusNum")) == 20) {
      // Signed out on the server: the screen signs in; the query waits, listed.
      if (auto d = delegate()) d->loginFailed();
      return;
    }
    // When content is not an array and statusNum is not 20, for example 0, the delegate still gets
    // a list, and it is empty.
    if (auto d = photoDelegate()) d->finishGetPhotoList(list);
  }
  // Reached on every reply except the signed-out one, including replies that fail to parse or
  // carry a false status.
  smashRequest(request);
}
