#pragma once
// An instruction: one check-in, text, voice recording, picture or video, stamped with the
// time and the position at which it was made. The same record carries the tasks the
// server hands out and the entries of a person's trace; a day of a trace is an
// `Alllocus_log` holding that day's records.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Model/SubMessage.h"
#include "platform/foundation/object.h"

class CLMessage : public platform::Object {
 public:
  // The row height of a record without parts.
  static constexpr double kBaseHeight = 56.0;

  CLMessage() = default;
  // The same as a new record; kept for the wide layout's callers.
  static std::shared_ptr<CLMessage> gangMessage();

  // The display parts; none for a new record.
  const std::vector<std::shared_ptr<SubMessage>>& messageContent() const { return messageContent_; }
  void setMessageContent(std::vector<std::shared_ptr<SubMessage>> v) { messageContent_ = std::move(v); }

  // the server's id; 0 until known, then the local id as a number after a send
  std::int32_t instructionId() const { return instructionId_; }
  void setInstructionId(std::int32_t v) { instructionId_ = v; }
  // local id: the start second of a new record, the server's "id" text of a read one; names the record's media files
  const std::string& mid() const { return mid_; }
  void setMid(const std::string& v) { mid_ = v; }
  std::int32_t userId() const { return userId_; }
  void setUserId(std::int32_t v) { userId_ = v; }
  std::int32_t fromUser() const { return fromUser_; }
  void setFromUser(std::int32_t v) { fromUser_ = v; }
  // "operator" on the wire
  std::int32_t operatorer() const { return operatorer_; }
  void setOperatorer(std::int32_t v) { operatorer_ = v; }
  const std::string& textString() const { return textString_; }
  void setTextString(const std::string& v) { textString_ = v; }
  const std::string& name() const { return name_; }
  void setName(const std::string& v) { name_ = v; }
  // "text", "voice", "image", "signin", "video" or another kind from the server
  const std::string& type() const { return type_; }
  void setType(const std::string& v) { type_ = v; }
  const std::string& level() const { return level_; }
  void setLevel(const std::string& v) { level_ = v; }
  // a task's description; the text shown for the kinds without media
  const std::string& description() const { return description_; }
  void setDescription(const std::string& v) { description_ = v; }
  const std::string& address() const { return address_; }
  void setAddress(const std::string& v) { address_ = v; }
  // 3 for everything this client sends; for tasks 0 is not completed
  std::int32_t status() const { return status_; }
  void setStatus(std::int32_t v) { status_ = v; }
  std::int32_t target() const { return target_; }
  void setTarget(std::int32_t v) { target_ = v; }
  const std::string& memo() const { return memo_; }
  void setMemo(const std::string& v) { memo_ = v; }
  std::int32_t locationId() const { return locationId_; }
  void setLocationId(std::int32_t v) { locationId_ = v; }
  // degrees in the street map's coordinate system
  float longitude() const { return longitude_; }
  void setLongitude(float v) { longitude_ = v; }
  float latitude() const { return latitude_; }
  void setLatitude(float v) { latitude_ = v; }
  float altitude() const { return altitude_; }
  void setAltitude(float v) { altitude_ = v; }
  float direction() const { return direction_; }
  void setDirection(float v) { direction_ = v; }
  float speed() const { return speed_; }
  void setSpeed(float v) { speed_ = v; }
  const std::string& country() const { return country_; }
  void setCountry(const std::string& v) { country_ = v; }
  const std::string& province() const { return province_; }
  void setProvince(const std::string& v) { province_ = v; }
  const std::string& city() const { return city_; }
  void setCity(const std::string& v) { city_ = v; }
  const std::string& district() const { return district_; }
  void setDistrict(const std::string& v) { district_ = v; }
  // when this client made the record
  std::int64_t addTimeClient() const { return addTimeClient_; }
  void setAddTimeClient(std::int64_t v) { addTimeClient_ = v; }
  std::int64_t startTime() const { return startTime_; }
  void setStartTime(std::int64_t v) { startTime_ = v; }
  std::int64_t endTime() const { return endTime_; }
  void setEndTime(std::int64_t v) { endTime_ = v; }
  std::int64_t addTime() const { return addTime_; }
  void setAddTime(std::int64_t v) { addTime_ = v; }
  std::int64_t updateTime() const { return updateTime_; }
  void setUpdateTime(std::int64_t v) { updateTime_ = v; }
  // download address of the voice file
  const std::string& voiceIndex() const { return voiceIndex_; }
  void setVoiceIndex(const std::string& v) { voiceIndex_ = v; }
  const std::string& videoIndex() const { return videoIndex_; }
  void setVideoIndex(const std::string& v) { videoIndex_ = v; }
  const std::string& imageIndex() const { return imageIndex_; }
  void setImageIndex(const std::string& v) { imageIndex_ = v; }
  const std::string& classification() const { return classification_; }
  void setClassification(const std::string& v) { classification_ = v; }
  const std::string& outline() const { return outline_; }
  void setOutline(const std::string& v) { outline_ = v; }
  const std::string& memoStr() const { return memoStr_; }
  void setMemoStr(const std::string& v) { memoStr_ = v; }
  // row height in points: 56 at creation, grown by the parts
  double height() const { return height_; }
  void setHeight(double v) { height_ = v; }
  // 1 for records read from the server, 0 for those made here ("发送失败" in the tasks list)
  std::int32_t senderStat() const { return senderStat_; }
  void setSenderStat(std::int32_t v) { senderStat_ = v; }
  std::int32_t companyId() const { return companyId_; }
  void setCompanyId(std::int32_t v) { companyId_ = v; }
  // 1 when bound to a customer
  std::int32_t isBind() const { return isBind_; }
  void setIsBind(std::int32_t v) { isBind_ = v; }
  const std::string& customerName() const { return customerName_; }
  void setCustomerName(const std::string& v) { customerName_ = v; }
  std::int32_t customerId() const { return customerId_; }
  void setCustomerId(std::int32_t v) { customerId_ = v; }

  // Builds the record's one display part from its kind and grows its height by it.
  // `pictureId` becomes the picture part's id (the server's lists and the cache name their
  // pictures differently).
  void buildMessageContent(const std::string& pictureId);

 private:
  std::vector<std::shared_ptr<SubMessage>> messageContent_;
  std::int32_t instructionId_ = 0;
  std::string mid_;
  std::int32_t userId_ = 0;
  std::int32_t fromUser_ = 0;
  std::int32_t operatorer_ = 0;
  std::string textString_;
  std::string name_;
  std::string type_;
  std::string level_;
  std::string description_;
  std::string address_;
  std::int32_t status_ = 0;
  std::int32_t target_ = 0;
  std::string memo_;
  std::int32_t locationId_ = 0;
  float longitude_ = 0;
  float latitude_ = 0;
  float altitude_ = 0;
  float direction_ = 0;
  float speed_ = 0;
  std::string country_;
  std::string province_;
  std::string city_;
  std::string district_;
  std::int64_t addTimeClient_ = 0;
  std::int64_t startTime_ = 0;
  std::int64_t endTime_ = 0;
  std::int64_t addTime_ = 0;
  std::int64_t updateTime_ = 0;
  std::string voiceIndex_;
  std::string videoIndex_;
  std::string imageIndex_;
  std::string classification_;
  std::string outline_;
  std::string memoStr_;
  double height_ = 56.0;
  std::int32_t senderStat_ = 0;
  std::int32_t companyId_ = 0;
  std::int32_t isBind_ = 0;
  std::string customerName_;
  std::int32_t customerId_ = 0;
};

// The instructions of one day of a trace; its own fields describe the day.
class Alllocus_log : public CLMessage {
 public:
  const std::vector<std::shared_ptr<CLMessage>>& childList() const { return childList_; }
  void setChildList(std::vector<std::shared_ptr<CLMessage>> v) { childList_ = std::move(v); }

 private:
  std::vector<std::shared_ptr<CLMessage>> childList_;
};
