// The upload client against the stand-in server: both picture uploads and a recorded voice
// note, the pending records, the failures, the re-login and the old picture-list query.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "Core/LocalFileManager.h"
#include "Home/AudioManager.h"
#include "Home/ZOVphotoManager.h"
#include "platform/media/audio_devices.h"
#include "platform/media/wav.h"
#include "platform/net/form_request.h"
#include "server/customers.h"
#include "server/pictures.h"
#include "server/resources.h"
#include "server/signing.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using standin::Fault;

namespace {

// The three upload paths serve two roles: they decide which submit call a case makes, and they are
// the keys for the server's recorded requests.
constexpr const char* kShare = ZOVphotoManager::kShareResourcePath;
constexpr const char* kPicture = ZOVphotoManager::kPicturePath;
constexpr const char* kPhotoVoice = ZOVphotoManager::kVoicePath;
using fstest::kLogin;
// The length is given because the bytes contain NUL characters; without it, the constructor would
// stop at the first one.
const std::string kJpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0picture\xFF\xD9", 19);

// Logs each delegate callback as one string, in order. The two finish callbacks also push their id
// to ids, with "" for none, while events writes a missing id as "(nil)" so it stays distinct from
// an empty one.
class PhotoRecorder : public platform::Object, public PhotoManagerDelegate {
 public:
  std::vector<std::string> events;
  std::vector<std::string> ids;

  void requestFailed(const std::string& t) override { events.push_back("requestFailed:" + t); }
  void requestFailed(const std::string& t, std::int32_t code) override {
    events.push_back("requestFailed:" + t + ":" + std::to_string(code));
  }
  void loginFailed() override { events.push_back("loginFailed"); }
  void finishRegisterAction(const std::optional<std::string>& t) override {
    events.push_back("finishRegisterAction" + (t ? ":" + *t : std::string()));
  }
  void finishGetPhotoList(const std::vector<std::shared_ptr<QalPhoto>>& list) override {
    events.push_back("finishGetPhotoList:" + std::to_string(list.size()));
  }
  void finishAddPhotoMessage(const std::optional<std::string>& id) override {
    ids.push_back(id.value_or(""));
    events.push_back("finishAddPhotoMessage:" + id.value_or("(nil)"));
  }
  void finishVoiceMessage(const std::optional<std::string>& id) override {
    ids.push_back(id.value_or(""));
    events.push_back("finishVoiceMessage:" + id.value_or("(nil)"));
  }
};

// A fresh manager with this recorder as its delegate, so each case starts with empty msgingDic and
// minionsArray.
struct PhotoClient {
  std::shared_ptr<PhotoRecorder> delegate = std::make_shared<PhotoRecorder>();
  std::shared_ptr<ZOVphotoManager> manager = std::make_shared<ZOVphotoManager>();
  PhotoClient() { manager->setDelegate(delegate); }
  // A new record whose picture the screen has written to the cache.
  std::shared_ptr<QalPhoto> pictureWith(const std::string& bytes) {
    // newPictureMessage registers the record. The bytes go to the image cache path named by its
    // mid, which is where the uploads read them from.
    auto photo = manager->newPictureMessage();
    std::ofstream(LocalFileManager::manager()->pathForImageFile(photo->mid), std::ios::binary) << bytes;
    return photo;
  }
};

using fstest::body;
using fstest::idle;

// What the address hands out, fetched as a screen's download would.
std::string download(fstest::Harness& h, const std::string& address) {
  // Posts an empty form and expects 200, the way a returned id is opened.
  auto answer = fstest::postForm(h, address, {});
  EXPECT_EQ(answer.status, 200) << address;
  return answer.body;
}

// The one file part an upload carries: "data", under its name, as the screen wrote it.
void expectFilePart(const standin::RecordedRequest& sent, const std::string& fileName, const std::string& bytes) {
  ASSERT_EQ(sent.files.size(), 1u);
  EXPECT_EQ(sent.files[0].key, "data");
  EXPECT_EQ(sent.files[0].fileName, fileName);
  EXPECT_EQ(sent.files[0].contentType, "application/octet-stream");
  EXPECT_EQ(sent.files[0].content, bytes);
}

// A 5 s recording as the recorder writes it: 8000 Hz mono 16-bit, a spoken-like tone.
std::string recordingWav(double seconds) {
  // samples = seconds × 8000, two bytes each, so 8 s gives 64000 samples and 128000 bytes of PCM.
  const int samples = static_cast<int>(seconds * 8000);
  std::string pcm;
  for (int i = 0; i < samples; ++i) {
    // A 440 Hz tone whose amplitude swings between 0 and 8000 at 3 Hz, well inside the 16-bit
    // range.
    const auto v = static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / 8000) *
                                             (0.5 + 0.5 * std::sin(i * 2 * M_PI * 3 / 8000)));
    // Low byte first, the little-endian order WAV PCM uses.
    pcm.push_back(static_cast<char>(v & 0xff));
    pcm.push_back(static_cast<char>((v >> 8) & 0xff));
  }
  // wavHeader is given the data size in bytes, not the sample count.
  return platform::media::wavHeader(8000, 1, static_cast<std::uint32_t>(pcm.size())) + pcm;
}

}  // namespace

TEST(PhotoManager, BothPictureUploadsSendTheCachedFileAndHandOverItsAddress) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  // The company id is read from the database to build the data the upload must send.
  const auto company = (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"];
  // An attachment is taken only for a customer the uploader sees: one of their own.
  const auto ownCustomer = standin::customers::addCustomer(
      s->db(), {company.get<std::int64_t>(), who.userId, "甲商店", 0, "", 0, 0, 1773000000, "", ""});
  struct Case {
    const char* name;
    const char* path;
    std::int32_t customer;  // -1: a picture message
    json extra;
  };
  const std::vector<Case> cases = {
      {"picture", kPicture, -1, json::object()},
      {"shared resource", kShare, 0, json::object()},
      {"shared resource of a customer", kShare, static_cast<std::int32_t>(ownCustomer),
       {{"customerId", std::to_string(ownCustomer)}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& k = cases[i];
    SCOPED_TRACE(k.name);
    PhotoClient c;
    const std::string bytes = kJpeg + std::to_string(i);
    auto photo = c.pictureWith(bytes);
    // A customer of -1 selects submitPhotoMessage; any other value goes to submitShareResource,
    // with 0 meaning no customer.
    if (k.customer < 0) c.manager->submitPhotoMessage(photo);
    else c.manager->submitShareResource(photo, k.customer);
    // While in flight, the upload is one minionsArray entry with a 30 s timeout and the record's
    // mid as its id. After the answer, both the entry and the record are gone.
    ASSERT_EQ(c.manager->minionsArray().size(), 1u);
    EXPECT_EQ(c.manager->minionsArray()[0]->timeOutSeconds(), 30.0);
    EXPECT_EQ(c.manager->minionsArray()[0]->minionID(), photo->mid);
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
    // One id means a finish callback arrived; otherwise the first event, a failure, is printed.
    ASSERT_EQ(c.delegate->ids.size(), 1u) << c.delegate->events.at(0);
    EXPECT_TRUE(c.manager->msgingDic().empty());
    EXPECT_TRUE(c.manager->minionsArray().empty());

    const auto all = s->requests(k.path);
    ASSERT_FALSE(all.empty());
    // Earlier cases posted to the same path on this server, so only the last request belongs to
    // this case.
    const std::vector<standin::RecordedRequest> sent = {all.back()};
    // Exactly two fields, data before token, where the token is the signature of the data text
    // under the session code.
    ASSERT_EQ(sent[0].fields.size(), 2u);
    EXPECT_EQ(sent[0].fields[0].first, "data");
    EXPECT_EQ(sent[0].fields[1].first, "token");
    EXPECT_EQ(sent[0].field("token"), standin::signatureFor(*sent[0].field("data"), who.sessionCode));
    // companyId and userId are sent as text. customerId is added, also as text, only in the
    // customer case.
    json expected = {{"userId", std::to_string(who.userId)}, {"type", "image"},
                     {"companyId", std::to_string(company.get<std::int64_t>())}};
    expected.update(k.extra);
    EXPECT_EQ(sent[0].data(), expected);
    expectFilePart(sent[0], "image.jpg", bytes);

    // The id is the address the picture is fetched from, under a key nobody can guess.
    const std::string& id = c.delegate->ids[0];
    // The id starts with the base URL plus "files/" (6 characters) and is at least 32 characters
    // longer than that.
    ASSERT_EQ(id.rfind(s.baseURL() + "files/", 0), 0u) << id;
    EXPECT_GE(id.size(), s.baseURL().size() + 6 + 32);
    EXPECT_EQ(download(h, id), bytes);
    // Opening it needs no sign-in, so the logged reply shows it masked.
    const std::string idKey = k.path == std::string(kShare) ? "resourceIndex" : "indexStr";
    EXPECT_TRUE(h.logContains("\"" + idKey + "\":\"***\"")) << idKey;
    EXPECT_FALSE(h.logContains(id.substr(s.baseURL().size())));
    // The server's row: shared is true only for the shared path, and the customer is max(0,
    // customer), so it is 0 both for a picture (-1) and for no customer.
    auto stored = standin::resources::resourceAt(s->db(), id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userId, who.userId);
    EXPECT_EQ(stored->shared, k.path == std::string(kShare));
    EXPECT_EQ(stored->customerId, std::max(0, k.customer));
  }
}

TEST(PhotoManager, RecordsOfOneMicrosecondKeepTheirOwnFiles) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  PhotoClient c;
  // Virtual time stands still: both are made in the same microsecond.
  auto first = c.pictureWith(kJpeg + "first");
  auto second = c.pictureWith(kJpeg + "second");
  // A second record made in the same microsecond gets a mid one microsecond later, so the two
  // cached files do not overwrite each other. A quarter second on, the next mid has moved by 0.25
  // s.
  EXPECT_EQ(first->mid, "1773106200.000000");
  EXPECT_EQ(second->mid, "1773106200.000001");
  EXPECT_EQ(c.manager->msgingDic().size(), 2u);
  h.advance(0.25);
  EXPECT_EQ(c.manager->gimmeANewPic()->mid, "1773106200.250000");

  c.manager->submitPhotoMessage(first);
  c.manager->submitPhotoMessage(second);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->ids.size() == 2 && idle(); }));
  // The two answers may come in either order, so the downloads are sorted before comparing.
  std::vector<std::string> got = {download(h, c.delegate->ids[0]), download(h, c.delegate->ids[1])};
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{kJpeg + "first", kJpeg + "second"}));
  EXPECT_EQ(c.manager->msgingDic().size(), 1u);  // the record never uploaded stays
}

TEST(PhotoManager, VoiceNoteIsRecordedEncodedAndUploaded) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  PhotoClient c;
  auto record = c.manager->newPictureMessage();
  // Five seconds recorded from a fed file, encoded under pid = the record's mid.
  const std::string fed = h.sandbox() + "/fed.wav";
  std::ofstream(fed, std::ios::binary) << recordingWav(8);
  platform::media::AudioDevices::setInputFile(fed);
  auto recorder = AudioManager::manager();
  recorder->prepareForRecord();
  recorder->startRecord();
  h.advance(5);
  recorder->stopRecord();
  platform::media::AudioDevices::setInputFile("");
  // setPid comes before the conversion, which writes its result as pid + ".amr" in the audio
  // folder, the file read below.
  recorder->setPid(record->mid);
  int frames = -1;
  recorder->convertCurAudioFile([&](int n) { frames = n; });
  ASSERT_TRUE(h.runUntil([&] { return frames >= 0; }));
  // 5 s in 250 frames is 20 ms a frame; the file is 6 bytes plus 32 for each frame, 6 + 250 × 32 =
  // 8006 bytes.
  ASSERT_EQ(frames, 250);
  const std::string amr = LocalFileManager::manager()->pathForAudioFile(record->mid + ".amr");
  std::ifstream in(amr, std::ios::binary);
  const std::string amrBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(amrBytes.size(), 6u + 250u * 32u);

  // This overload takes the recorder itself. The upload goes to the voice path as "temp.amr" with
  // type "voice".
  c.manager->submitVoiceMessage(recorder);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
  ASSERT_EQ(c.delegate->ids.size(), 1u) << c.delegate->events.at(0);
  EXPECT_EQ(c.delegate->events[0].rfind("finishVoiceMessage:" + s.baseURL() + "files/", 0), 0u);
  EXPECT_TRUE(c.manager->msgingDic().empty());  // the voice reply ends the record's upload

  auto sent = s->requests(kPhotoVoice);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data()["type"], "voice");
  expectFilePart(sent[0], "temp.amr", amrBytes);
  EXPECT_EQ(download(h, c.delegate->ids[0]), amrBytes);
}

TEST(PhotoManager, AMissingOrEmptyFileFailsHereAndSendsNothing) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  PhotoClient c;
  // The picture record has no file at all, the shared one has an empty file, and the voice record
  // has no .amr file.
  auto picture = c.manager->newPictureMessage();
  auto shared = c.pictureWith("");
  auto voice = c.manager->newPictureMessage();
  c.manager->submitPhotoMessage(picture);
  c.manager->submitShareResource(shared, 3);
  c.manager->submitVoiceMessage(voice->mid);
  EXPECT_TRUE(c.manager->msgingDic().empty());
  EXPECT_TRUE(c.manager->minionsArray().empty());
  EXPECT_TRUE(c.delegate->events.empty());  // told on the next turn, as answers are
  h.pump();
  EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"requestFailed:图片文件读取失败，未能发送",
                                                          "requestFailed:图片文件读取失败，未能发送",
                                                          "requestFailed:录音文件读取失败，未能发送"}));
  // Nothing but the sign-in reached the server.
  EXPECT_EQ(s->requestCount(), s->requestCount(kLogin));
}

TEST(PhotoManager, AnswersAndFailuresReachTheScreen) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  struct Row {
    const char* name;
    const char* path;
    Fault fault;
    std::string expected;
    bool pending;  // the record and its request stay for a later sign-in
  };
  // Each row makes the server answer one upload its own way. An id given as a number is handed
  // over as text. The shared path reads "resourceIndex", so an "indexStr" answer gives no id. A
  // voice answer without errorcode still counts. A "ret" that is an array, a non-JSON reply or an
  // error page all read as a parse failure. A refusal passes on its text or a default one. Only a
  // dropped connection keeps the record for later, with code 3.
  const std::vector<Row> rows = {
      {"id a number", kPicture, Fault::answer(body(R"({"errorcode":0,"ret":{"indexStr":123}})"), kPicture),
       "finishAddPhotoMessage:123", false},
      {"shared reads its own key", kShare, Fault::answer(body(R"({"errorcode":0,"ret":{"indexStr":"a1"}})"), kShare),
       "finishAddPhotoMessage:(nil)", false},
      {"voice id a text", kPhotoVoice, Fault::answer(body(R"({"ret":{"indexStr":"v9"}})"), kPhotoVoice),
       "finishVoiceMessage:v9", false},
      {"accepted without ret", kPicture, Fault::answer(body(R"({"errorcode":0,"ret":[]})"), kPicture),
       "requestFailed:数据解析失败", false},
      {"refused with a text", kPicture, Fault::refuse(4, "图片太大", kPicture), "requestFailed:图片太大", false},
      {"refused without a text", kPhotoVoice, Fault::refuse(4, "", kPhotoVoice), "requestFailed:操作失败，请稍后再试", false},
      {"not JSON", kShare, Fault::notJson(kShare), "requestFailed:数据解析失败", false},
      {"error page", kPicture, Fault::serverErrorPage(kPicture), "requestFailed:数据解析失败", false},
      {"dropped", kPhotoVoice, Fault::drop(kPhotoVoice), "requestFailed:网络好像有点问题:3", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PhotoClient c;
    s->addFault(row.fault);
    auto photo = c.pictureWith(kJpeg);
    // Each record also gets a small .amr file under its mid, so the voice rows find something to
    // send.
    std::ofstream(LocalFileManager::manager()->pathForAudioFile(photo->mid + ".amr"), std::ios::binary) << "#!AMR\n<";
    const std::string path = row.path;
    if (path == kPicture) c.manager->submitPhotoMessage(photo);
    else if (path == kShare) c.manager->submitShareResource(photo, 0);
    else c.manager->submitVoiceMessage(photo->mid);
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
    EXPECT_EQ(c.delegate->events, std::vector<std::string>{row.expected});
    EXPECT_EQ(c.manager->msgingDic().count(photo->mid), row.pending ? 1u : 0u);
    EXPECT_EQ(c.manager->minionsArray().size(), row.pending ? 1u : 0u);
    // Faults are cleared so the next row starts from a normal server.
    s->clearFaults();
  }
}

TEST(PhotoManager, UploadWaitsThirtySecondsForItsAnswer) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  PhotoClient c;
  s->addFault(Fault::stall(kPicture));
  auto photo = c.pictureWith(kJpeg);
  c.manager->submitPhotoMessage(photo);
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kPicture) == 1; }));
  // At 29.5 s nothing has been reported. The failure arrives at 30 s, matching the 30 s timeout
  // seen earlier, and the record stays pending.
  h.advance(29.5);
  EXPECT_TRUE(c.delegate->events.empty());
  h.advance(0.5);
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"requestFailed:网络好像有点问题:3"});
  EXPECT_EQ(c.manager->msgingDic().count(photo->mid), 1u);
  // Stalled requests are released so the server can finish.
  s->releaseStalls();
}

TEST(PhotoManager, ExpiredSessionSignsInAgainAndResendsUnderTheSameTag) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  s->expireSessions();
  PhotoClient c;
  auto photo = c.pictureWith(kJpeg);
  c.manager->submitPhotoMessage(photo);
  // The expired session makes the first upload fail. The manager signs in again, reported as
  // finishRegisterAction with no text, and then resends.
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2 && idle(); }));
  EXPECT_EQ(c.delegate->events.at(0), "finishRegisterAction");
  EXPECT_EQ(c.delegate->events.at(1).rfind("finishAddPhotoMessage:" + s.baseURL() + "files/", 0), 0u);
  auto sent = s->requests(kPicture);
  ASSERT_EQ(sent.size(), 2u);
  // The resend carries the same data but a different token, since the session changed.
  EXPECT_EQ(sent[1].field("data"), sent[0].field("data"));
  EXPECT_NE(sent[1].field("token"), sent[0].field("token"));
  expectFilePart(sent[1], "image.jpg", kJpeg);
  // Two logins: signIn at the start and the one after expiry.
  EXPECT_EQ(s->requestCount(kLogin), 2u);
  // The answer to the second send found the record by its tag.
  EXPECT_TRUE(c.manager->msgingDic().empty());
  EXPECT_TRUE(c.manager->minionsArray().empty());
}

TEST(PhotoManager, OldPictureListQuery) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  const std::string path = "API/spot/photo/list.do";
  struct Row {
    const char* reply;
    std::vector<std::string> expected;
    bool staysListed;
  };
  // content is handed over as its element count, with null counting as 0. statusNum 20 reports
  // loginFailed and keeps the request listed. status false, or a reply that is not JSON, reports
  // nothing.
  const std::vector<Row> rows = {
      {R"({"status":true,"content":[{"a":1},2]})", {"finishGetPhotoList:2"}, false},
      {R"({"status":true,"content":null,"statusNum":5})", {"finishGetPhotoList:0"}, false},
      {R"({"status":true,"statusNum":20})", {"loginFailed"}, true},
      {R"({"status":false,"content":[1]})", {}, false},
      {R"(<html>)", {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reply);
    PhotoClient c;
    s->addFault(Fault::answer(body(row.reply), path));
    const auto before = s->requestCount(path);
    c.manager->getPhotoList(path);
    ASSERT_TRUE(h.runUntil([&] { return s->requestCount(path) == before + 1 && idle(); }));
    // Pumping once more lets a callback posted for the next turn arrive before the events are
    // compared.
    h.pump();
    EXPECT_EQ(c.delegate->events, row.expected);
    EXPECT_EQ(c.manager->minionsArray().size(), row.staysListed ? 1u : 0u);
    const auto sent = s->requests(path).back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.query.rfind("&lat=", 0), 0u) << sent.query;
    s->clearFaults();
  }
}
