// The instruction client against the stand-in server: check-ins and the media sends with
// their file parts, the in-flight table, the failures, and the two list readers.
#include <gtest/gtest.h>

#include <fstream>

#include "Core/ESettingManager.h"
#include "Core/LocalFileManager.h"
#include "Home/ZOVChatMessageManager.h"
#include "platform/foundation/text.h"
#include "platform/net/form_request.h"
#include "server/instructions.h"
#include "server/signing.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using standin::Fault;
namespace text = platform::text;

namespace {

constexpr const char* kAdd = "API/spot/instruction/add.do";
constexpr const char* kImage = "API/spot/instruction/image/add.do";
constexpr const char* kVoice = "API/spot/instruction/voice/add.do";
constexpr const char* kVideo = "API/spot/instruction/video/add.do";
constexpr const char* kList = "API/spot/instruction/list.do";
constexpr const char* kGroups = "API/spot/instruction/group/list.do";
using fstest::kLogin;
const std::string kLongFailure = "requestFailed:网络好像有点问题,有网络的情况下会自动上传:7";

class ChatRecorder : public platform::Object, public ChatMessageManagerDelegate {
 public:
  std::vector<std::string> events;
  std::vector<std::shared_ptr<CLMessage>> messages;

  void requestFailed(const std::string& t) override { events.push_back("requestFailed:" + t); }
  void requestFailed(const std::string& t, std::int32_t code) override {
    events.push_back("requestFailed:" + t + ":" + std::to_string(code));
  }
  void finishRegisterAction(const std::optional<std::string>& t) override {
    events.push_back("finishRegisterAction" + (t ? ":" + *t : std::string()));
  }
  void finishGetMessage(const std::vector<std::shared_ptr<CLMessage>>& list) override {
    messages = list;
    events.push_back("finishGetMessage:" + std::to_string(list.size()));
  }
  void finishSendMessage(const std::optional<std::string>& msg, const std::optional<std::string>& type,
                         bool isShow) override {
    events.push_back("finishSendMessage:" + msg.value_or("(nil)") + ":" + type.value_or("(nil)") + ":" +
                     (isShow ? "YES" : "NO"));
  }
};

struct Client {
  std::shared_ptr<ChatRecorder> delegate = std::make_shared<ChatRecorder>();
  std::shared_ptr<ZOVChatMessageManager> manager = std::make_shared<ZOVChatMessageManager>();
  Client() { manager->setDelegate(delegate); }
};

using fstest::body;

const json kLocation = {{"latitudeValue", "30.274100"}, {"longitudeValue", "120.155100"},
                        {"addressValue", "浙江省杭州市西湖区文三路 90 号"}, {"country", "浙江省"},
                        {"province", "浙江省"}, {"city", "杭州市"}, {"district", "西湖区"}};

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

using fstest::idle;

}  // namespace

// The harness clock starts at kDefaultStart, so the new check-in's startTime, instructionId,
// addTime and mid (the same number written as text) are all expected to equal that start value.
TEST(ChatMessageManager, CheckInSendsTheLastPositionSignedAndReportsSuccess) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  ESettingManager::manager()->updateLocation(kLocation);
  Client c;

  auto m = c.manager->newLocationMessage();
  const std::int64_t now = static_cast<std::int64_t>(fstest::kDefaultStart);
  EXPECT_EQ(m->type(), "");
  EXPECT_EQ(m->status(), 3);
  EXPECT_EQ(m->userId(), who.userId);
  EXPECT_EQ(m->startTime(), now);
  EXPECT_EQ(m->mid(), text::formatInt(now));
  EXPECT_EQ(m->height(), 56);
  c.manager->submitLocationMessage(m);
  // While the request is outstanding, the record is held in msgingDic under its mid. The manager
  // uses that key to recognise a second submit of the same record.
  EXPECT_EQ(c.manager->msgingDic().count(m->mid()), 1u);
  // Changed as soon as the send has started.
  EXPECT_EQ(m->instructionId(), now);
  EXPECT_EQ(m->addTime(), now);

  // runUntil keeps driving the harness until a delegate event arrives. ASSERT stops the test if
  // none ever comes, rather than comparing an empty list.
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"finishSendMessage:操作成功:signin:YES"});
  // A successful answer removes the record from both msgingDic and minionsArray.
  EXPECT_TRUE(c.manager->msgingDic().empty());
  EXPECT_TRUE(c.manager->minionsArray().empty());

  auto sent = s->requests(kAdd);
  ASSERT_EQ(sent.size(), 1u);
  // A check-in sends form fields only. It has no file part.
  EXPECT_TRUE(sent[0].files.empty());
  // The token field must equal the server's signature over the raw data field, computed with the
  // session code the sign-in returned.
  EXPECT_EQ(sent[0].field("token"), standin::signatureFor(*sent[0].field("data"), who.sessionCode));
  const json d = sent[0].data();
  // A first send carries neither an id key nor a companyId key. The expected object below would
  // fail if either were present, even with an empty value.
  EXPECT_FALSE(d.contains("id"));
  EXPECT_FALSE(d.contains("companyId"));
  // Latitude and longitude reach the request after passing through float. The expected strings are
  // therefore built with the same float cast, whatever digits formatDouble then prints for them.
  const std::string lat = text::formatDouble(static_cast<double>(static_cast<float>(30.2741)));
  const std::string lng = text::formatDouble(static_cast<double>(static_cast<float>(120.1551)));
  // Every value goes out as a string, status and userId included. startTime, endTime and
  // addTimeClient all carry the same clock value.
  const json expected = {
      {"userId", std::to_string(who.userId)}, {"fromUser", "0"}, {"operator", "0"}, {"name", ""},
      {"type", "signin"}, {"level", ""}, {"description", ""}, {"status", "3"}, {"target", "0"}, {"memoStr", ""},
      {"longitude", lng}, {"latitude", lat}, {"country", "浙江省"}, {"province", "浙江省"}, {"textString", ""},
      {"city", "杭州市"}, {"district", "西湖区"}, {"address", "浙江省杭州市西湖区文三路 90 号"},
      {"startTime", text::formatInt(now)}, {"endTime", text::formatInt(now)}, {"addTimeClient", text::formatInt(now)},
      {"classification", ""}, {"memo", ""}, {"outline", ""}};
  EXPECT_EQ(d, expected);

  // The server keeps it as this person's check-in.
  auto rows = s->db().query("SELECT * FROM instructions WHERE user_id = ?", {who.userId});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["type"], "signin");
  EXPECT_EQ(rows[0]["address"], "浙江省杭州市西湖区文三路 90 号");

  // Sent again, the record now carries its id.
  c.manager->submitMsg(m);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2; }));
  EXPECT_EQ(s->requests(kAdd).at(1).data()["id"], text::formatInt(now));
}

// Covers both halves of the rule: one record cannot be in flight twice, while two records created
// in the same second are both sent.
TEST(ChatMessageManager, OneRecordIsNeverInFlightTwiceButTwoRecordsOfOneSecondBothGo) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  Client c;
  s->addFault(Fault::stall(kAdd, 2));  // both sends hang until released
  auto first = c.manager->newTextMessage();
  first->setTextString("第一条");
  c.manager->submitTextMessage(first);
  c.manager->submitTextMessage(first);  // while the first send hangs: skipped
  auto second = c.manager->newTextMessage();  // the same second
  second->setTextString("第二条");
  // Two records made in the same clock second still receive different mids. Each therefore gets
  // its own msgingDic entry, and neither blocks the other.
  EXPECT_NE(second->mid(), first->mid());
  EXPECT_EQ(second->startTime(), first->startTime());
  c.manager->submitTextMessage(second);
  // Both requests must reach the server while stalled. A third would mean the repeated submit of
  // the first record was not skipped.
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kAdd) == 2; }));
  EXPECT_EQ(c.manager->msgingDic().size(), 2u);
  s->releaseStalls();
  // idle() is also required, so that no late work from the released stalls is still pending when
  // the events are compared.
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2 && idle(); }));
  EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"finishSendMessage:操作成功:text:YES",
                                                          "finishSendMessage:操作成功:text:YES"}));
  EXPECT_EQ(s->requestCount(kAdd), 2u);
  std::vector<std::string> texts;
  // The two replies may arrive in either order, so the sent texts are sorted before being
  // compared.
  for (const auto& r : s->requests(kAdd)) texts.push_back(r.data()["textString"]);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"第一条", "第二条"}));
}

TEST(ChatMessageManager, MediaSendsCarryTheirFileAsData1) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  Client c;
  auto files = LocalFileManager::manager();
  // Each case pairs a submit method with the place it expects the file for a given mid, the route
  // it posts to, the file name sent in the part, and the exact bytes.
  struct Case {
    std::string type;
    std::function<void(ZOVChatMessageManager&, const std::shared_ptr<CLMessage>&)> submit;
    std::function<std::string(const std::string& mid)> path;
    const char* route;
    const char* fileName;
    std::string bytes;
  };
  // Video is read from pathForImageFile, the same place as images. Only voice adds an extension to
  // the mid. The file name in each part is the constant given here, not the stored name. The byte
  // strings are built with explicit lengths so that embedded NUL bytes are kept.
  const std::vector<Case> cases = {
      {"image", [](auto& mgr, auto& m) { mgr.submitPictureMsg(m); },
       [&](const std::string& mid) { return files->pathForImageFile(mid); }, kImage, "image.jpg",
       std::string("\xFF\xD8\xFF\xE0jpeg\0bytes", 14)},
      {"voice", [](auto& mgr, auto& m) { mgr.submitAudioMsg(m); },
       [&](const std::string& mid) { return files->pathForAudioFile(mid + ".amr"); }, kVoice, "temp.amr",
       "#!AMR\n\x3c\x48\xf5\x1f"},
      {"video", [](auto& mgr, auto& m) { mgr.submitMediaMsg(m); },
       [&](const std::string& mid) { return files->pathForImageFile(mid); }, kVideo, "av.mp4",
       std::string("\0\0\0\x18" "ftypmp42", 12)},
  };
  // All three cases share one Client, so the events are cleared at the start of each turn.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.type);
    c.delegate->events.clear();
    // The status is set to 0 here, yet the sent data is expected to carry "3", so the submit
    // itself must set the status.
    auto m = c.manager->newMediaMessage();
    m->setStatus(0);
    writeFile(k.path(m->mid()), k.bytes);
    k.submit(*c.manager, m);
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
    EXPECT_EQ(c.delegate->events, std::vector<std::string>{"finishSendMessage:操作成功:" + k.type + ":YES"});
    auto sent = s->requests(k.route);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data()["type"], k.type);
    EXPECT_EQ(sent[0].data()["status"], "3");
    ASSERT_EQ(sent[0].files.size(), 1u);
    // Exactly one file part is sent, keyed data1 and typed application/octet-stream, carrying the
    // same bytes that were written to disk.
    EXPECT_EQ(sent[0].files[0].key, "data1");
    EXPECT_EQ(sent[0].files[0].fileName, k.fileName);
    EXPECT_EQ(sent[0].files[0].contentType, "application/octet-stream");
    EXPECT_EQ(sent[0].files[0].content, k.bytes);
    // The data field must be the first form field, ahead of the token and any other field.
    EXPECT_EQ(sent[0].field("data"), sent[0].fields.at(0).second);
  }
  // The server keeps the files and hands out their addresses in the person's history.
  c.delegate->events.clear();
  // All three media records fall on one day, so the history comes back as a single group with
  // three children.
  c.manager->getChatHistoryForUser(1);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  ASSERT_EQ(c.delegate->events, std::vector<std::string>{"finishGetMessage:1"});
  auto group = std::dynamic_pointer_cast<Alllocus_log>(c.delegate->messages.at(0));
  ASSERT_TRUE(group);
  const auto& day = group->childList();
  ASSERT_EQ(day.size(), 3u);
  // The voice, sent second of three, sits in the middle of the list whichever way the day is
  // ordered.
  const auto& voice = day.at(1);
  EXPECT_EQ(voice->type(), "voice");
  ASSERT_TRUE(text::startsWith(voice->voiceIndex(), s.baseURL()));
  // The media address carries a key= parameter, and the server maps that value back to the stored
  // bytes. The bytes the server returns must match what the voice case wrote.
  const std::string key = voice->voiceIndex().substr(voice->voiceIndex().find("key=") + 4);
  EXPECT_EQ(standin::instructions::mediaBytes(s.server(), key), cases[1].bytes);
}

TEST(ChatMessageManager, MediaWithoutItsFileFailsHereAndSendsNothing) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  Client c;
  auto picture = c.manager->newPictureMessage();
  auto voice = c.manager->newAudioMessage();
  auto video = c.manager->newMediaMessage();
  // The video file exists but is empty. That counts as a read failure, just like the picture and
  // voice files that were never written.
  writeFile(LocalFileManager::manager()->pathForImageFile(video->mid()), "");  // empty
  c.manager->submitPictureMsg(picture);
  c.manager->submitAudioMsg(voice);
  c.manager->submitMediaMsg(video);
  // A failed read never enters either table, so nothing is left to time out or to resend.
  EXPECT_TRUE(c.manager->msgingDic().empty());
  EXPECT_TRUE(c.manager->minionsArray().empty());
  // The failures are delivered only after a pump, one per submit, in call order.
  h.pump();
  EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"requestFailed:图片文件读取失败，未能发送",
                                                          "requestFailed:录音文件读取失败，未能发送",
                                                          "requestFailed:视频文件读取失败，未能发送"}));
  // Every request the server saw was a login, so none of the three sends went out.
  EXPECT_EQ(s->requestCount(), s->requestCount(kLogin));
  // instructionId stays 0 because the send never started.
  EXPECT_EQ(picture->instructionId(), 0);
}

TEST(ChatMessageManager, SendFailuresReachTheScreen) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  struct Row {
    const char* name;
    Fault fault;
    std::vector<std::string> expected;
    bool staysListed;
  };
  // staysListed is true only for the dropped connection. Every answer the server gives, refusals
  // included, removes the record from minionsArray. An accepted reply whose ret is not an object
  // reports success with neither msg nor type read. A numeric type is passed on as text, and an
  // errorcode of "0" given as a string still counts as success.
  const std::vector<Row> rows = {
      {"refused with a text", Fault::refuse(5, "今天已签到", kAdd), {"requestFailed:今天已签到"}, false},
      {"refused without a text", Fault::refuse(5, "", kAdd), {"requestFailed:操作失败，请稍后再试"}, false},
      {"error page", Fault::serverErrorPage(kAdd), {"requestFailed:操作失败，请稍后再试"}, false},
      {"not JSON", Fault::notJson(kAdd), {"requestFailed:操作失败，请稍后再试"}, false},
      {"JSON but no object", Fault::answer(body("[1,2]"), kAdd), {"requestFailed:操作失败，请稍后再试"}, false},
      {"dropped", Fault::drop(kAdd), {kLongFailure}, true},
      {"accepted, ret no object", Fault::answer(body(R"({"errorcode":0,"ret":[]})"), kAdd),
       {"finishSendMessage:(nil):(nil):YES"}, false},
      {"accepted, type a number", Fault::answer(body(R"({"errorcode":"0","msg":"ok","ret":{"type":3}})"), kAdd),
       {"finishSendMessage:ok:3:YES"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh Client for each row keeps events and tables from leaking between rows. The faults
    // are cleared at the end of each turn.
    Client c;
    s->addFault(row.fault);
    auto m = c.manager->newLocationMessage();
    c.manager->submitLocationMessage(m);
    // Waiting for idle() as well ensures the reply has been fully handled before minionsArray is
    // checked.
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
    EXPECT_EQ(c.delegate->events, row.expected);
    EXPECT_TRUE(c.manager->msgingDic().empty());
    EXPECT_EQ(c.manager->minionsArray().size(), row.staysListed ? 1u : 0u);
    s->clearFaults();
  }
}

TEST(ChatMessageManager, TimeOutFreesTheRecordForAnImmediateNewSend) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  Client c;
  // With no count given, the stall holds the add request until releaseStalls is called.
  s->addFault(Fault::stall(kAdd));
  auto m = c.manager->newLocationMessage();
  c.manager->submitLocationMessage(m);
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kAdd) == 1; }));
  // The pending request carries a 12-second timeout, so advancing the clock by exactly that much
  // must fire it.
  EXPECT_EQ(c.manager->minionsArray().at(0)->timeOutSeconds(), 12.0);
  h.advance(12);
  // A timeout is reported with the same text and code as a dropped connection.
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{kLongFailure});
  // The timeout also clears msgingDic, so the resubmit below is not skipped as a duplicate.
  EXPECT_TRUE(c.manager->msgingDic().empty());
  s->releaseStalls();
  // The same record is sent again straight away. Two add requests in total confirm that it went
  // out once more.
  c.manager->submitLocationMessage(m);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2; }));
  EXPECT_EQ(c.delegate->events.back(), "finishSendMessage:操作成功:signin:YES");
  EXPECT_EQ(s->requestCount(kAdd), 2u);
}

// An expired session produces one refused add, a re-login reported as finishRegisterAction, and
// one resend of the unchanged data.
TEST(ChatMessageManager, ExpiredSessionSignsInAgainAndSendsTheRecordOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  s->expireSessions();
  Client c;
  auto m = c.manager->newLocationMessage();
  c.manager->submitLocationMessage(m);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2; }));
  EXPECT_EQ(c.delegate->events,
            (std::vector<std::string>{"finishRegisterAction", "finishSendMessage:操作成功:signin:YES"}));
  auto sent = s->requests(kAdd);
  ASSERT_EQ(sent.size(), 2u);
  // The resend reuses the data text exactly but signs it with the new session code, so the token
  // differs.
  EXPECT_EQ(sent[1].field("data"), sent[0].field("data"));
  EXPECT_NE(sent[1].field("token"), sent[0].field("token"));
  // There are two logins: the fixture's signIn and the re-login triggered by the expired session.
  EXPECT_EQ(s->requestCount(kLogin), 2u);
  EXPECT_TRUE(c.manager->msgingDic().empty());
  // Only one row is stored, so the refused first attempt left nothing on the server.
  EXPECT_EQ(s->db().query("SELECT id FROM instructions").size(), 1u);

  // The same for a list.
  s->expireSessions();
  c.delegate->events.clear();
  c.manager->getChatHistoryForUser(1);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2; }));
  EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"finishRegisterAction", "finishGetMessage:1"}));
}

TEST(ChatMessageManager, DayGroupsAreBoundFieldByField) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  Client c;
  // The reply mixes strings, numbers, floats and nulls for the same kinds of field, and includes
  // entries that are not objects. The asserts below pin down how each one is read.
  const json reply = {
      {"errorcode", 0},
      {"ret",
       json::array({
           {{"date", 1773072000}, {"startTime", 1773100000.9}, {"endTime", "1773109999"}, {"id", "12"},
            {"address", nullptr}, {"name", "张伟"}, {"type", "day"}, {"status", "3"}, {"userId", 7},
            {"city", "杭州市"}, {"province", "浙江省"}, {"operator", "4"}, {"fromUser", nullptr},
            {"instructions",
             json::array({
                 {{"id", 345}, {"type", "image"}, {"imageIndex", "http://files.example/a.jpg"},
                  {"latitude", "30.5"}, {"longitude", 120.25}, {"addTime", "1773105000"}, {"isBind", "1"},
                  {"customerId", 88}, {"customerName", "杭州远航贸易"}, {"startTime", 1773104000.7}},
                 {{"id", "346"}, {"type", "voice"}, {"voiceIndex", "http://files.example/b.amr"}, {"status", nullptr},
                  {"textString", nullptr}},
                 {{"id", 347.0}, {"type", "text"}, {"textString", "@李四 收到 (微笑)"}},
                 {{"id", 348}, {"type", "signin"}, {"description", "签到"}},
                 "not an object",
                 {{"type", "video"}, {"videoIndex", 5}},
             })}},
           {{"date", 1772985600}, {"endTime", 1773000000}, {"instructions", "none"}},
           42,
       })}};
  s->addFault(Fault::answer(body(reply.dump()), kGroups));
  // The arguments are userId, page, days and date. A userId of 0 makes the request ask for the
  // signed-in account, as the expected data shows.
  c.manager->getChatHistoryForUser(0, 2, 5, 1773072000);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  // Only two groups are read, because the bare number 42 in the list is skipped.
  ASSERT_EQ(c.delegate->events, std::vector<std::string>{"finishGetMessage:2"});
  const json sent = s->requests(kGroups).at(0).data();
  EXPECT_EQ(sent, (json{{"userId", Manager::accountUserId()}, {"pageNow", "2"}, {"days", "5"}, {"date", "1773072000"}}));

  auto day = std::dynamic_pointer_cast<Alllocus_log>(c.delegate->messages.at(0));
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->startTime(), 1773109999);  // the end of the day replaces its start
  EXPECT_EQ(day->endTime(), 1773109999);
  // addTime comes from the group's "date" field, and the id comes from the text "12".
  EXPECT_EQ(day->addTime(), 1773072000);
  EXPECT_EQ(day->instructionId(), 12);
  // Null values read as empty text or 0, not as failures.
  EXPECT_EQ(day->address(), "");
  EXPECT_EQ(day->name(), "张伟");
  EXPECT_EQ(day->type(), "day");  // the cache and the trace screens read the group's kind
  EXPECT_EQ(day->status(), 3);
  EXPECT_EQ(day->userId(), 7);
  EXPECT_EQ(day->operatorer(), 4);
  EXPECT_EQ(day->fromUser(), 0);
  EXPECT_EQ(day->city(), "杭州市");
  EXPECT_TRUE(day->messageContent().empty());
  // The string entry is dropped from the five remaining children. The video entry without an id is
  // kept.
  ASSERT_EQ(day->childList().size(), 5u);

  const auto& picture = day->childList()[0];
  EXPECT_EQ(picture->mid(), "345");
  EXPECT_EQ(picture->instructionId(), 345);
  // The float start time is truncated to whole seconds.
  EXPECT_EQ(picture->startTime(), 1773104000);
  EXPECT_EQ(picture->addTime(), 1773105000);
  // Latitude is read from the text "30.5" and longitude from a number. Both are stored as float.
  EXPECT_FLOAT_EQ(picture->latitude(), 30.5f);
  EXPECT_FLOAT_EQ(picture->longitude(), 120.25f);
  EXPECT_EQ(picture->isBind(), 1);
  EXPECT_EQ(picture->customerId(), 88);
  EXPECT_EQ(picture->customerName(), "杭州远航贸易");
  // Entries read from the server get senderStat 1.
  EXPECT_EQ(picture->senderStat(), 1);
  // Heights are asserted per kind: image 156, voice 71, signin 66, video 105 and plain 56. A text
  // entry is taller than 56, so its height depends on its content.
  EXPECT_EQ(picture->height(), 156);
  // The picture part's poid is "smallImg" followed by the entry's id.
  EXPECT_EQ(std::dynamic_pointer_cast<PictureMessage>(picture->messageContent().at(0))->poid(), "smallImg345");

  const auto& voice = day->childList()[1];
  EXPECT_EQ(voice->mid(), "346");
  EXPECT_EQ(voice->status(), 0);
  EXPECT_EQ(voice->textString(), "");
  EXPECT_EQ(voice->height(), 71);
  // The audio part's aid is the entry's id.
  EXPECT_EQ(std::dynamic_pointer_cast<AudioMessage>(voice->messageContent().at(0))->aid(), "346");

  EXPECT_EQ(day->childList()[2]->mid(), "347");
  EXPECT_GT(day->childList()[2]->height(), 56);
  EXPECT_EQ(day->childList()[3]->height(), 66);
  const auto& video = day->childList()[4];
  EXPECT_EQ(video->mid(), "");
  // A numeric videoIndex becomes its text, "5".
  EXPECT_EQ(video->videoIndex(), "5");
  EXPECT_EQ(video->height(), 105);

  // In this group "instructions" is not an array, so there are no children. A missing type reads
  // as empty, and the missing startTime is taken from endTime.
  auto second = std::dynamic_pointer_cast<Alllocus_log>(c.delegate->messages.at(1));
  EXPECT_TRUE(second->childList().empty());
  EXPECT_EQ(second->type(), "");
  EXPECT_EQ(second->startTime(), 1773000000);
}

TEST(ChatMessageManager, ListRepliesOfNoListOrNoJson) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  struct Row {
    const char* name;
    Fault fault;
    std::string expected;
  };
  // A reply with no list at all, or a null one, still reports success with zero items. A dropped
  // list request reports code 3, where a dropped send reports 7.
  const std::vector<Row> rows = {
      {"ret null", Fault::answer(body(R"({"errorcode":0,"ret":null})"), kList), "finishGetMessage:0"},
      {"no ret", Fault::answer(body(R"({"msg":"x"})"), kList), "finishGetMessage:0"},
      {"refused", Fault::refuse(4, "没有权限", kList), "requestFailed:没有权限"},
      {"error page", Fault::serverErrorPage(kList), "requestFailed:操作失败，请稍后再试"},
      {"dropped", Fault::drop(kList), "requestFailed:网络好像有点问题:3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Client c;
    s->addFault(row.fault);
    c.manager->getInstructionList("", 20);
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
    EXPECT_EQ(c.delegate->events, std::vector<std::string>{row.expected});
    s->clearFaults();
  }
}

TEST(ChatMessageManager, FlatListReadsEveryInstructionWithoutParts) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  Client c;
  const json reply = {{"errorcode", 0},
                      {"ret", json::array({{{"id", "77"}, {"type", "text"}, {"textString", "回访客户"},
                                            {"status", 0}, {"startTime", "1773100000"}, {"district", "西湖区"},
                                            {"fromUser", "3"}, {"latitude", nullptr}},
                                           nullptr})}};
  s->addFault(Fault::answer(body(reply.dump()), kList));
  c.manager->getInstructionList("ignored", 20);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  ASSERT_EQ(c.delegate->events, std::vector<std::string>{"finishGetMessage:1"});
  // Neither the first argument nor the 20 appears in the request. Only userId and an empty status
  // are sent.
  EXPECT_EQ(s->requests(kList).at(0).data(), (json{{"userId", Manager::accountUserId()}, {"status", ""}}));
  auto item = std::dynamic_pointer_cast<Alllocus_log>(c.delegate->messages.at(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->mid(), "77");
  EXPECT_EQ(item->instructionId(), 77);
  EXPECT_EQ(item->type(), "text");
  EXPECT_EQ(item->textString(), "回访客户");
  EXPECT_EQ(item->status(), 0);
  EXPECT_EQ(item->startTime(), 1773100000);
  EXPECT_EQ(item->district(), "西湖区");
  EXPECT_EQ(item->fromUser(), 3);
  // A null latitude reads as 0.
  EXPECT_EQ(item->latitude(), 0);
  EXPECT_EQ(item->senderStat(), 1);
  EXPECT_EQ(item->height(), 56);
  // Flat-list entries get no content parts and no children, whatever their type.
  EXPECT_TRUE(item->messageContent().empty());
  EXPECT_TRUE(item->childList().empty());
}

TEST(ChatMessageManager, TraceOfTheServerGroupsByDayAndGuardsOtherPeoplesDays) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  Client c;
  const std::int64_t day = 1773072000;  // 2026-03-10 00:00 in Shanghai
  // Two instructions fall inside the day and one falls an hour before it, so the history is
  // expected to hold two day groups.
  standin::instructions::addInstruction(s->db(), {who.userId, "signin", "", "签到", 3, 30.2, 120.1, "文三路", "杭州市",
                                                  day + 9 * 3600});
  standin::instructions::addInstruction(s->db(), {who.userId, "text", "你好", "", 3, 30.2, 120.1, "教工路", "杭州市",
                                                  day + 15 * 3600});
  standin::instructions::addInstruction(s->db(), {who.userId, "text", "昨天", "", 3, 30.2, 120.1, "", "杭州市",
                                                  day - 3600});
  c.manager->getChatHistoryForUser(1);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  ASSERT_EQ(c.delegate->events, std::vector<std::string>{"finishGetMessage:2"});
  auto today = std::dynamic_pointer_cast<Alllocus_log>(c.delegate->messages.at(0));
  EXPECT_EQ(today->addTime(), day);
  ASSERT_EQ(today->childList().size(), 2u);
  // Within a day the children are listed newest first. The afternoon text comes before the morning
  // check-in.
  EXPECT_EQ(today->childList()[0]->textString(), "你好");
  EXPECT_EQ(today->childList()[1]->type(), "signin");
  EXPECT_EQ(today->childList()[1]->height(), 66);

  // Someone of another company is not to be read.
  auto other = s.addUser("13700000009", "secret1", "|3|", "外人");
  c.delegate->events.clear();
  c.manager->getChatHistoryForUser(static_cast<std::int32_t>(other), 1, 5, 0);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"requestFailed:无权查看"});
}

TEST(ChatMessageManager, DestroyedManagerGetsNoCallback) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  auto delegate = std::make_shared<ChatRecorder>();
  {
    auto manager = std::make_shared<ZOVChatMessageManager>();
    manager->setDelegate(delegate);
    auto picture = manager->newPictureMessage();
    // The picture fails locally, and the check-in goes to the network with its 12-second timeout.
    // Both are still pending when the manager goes out of scope.
    manager->submitPictureMsg(picture);  // fails locally on the next turn
    manager->submitLocationMessage(manager->newLocationMessage());
  }
  h.pump();
  // Advancing 13 seconds passes the 12-second timeout, yet the recorder must still get nothing.
  h.advance(13);
  EXPECT_TRUE(delegate->events.empty());
}
