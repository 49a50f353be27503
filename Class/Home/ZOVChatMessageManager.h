#pragma once
// The server client of instructions: makes a new record stamped with the current time and
// position, sends records (a check-in, a text, or a picture, voice or video with its
// file), keeps the records whose send is in flight so that one record is never sent twice
// at once, and reads the server's instruction lists into records.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/Manager.h"
#include "Model/CLMessage.h"

// Extends the one ManagerDelegate (a virtual base, as every feature delegate's is), so the
// home's failure presentation is what this manager's failures reach.
class ChatMessageManagerDelegate : public virtual ManagerDelegate {
 public:
  // A list reply: day groups or the flat list, as `Alllocus_log` records.
  virtual void finishGetMessage(const std::vector<std::shared_ptr<CLMessage>>& list) {}
  // A send was accepted: the reply's "msg" and the "type" of its "ret".
  virtual void finishSendMessage(const std::optional<std::string>& msg, const std::optional<std::string>& msgType,
                                 bool isShow) {}
};

class ZOVChatMessageManager : public Manager {
 public:
  // Kind numbers of the senders.
  enum Kind : std::int32_t { kText = 0, kVoice = 1, kImage = 2, kSignin = 3, kVideo = 4 };

  static constexpr const char* kTransportFailure = "网络好像有点问题,有网络的情况下会自动上传";
  static constexpr const char* kDefaultFailure = "操作失败，请稍后再试";

  ZOVChatMessageManager() = default;

  // Records whose send is in flight, by local id.
  const std::map<std::string, std::shared_ptr<CLMessage>>& msgingDic() const { return msgingDic_; }
  // Copied into every new record.
  std::int32_t fromUser() const { return fromUser_; }
  void setFromUser(std::int32_t v) { fromUser_ = v; }
  std::int32_t receiverID() const { return receiverID_; }
  void setReceiverID(std::int32_t v) { receiverID_ = v; }
  std::int32_t userId() const { return userId_; }
  void setUserId(std::int32_t v) { userId_ = v; }
  std::int32_t isHistory() const { return isHistory_; }
  void setIsHistory(std::int32_t v) { isHistory_ = v; }
  const std::string& msgID() const { return msgID_; }
  void setMsgID(const std::string& v) { msgID_ = v; }

  // ---- Lists
  // Day groups of a person's instructions (staff id 0: the signed-in user).
  void getChatHistoryForUser(std::int32_t staffId, std::int32_t pageNow, std::int32_t days, std::int32_t date);
  // The signed-in user's own days, five a page.
  void getChatHistoryForUser(std::int32_t page);
  void getChatHistoryForUser(std::int32_t staffId, std::int32_t date, std::int32_t page);
  // The signed-in user's instructions as one list (the arguments do not enter the request).
  void getInstructionList(const std::string& userId, std::int32_t limit);

  // ---- New records: stamped with now and the last position.
  std::shared_ptr<CLMessage> gimmeANewMsg();
  std::shared_ptr<CLMessage> newTextMessage() { return gimmeANewMsg(); }
  std::shared_ptr<CLMessage> newLocationMessage() { return gimmeANewMsg(); }
  std::shared_ptr<CLMessage> newPictureMessage() { return gimmeANewMsg(); }
  std::shared_ptr<CLMessage> newAudioMessage() { return gimmeANewMsg(); }
  std::shared_ptr<CLMessage> newMediaMessage() { return gimmeANewMsg(); }

  // ---- Sending
  // Sets the record's kind from the number, then sends it.
  void submitMsg(const std::shared_ptr<CLMessage>& message, std::int32_t type);
  void submitTextMessage(const std::shared_ptr<CLMessage>& message);
  // The check-in.
  void submitLocationMessage(const std::shared_ptr<CLMessage>& message);
  void submitPictureMsg(const std::shared_ptr<CLMessage>& message);
  void submitAudioMsg(const std::shared_ptr<CLMessage>& message);
  void submitMediaMsg(const std::shared_ptr<CLMessage>& message);
  // Sends the record as it stands; nothing while the same record is in flight.
  void submitMsg(const std::shared_ptr<CLMessage>& message);

  void submitMsgCallBack(const RequestPtr& request);
  void requestsenderMsgWentWrong(const RequestPtr& request);

  static std::string typeForKind(std::int32_t kind);
  // The server path a record of this kind is sent to.
  static std::string pathForType(const std::string& type);

  // ---- Readers of the server's instruction objects
  // A day of "group/list.do", with its instructions as children.
  static std::shared_ptr<Alllocus_log> dayGroupFromJson(const nlohmann::json& day);
  // One instruction of a day, with its display part.
  static std::shared_ptr<CLMessage> childFromJson(const nlohmann::json& item);
  // One element of "list.do" (no parts).
  static std::shared_ptr<Alllocus_log> listItemFromJson(const nlohmann::json& item);

  static std::string getImagePathForImageName(const std::string& name);
  static std::string getAudioPathForName(const std::string& name);

 private:
  std::shared_ptr<ChatMessageManagerDelegate> chatDelegate() const;
  void deliverMessages(const RecordList& list);
  // The failure of a send that never left the device.
  void failLocally(const std::string& text);
  // The file a picture, voice or video record sends, or nothing for the other kinds.
  struct Media {
    std::string path, fileName, failure;
  };
  static std::optional<Media> mediaFor(const CLMessage& message);
  static nlohmann::json sendParameters(const CLMessage& message);

  std::map<std::string, std::shared_ptr<CLMessage>> msgingDic_;
  std::int32_t fromUser_ = 0;
  std::int32_t receiverID_ = 0;
  std::int32_t userId_ = 0;
  std::int32_t isHistory_ = 0;
  std::string msgID_;
};
