/*
 * Builds instruction records, sends them to the server and turns the server's lists back into
 * records. A list call goes through sendListCall with a builder for each element (days with their
 * child instructions, or plain list items), and deliverMessages passes the CLMessage results to
 * the chat delegate. A new record is filled from the last known location and given a unique local
 * id by nextMid. Each submit sets the record's type and goes through submitMsg, which attaches any
 * media file and keeps the record in msgingDic_ under its id until submitMsgCallBack or
 * requestsenderMsgWentWrong takes it out and reports to the delegate.
 */
#include "Home/ZOVChatMessageManager.h"

#include <filesystem>
#include <fstream>

#include "Core/ESettingManager.h"
#include "Core/LocalFileManager.h"
#include "Core/ReplyValue.h"
#include "Core/Utility.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/text.h"

namespace text = platform::text;
using nlohmann::json;

namespace {

// pathForType chooses among the four add paths; the two list paths serve the list calls.
constexpr const char* kAddPath = "API/spot/instruction/add.do";
constexpr const char* kImagePath = "API/spot/instruction/image/add.do";
constexpr const char* kVoicePath = "API/spot/instruction/voice/add.do";
constexpr const char* kVideoPath = "API/spot/instruction/video/add.do";
constexpr const char* kListPath = "API/spot/instruction/list.do";
constexpr const char* kGroupListPath = "API/spot/instruction/group/list.do";

// The last local id handed out. A record's local id is the second it was made; a second
// record made within the same second takes the next free number, so that every record
// has an id of its own (its in-flight entry, its media file, its cache row).
std::int64_t g_lastMid = 0;
// Registers a callback with platform::Resettable that sets g_lastMid back to 0; the bool exists
// only so that the registration runs once at static initialisation.
const bool g_lastMidResets = [] {
  platform::Resettable::add([] { g_lastMid = 0; });
  return true;
}();

// With g_lastMid 0, second 1000 gives 1000; another record in second 1000 gives 1001; second 1001
// then gives 1002, because 1001 is not above 1001; second 1005 gives 1005 again.
std::int64_t nextMid(std::int64_t second) {
  g_lastMid = second > g_lastMid ? second : g_lastMid + 1;
  return g_lastMid;
}

// ---- Reading reply values: texts through getString, numbers through their integer or
// real value (numbers may come as text); a missing or null value is empty or 0.
std::string str(const json& o, const char* key) { return Manager::getString(o, key).value_or(""); }
double real(const json& o, const char* key) { return ReplyValue::real(ReplyValue::at(o, key)); }
std::int32_t int32(const json& o, const char* key) { return ReplyValue::integer32(ReplyValue::at(o, key)); }
std::int64_t int64(const json& o, const char* key) { return ReplyValue::integer(ReplyValue::at(o, key)); }

// The fields a day, a child and a list element share.
void readCommon(CLMessage& m, const json& o) {
  m.setStartTime(int64(o, "startTime"));
  m.setAddress(str(o, "address"));
  m.setName(str(o, "name"));
  m.setInstructionId(int32(o, "id"));
  m.setType(str(o, "type"));
  m.setCountry(str(o, "country"));
  m.setStatus(int32(o, "status"));
  m.setDescription(str(o, "description"));
  m.setLevel(str(o, "level"));
  m.setTarget(int32(o, "target"));
  m.setEndTime(int64(o, "endTime"));
  m.setUserId(int32(o, "userId"));
  m.setMemo(str(o, "memo"));
  m.setProvince(str(o, "province"));
  m.setFromUser(int32(o, "fromUser"));
  m.setOperatorer(int32(o, "operator"));
  m.setUpdateTime(int64(o, "updateTime"));
  m.setLocationId(int32(o, "locationId"));
  m.setCity(str(o, "city"));
}

// The fields of an instruction (a day's child or a list element).
void readInstruction(CLMessage& m, const json& o) {
  // The same "id" is read twice: as text for the mid here, and as a 32-bit number for the
  // instruction id in readCommon.
  m.setMid(str(o, "id"));
  readCommon(m, o);
  m.setAddTime(int64(o, "addTime"));
  m.setDistrict(str(o, "district"));
  m.setLatitude(static_cast<float>(real(o, "latitude")));
  m.setLongitude(static_cast<float>(real(o, "longitude")));
  m.setTextString(str(o, "textString"));
  m.setVoiceIndex(str(o, "voiceIndex"));
  m.setVideoIndex(str(o, "videoIndex"));
  m.setImageIndex(str(o, "imageIndex"));
  m.setSenderStat(1);
}

// False for a missing path, a path that is not a regular file, a zero-byte file or any filesystem
// error. If the size lookup fails, it does not return 0, so the check of ec after it catches that
// case. The final open confirms the file can actually be read.
bool readableFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0 || ec) return false;
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Lists

void ZOVChatMessageManager::getChatHistoryForUser(std::int32_t staffId, std::int32_t pageNow, std::int32_t days,
                                                  std::int32_t date) {
  // Numbers go out as text. staffId and date are sent only when positive, so a 0 leaves them out
  // of the query.
  json params = {
      {"userId", accountUserId()},
      {"pageNow", text::formatInt(pageNow)},
      {"days", text::formatInt(days)},
  };
  if (staffId > 0) params["staffId"] = text::formatInt(staffId);
  if (date > 0) params["date"] = text::formatInt(date);
  sendListCall(
      kGroupListPath, params, [](const json& e) -> std::shared_ptr<platform::Object> { return dayGroupFromJson(e); },
      [this](const RecordList& list) { deliverMessages(list); });
}

// Covers all staff over 5 days with no date.
void ZOVChatMessageManager::getChatHistoryForUser(std::int32_t page) { getChatHistoryForUser(0, page, 5, 0); }

// The arguments come in a different order from the four-argument form: (staffId, date, page)
// becomes (staffId, page, 5, date).
void ZOVChatMessageManager::getChatHistoryForUser(std::int32_t staffId, std::int32_t date, std::int32_t page) {
  getChatHistoryForUser(staffId, page, 5, date);
}

// Both arguments are ignored; the server gets an empty status.
void ZOVChatMessageManager::getInstructionList(const std::string&, std::int32_t) {
  const json params = {{"userId", accountUserId()}, {"status", ""}};
  sendListCall(
      kListPath, params, [](const json& e) -> std::shared_ptr<platform::Object> { return listItemFromJson(e); },
      [this](const RecordList& list) { deliverMessages(list); });
}

// Only elements that are CLMessages are passed on; any others are dropped silently. Nothing is
// reported when there is no chat delegate.
void ZOVChatMessageManager::deliverMessages(const RecordList& list) {
  std::vector<std::shared_ptr<CLMessage>> messages;
  messages.reserve(list.size());
  for (const auto& r : list)
    if (auto m = std::dynamic_pointer_cast<CLMessage>(r)) messages.push_back(std::move(m));
  if (auto d = chatDelegate()) d->finishGetMessage(messages);
}

// readCommon first sets the start time from "startTime"; the next line overwrites it with
// "endTime".
std::shared_ptr<Alllocus_log> ZOVChatMessageManager::dayGroupFromJson(const json& o) {
  auto day = std::make_shared<Alllocus_log>();
  readCommon(*day, o);
  // A day spans to its last instruction; "date" is the day itself.
  day->setStartTime(int64(o, "endTime"));
  day->setAddTime(int64(o, "date"));
  const json& items = Utility::valueForKey(o, "instructions");
  // The child list is set only when "instructions" is an array, and elements that are not objects
  // are skipped.
  if (items.is_array()) {
    std::vector<std::shared_ptr<CLMessage>> children;
    for (const auto& item : items)
      if (item.is_object()) children.push_back(childFromJson(item));
    day->setChildList(std::move(children));
  }
  return day;
}

std::shared_ptr<CLMessage> ZOVChatMessageManager::childFromJson(const json& o) {
  auto m = std::make_shared<CLMessage>();
  readInstruction(*m, o);
  m->setIsBind(int32(o, "isBind"));
  m->setCustomerId(int32(o, "customerId"));
  m->setCustomerName(str(o, "customerName"));
  // The content is built with the key "smallImg" followed by the mid, e.g. "smallImg1001".
  m->buildMessageContent("smallImg" + m->mid());
  return m;
}

// A list element carries only the instruction fields, without the customer fields a day's child
// has.
std::shared_ptr<Alllocus_log> ZOVChatMessageManager::listItemFromJson(const json& o) {
  auto m = std::make_shared<Alllocus_log>();
  readInstruction(*m, o);
  return m;
}

// ---------------------------------------------------------------------------------------
// New records

std::shared_ptr<CLMessage> ZOVChatMessageManager::gimmeANewMsg() {
  auto m = std::make_shared<CLMessage>();
  // Every location field goes through legalString. Missing coordinates therefore go through
  // doubleValue as whatever legalString returns.
  const json location = ESettingManager::manager()->lastestLocation();
  const auto textOf = [&](const char* key) { return Utility::legalString(Utility::valueForKey(location, key)); };
  m->setLatitude(static_cast<float>(text::doubleValue(textOf("latitudeValue"))));
  m->setLongitude(static_cast<float>(text::doubleValue(textOf("longitudeValue"))));
  m->setCountry(textOf("country"));
  m->setProvince(textOf("province"));
  m->setCity(textOf("city"));
  m->setDistrict(textOf("district"));
  m->setAddress(textOf("addressValue"));
  m->setFromUser(fromUser_);
  m->setStatus(3);
  m->setUserId(text::intValue(ESettingManager::manager()->UserInforid()));
  m->setStartTime(static_cast<std::int64_t>(Utility::curTimeinterval()));
  m->setEndTime(static_cast<std::int64_t>(Utility::curTimeinterval()));
  m->setAddTimeClient(static_cast<std::int64_t>(Utility::curTimeinterval()));
  // The id is derived from the start time, so two records made in the same second still get
  // different mids.
  m->setMid(text::formatInt(nextMid(m->startTime())));
  return m;
}

// ---------------------------------------------------------------------------------------
// Sending

std::string ZOVChatMessageManager::typeForKind(std::int32_t kind) {
  // Any kind not listed, kText included, goes out as "text".
  switch (kind) {
    case kVoice: return "voice";
    case kImage: return "image";
    case kSignin: return "signin";
    case kVideo: return "video";
    default: return "text";
  }
}

// Text and sign-in records both post to the plain add path.
std::string ZOVChatMessageManager::pathForType(const std::string& type) {
  if (type == "image") return kImagePath;
  if (type == "voice") return kVoicePath;
  if (type == "video") return kVideoPath;
  return kAddPath;
}

// This overwrites any type the record already had.
void ZOVChatMessageManager::submitMsg(const std::shared_ptr<CLMessage>& message, std::int32_t type) {
  message->setType(typeForKind(type));
  submitMsg(message);
}

void ZOVChatMessageManager::submitTextMessage(const std::shared_ptr<CLMessage>& m) { submitMsg(m, kText); }
void ZOVChatMessageManager::submitLocationMessage(const std::shared_ptr<CLMessage>& m) { submitMsg(m, kSignin); }

void ZOVChatMessageManager::submitPictureMsg(const std::shared_ptr<CLMessage>& m) {
  m->setStatus(3);
  submitMsg(m, kImage);
}

void ZOVChatMessageManager::submitAudioMsg(const std::shared_ptr<CLMessage>& m) {
  m->setStatus(3);
  submitMsg(m, kVoice);
}

void ZOVChatMessageManager::submitMediaMsg(const std::shared_ptr<CLMessage>& m) {
  m->setStatus(3);
  submitMsg(m, kVideo);
}

// For each media type this gives the local file found by the mid, the name the upload carries and
// the failure text. Text and sign-in records have no media and are sent without a file part.
std::optional<ZOVChatMessageManager::Media> ZOVChatMessageManager::mediaFor(const CLMessage& m) {
  const auto files = LocalFileManager::manager();
  if (m.type() == "image") return Media{files->pictureFile(m.mid()), "image.jpg", "图片文件读取失败，未能发送"};
  if (m.type() == "voice") return Media{files->voiceFile(m.mid()), "temp.amr", "录音文件读取失败，未能发送"};
  if (m.type() == "video") return Media{files->clipFile(m.mid()), "av.mp4", "视频文件读取失败，未能发送"};
  return std::nullopt;
}

json ZOVChatMessageManager::sendParameters(const CLMessage& m) {
  json p = json::object();
  // New records have no instruction id yet, so "id" is left out for them. "outline" repeats the
  // memo.
  if (m.instructionId() > 0) p["id"] = text::formatInt(m.instructionId());
  p["userId"] = text::formatInt(m.userId());
  p["fromUser"] = text::formatInt(m.fromUser());
  p["operator"] = text::formatInt(m.operatorer());
  p["name"] = m.name();
  p["type"] = m.type();
  p["level"] = m.level();
  p["description"] = m.description();
  p["status"] = text::formatInt(m.status());
  p["target"] = text::formatInt(m.target());
  p["memoStr"] = m.memoStr();
  p["longitude"] = text::formatDouble(static_cast<double>(m.longitude()));
  p["latitude"] = text::formatDouble(static_cast<double>(m.latitude()));
  p["country"] = m.country();
  p["province"] = m.province();
  p["textString"] = m.textString();
  p["city"] = m.city();
  p["district"] = m.district();
  p["address"] = m.address();
  p["startTime"] = text::formatInt(m.startTime());
  p["endTime"] = text::formatInt(m.endTime());
  p["addTimeClient"] = text::formatInt(m.addTimeClient());
  p["classification"] = m.classification();
  p["memo"] = m.memo();
  p["outline"] = m.memo();
  return p;
}

void ZOVChatMessageManager::submitMsg(const std::shared_ptr<CLMessage>& message) {
  // A null record is ignored. So is a record whose mid is already in flight, which prevents a
  // second send while the first is unanswered.
  if (!message || msgingDic_.count(message->mid())) return;

  CallOptions options;
  options.timeOut = kTimeOut;
  // The mid travels with the request as its tag; both answer handlers use it to find the in-flight
  // entry.
  options.minionID = message->mid();
  options.onFail = bind([this](const RequestPtr& r) { requestsenderMsgWentWrong(r); });
  if (auto media = mediaFor(*message)) {
    // A picture, voice or video without its file is not worth sending: the server would
    // get an empty upload and the record would count as sent.
    if (!readableFile(media->path)) {
      // The failure is posted to the main loop rather than reported inside this call, and no entry
      // is made.
      failLocally(media->failure);
      return;
    }
    platform::net::FilePart part;
    part.key = "data1";
    part.fileName = media->fileName;
    part.path = media->path;
    options.files.push_back(std::move(part));
  }

  auto request = sendCall(pathForType(message->type()), sendParameters(*message),
                          bind([this](const RequestPtr& r) { submitMsgCallBack(r); }), std::move(options));
  if (!request) return;  // the parameters could not be written: nothing went out
  // The record enters msgingDic_ only once a request exists, so an entry always has an answer to
  // wait for.
  msgingDic_[message->mid()] = message;

  // A record without an instruction id takes its mid as a number, e.g. mid "1001" gives 1001.
  if (message->instructionId() < 1) message->setInstructionId(text::intValue(message->mid()));
  if (message->addTime() < 1) message->setAddTime(static_cast<std::int64_t>(Utility::curTimeinterval()));
  message->setStatus(3);
}

void ZOVChatMessageManager::submitMsgCallBack(const RequestPtr& request) {
  // The tag is read before handleReply runs, because the reply lambda needs it.
  const std::string tag = request->minionID();
  // On "errorcode" 1 the re-login sends the request again with the same tag: the record
  // stays in flight until that answer.
  handleReply(
      request,
      [&](const std::optional<json>& reply) {
        // Erasing first tells whether this is the first answer for the record. Failures are
        // reported only while it was in flight; success is reported either way.
        const bool inFlight = msgingDic_.erase(tag) > 0;
        if (!reply || !reply->is_object()) {
          // An error page or any other body that is no reply of ours: the record was not taken.
          if (inFlight)
            if (auto d = delegate()) d->requestFailed(kDefaultFailure);
          return;
        }
        if (errorCodeOf(*reply) == 0) {
          const json& ret = ReplyValue::at(*reply, "ret");
          // The type is read only when "ret" is an object; otherwise the delegate gets no type.
          const auto type = ret.is_object() ? getString(ret, "type") : std::nullopt;
          if (auto d = chatDelegate()) d->finishSendMessage(getString(*reply, "msg"), type, true);
          return;
        }
        if (inFlight)
          if (auto d = delegate()) d->requestFailed(messageOf(*reply, kDefaultFailure));
      },
      [&] { msgingDic_.erase(tag); });
}

void ZOVChatMessageManager::requestsenderMsgWentWrong(const RequestPtr& request) {
  // The record is taken out of flight before anything is reported, so a later answer for the same
  // tag reports no failure.
  const auto entry = msgingDic_.find(request->minionID());
  const std::shared_ptr<CLMessage> message = entry != msgingDic_.end() ? entry->second : nullptr;
  if (entry != msgingDic_.end()) msgingDic_.erase(entry);
  // For an unreadable file, the failure text comes from the record's media when the record is
  // still known; otherwise the default text is used.
  if (request->failure() == platform::net::Failure::FileUnreadable) {
    // The file went away between the check and the start: nothing was sent.
    smashRequest(request);
    const auto media = message ? mediaFor(*message) : std::nullopt;
    if (auto d = delegate()) d->requestFailed(media ? media->failure : std::string(kDefaultFailure));
    return;
  }
  if (auto d = delegate()) d->requestFailed(kTransportFailure, 7);
}

void ZOVChatMessageManager::failLocally(const std::string& failure) {
  // Reported on the next turn of the main loop, like every answer of a send.
  platform::MainLoop::main().post(weak_from_this(), [this, failure] {
    if (auto d = delegate()) d->requestFailed(failure);
  });
}

std::shared_ptr<ChatMessageManagerDelegate> ZOVChatMessageManager::chatDelegate() const {
  // Returns null when there is no delegate or the delegate is not a ChatMessageManagerDelegate.
  return std::dynamic_pointer_cast<ChatMessageManagerDelegate>(delegate());
}

std::string ZOVChatMessageManager::getImagePathForImageName(const std::string& name) {
  // Both path lookups are left entirely to LocalFileManager.
  return LocalFileManager::manager()->pathForImageFile(name);
}

std::string ZOVChatMessageManager::getAudioPathForName(const std::string& name) {
  return LocalFileManager::manager()->voicePlaybackFile(name);
}
