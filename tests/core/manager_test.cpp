// The server client base: addresses, value readers, the signature over the exact posted
// text, and the four reply families against the stand-in server over loopback HTTP.
#include <gtest/gtest.h>

#include "Core/ESettingManager.h"
#include "Core/Manager.h"
#include "Core/Utility.h"
#include "platform/net/form_request.h"
#include "server/signing.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/local_http_server.h"
#include "support/server_fixture.h"

using fstest::RecordingDelegate;
using nlohmann::json;
using standin::Fault;

namespace {

// Every fault below is registered for this path only, so a fault affects only calls that the tests
// make to it.
const char* kListPath = "API/spot/test/list.do";

// The record type readItem builds; the tests cast list entries back to it to read the name.
struct Item : platform::Object {
  std::string name;
};

// The element reader handed to sendListCall. A missing or unreadable name becomes "", so it never
// fails; elements that are not objects never reach it as records, as the first list row shows,
// where four elements yield two records.
std::shared_ptr<platform::Object> readItem(const json& element) {
  auto item = std::make_shared<Item>();
  item->name = Manager::getString(element, "name").value_or("");
  return item;
}

// A reply with the given body and every other field left at its default.
standin::Reply jsonBody(const std::string& body) {
  standin::Reply r;
  r.body = body;
  return r;
}

// One row of a reply table: how the server answers and what the delegate hears.
struct Row {
  // Printed with each failed expectation, so the row that broke can be found.
  const char* name;
  // Registers this row's faults on the server before the call is sent.
  std::function<void(fstest::ServerFixture&)> arrange;
  // The delegate's events in order, as RecordingDelegate formats them; for example,
  // "finishGetList:2" means a list of two records arrived.
  std::vector<std::string> expected;
  // Whether the manager still lists the call in minionsArray after its events arrive. In these
  // tables only the dropped connection does.
  bool staysListed = false;
};

// A row in which the server answers kListPath with this body and the delegate is expected to hear
// the given events.
Row answer(const char* name, const std::string& body, std::vector<std::string> expected) {
  return Row{name, [body](fstest::ServerFixture& s) { s->addFault(Fault::answer(jsonBody(body), kListPath)); },
             std::move(expected)};
}

// Rows shared by every reply family. notJson is what that family's delegate hears when the body
// cannot be parsed; a dropped connection is the same transport failure for all families.
std::vector<Row> commonTransportRows(std::vector<std::string> notJson) {
  return {
      Row{"not JSON", [](auto& s) { s->addFault(Fault::notJson(kListPath)); }, notJson},
      Row{"HTML 500", [](auto& s) { s->addFault(Fault::serverErrorPage(kListPath)); }, notJson},
      // 100 KB of brackets: deeper than any reply, so not JSON to the client.
      Row{"nested 50,000 deep",
          [](auto& s) {
            // 50,000 '[' followed by 50,000 ']' makes 100,000 bytes of nesting.
            s->addFault(Fault::answer(jsonBody(std::string(50000, '[') + std::string(50000, ']')), kListPath));
          },
          notJson},
      // A success, a NUL and more: the body as a whole is not JSON.
      Row{"a reply, a NUL and more",
          [](auto& s) {
            // The length 27 is passed explicitly: the 24-byte reply, the NUL, then "{}". Without
            // it, the string would stop at the NUL and leave a valid reply.
            s->addFault(Fault::answer(jsonBody(std::string("{\"errorcode\":0,\"ret\":[]}\0{}", 27)), kListPath));
          },
          notJson},
      Row{"dropped", [](auto& s) { s->addFault(Fault::drop(kListPath)); }, {"requestFailed:网络好像有点问题:3"},
          true},
  };
}

// For each row it uses a fresh delegate and manager, so no state leaks between rows. It arranges
// the faults, sends, waits, then compares the events and the listed calls, and it clears the
// faults so the next row starts from a normal server.
template <class Send>
void runTable(fstest::Harness& h, fstest::ServerFixture& s, const std::vector<Row>& rows, Send send) {
  for (const auto& row : rows) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto manager = std::make_shared<Manager>();
    manager->setDelegate(delegate);
    row.arrange(s);
    send(*manager, *delegate);
    // The loop also waits until no FormRequest is in flight, so a resend after re-login has
    // finished before the row is judged and before the next row arranges its faults.
    ASSERT_TRUE(h.runUntil([&] { return delegate->events.size() >= row.expected.size() && platform::net::FormRequest::inFlightCount() == 0; }))
        << row.name;
    EXPECT_EQ(delegate->events, row.expected) << row.name;
    EXPECT_EQ(manager->minionsArray().size(), row.staysListed ? 1u : 0u) << row.name;
    s->clearFaults();
  }
}

}  // namespace

TEST(ManagerAddresses, ComposeFromTheBaseURL) {
  fstest::Harness h;
  // The environment variable overrides the base URL, and API paths are appended directly after its
  // trailing slash.
  setenv("FIELDSTAFF_BASE_URL", "http://10.1.2.3:8080/app/", 1);
  EXPECT_EQ(Manager::baseURL(), "http://10.1.2.3:8080/app/");
  EXPECT_EQ(Manager::noLoginwebAPIURLComposer("API/spot/user/login.do"), "http://10.1.2.3:8080/app/API/spot/user/login.do");
  // The composer adds "?" and then basicRequestInfo, which starts with "&", hence "?&". Before any
  // location is known, lat and lng read 0, and position and iostoken are empty.
  EXPECT_EQ(Manager::webAPIURLComposer("API/spot/resource/list.do"),
            "http://10.1.2.3:8080/app/API/spot/resource/list.do?&lat=0&lng=0&position=&iostoken=");
  ESettingManager::manager()->updateLocation({{"latitudeValue", "31.200000"}, {"longitudeValue", "121.500000"},
                                              {"addressValue", "上海 A+B"}});
  // The address is percent-encoded as UTF-8 with a space as %20 and '+' as %2B, since a bare '+'
  // in a query would be read back as a space.
  EXPECT_EQ(Manager::basicRequestInfo(), "&lat=31.200000&lng=121.500000&position=%E4%B8%8A%E6%B5%B7%20A%2BB&iostoken=");
  unsetenv("FIELDSTAFF_BASE_URL");
  // Once the variable is unset, the compiled-in default is used again.
  EXPECT_EQ(Manager::baseURL(), FIELDSTAFF_DEFAULT_BASE_URL);
  // "?" when the URL has no query yet; "&" when it already has one or when there is no URL.
  EXPECT_EQ(Manager::joinStrForUrl(std::string("a.do")), "?");
  EXPECT_EQ(Manager::joinStrForUrl(std::string("a.do?x=1")), "&");
  EXPECT_EQ(Manager::joinStrForUrl(std::nullopt), "&");
}

TEST(ManagerValues, ReadersTellMissingFromNullAndCutFractions) {
  const json reply = json::parse(R"({"f": 12.9, "neg": -3.7, "i": 7, "t": "abc", "n": null, "a": [1], "o": {},
                                     "d": "12.5", "yes": "YES", "no": "no", "one": 1, "b": true})");
  // Numbers are cut toward zero when read as text: 12.9 gives "12" and -3.7 gives "-3". Null,
  // arrays, objects and missing keys give no string at all.
  EXPECT_EQ(Manager::getString(reply, "f"), "12");
  EXPECT_EQ(Manager::getString(reply, "neg"), "-3");
  EXPECT_EQ(Manager::getString(reply, "i"), "7");
  EXPECT_EQ(Manager::getString(reply, "t"), "abc");
  for (const char* k : {"n", "a", "o", "missing"}) EXPECT_EQ(Manager::getString(reply, k), std::nullopt) << k;
  // getDouble distinguishes a null value (-1000) from a missing key (0), and it parses numeric
  // text such as "12.5".
  EXPECT_EQ(Manager::getDouble(reply, "n"), -1000.0);
  EXPECT_EQ(Manager::getDouble(reply, "missing"), 0.0);
  EXPECT_EQ(Manager::getDouble(reply, "d"), 12.5);
  EXPECT_EQ(Manager::getDouble(reply, "f"), 12.9);
  // getBoole is true for "YES", the number 1 and true; it is false for "no", null and a missing
  // key.
  EXPECT_FALSE(Manager::getBoole(reply, "n"));
  EXPECT_FALSE(Manager::getBoole(reply, "missing"));
  EXPECT_FALSE(Manager::getBoole(reply, "no"));
  EXPECT_TRUE(Manager::getBoole(reply, "yes"));
  EXPECT_TRUE(Manager::getBoole(reply, "one"));
  EXPECT_TRUE(Manager::getBoole(reply, "b"));
  // Anything that is not an array, an object included, reads as an empty array.
  EXPECT_EQ(Manager::getArray(reply, "a"), json::array({1}));
  EXPECT_EQ(Manager::getArray(reply, "o"), json::array());
  EXPECT_EQ(Manager::getArray(reply, "missing"), json::array());
  // A reply counts as a login failure when its errorcode is 1; a reply with no errorcode does not.
  EXPECT_TRUE(Manager::getloginFail({{"errorcode", 1}}));
  EXPECT_FALSE(Manager::getloginFail({{"msg", "x"}}));
  EXPECT_EQ(Manager::errorCodeOf(json::object()), 0);
  // An empty or null msg falls back to the given text; any other message is returned as is.
  EXPECT_EQ(Manager::messageOf({{"msg", ""}}, "fallback"), "fallback");
  EXPECT_EQ(Manager::messageOf({{"msg", nullptr}}, "fallback"), "fallback");
  EXPECT_EQ(Manager::messageOf({{"msg", "说明"}}, "fallback"), "说明");
}

TEST(ManagerValues, NumbersOutOfRangeKeepTheirDigitsOrClamp) {
  const json reply = json::parse(R"({"two63": 9223372036854775808, "umax": 18446744073709551615,
      "min": -9223372036854775808, "huge": 1e30, "bigReal": 9.3e18, "negHuge": -1e19, "text": "99999999999999999999"})");
  const struct {
    const char* key;
    std::string text;
    std::int64_t integer;
  } cases[] = {
      {"two63", "9223372036854775808", INT64_MAX},
      {"umax", "18446744073709551615", INT64_MAX},
      {"min", "-9223372036854775808", INT64_MIN},
      {"huge", "1000000000000000019884624838656", INT64_MAX},
      {"bigReal", "9300000000000000000", INT64_MAX},
      {"negHuge", "-10000000000000000000", INT64_MIN},
      {"text", "99999999999999999999", INT64_MAX},
  };
  for (const auto& c : cases) {
    // Digits past the 64-bit range are kept as text. The double 1e30 is printed as the exact
    // digits of its binary value.
    EXPECT_EQ(Manager::getString(reply, c.key), c.text) << c.key;
    // legalInt clamps to INT64_MIN or INT64_MAX instead of wrapping; this holds for large reals
    // and numeric text too.
    EXPECT_EQ(Utility::legalInt(reply[c.key]), c.integer) << c.key;
  }
  EXPECT_EQ(Utility::legalString(reply["two63"]), "9223372036854775808");
  // Cutting the value to 32 bits would give 1, which would be taken as an expired session.
  EXPECT_NE(Manager::errorCodeOf({{"errorcode", 4294967297.0}}), 1);  // 2^32 + 1 is no expired session
}

TEST(ManagerSigning, TokenCoversTheEscapedTextAndTheSessionCode) {
  fstest::Harness h;
  // The data field is posted as this pretty-printed text, and the token is computed over the same
  // text.
  const auto text = Manager::toJSONData({{"note", "a+b c"}, {"名", "中文"}});
  ASSERT_TRUE(text);
  EXPECT_NE(text->find('\n'), std::string::npos);  // pretty-printed
  // Before the first sign-in the code reads "(null)".
  EXPECT_EQ(Manager::toserverJSONData(text), standin::signatureFor(*text, "(null)"));
  // The token depends on the session code, so it changes once a code is stored.
  ESettingManager::manager()->setUserInforSessionCode(std::string("f00d"));
  EXPECT_EQ(Manager::toserverJSONData(text), standin::signatureFor(*text, "f00d"));
  // No text gives no token, and a top-level value that is not an object or array gives no text.
  EXPECT_EQ(Manager::toserverJSONData(std::nullopt), std::nullopt);
  EXPECT_EQ(Manager::toJSONData(json("just text")), std::nullopt);
  EXPECT_EQ(Manager::toJSONData({{"bad", std::string("\xff\xfe")}}), std::nullopt);
  // parseJsonData accepts only an array or object at the top level; a quoted string or markup
  // gives nothing.
  EXPECT_EQ(Manager::parseJsonData("\"text\""), std::nullopt);
  EXPECT_EQ(Manager::parseJsonData("<html>"), std::nullopt);
  EXPECT_EQ(Manager::parseJsonData("[1]"), json::array({1}));
}

TEST(ManagerSigning, ServerAcceptsTheTokenOverTheExactPostedText) {
  fstest::Online o(kListPath);
  auto& h = o.h;
  auto& s = o.s;
  const auto& who = o.who;
  auto delegate = std::make_shared<RecordingDelegate>();
  auto manager = std::make_shared<Manager>();
  manager->setDelegate(delegate);
  // The text holds '+', spaces, quotes, a newline, '&', '=', '%' and '~'. Form encoding would
  // alter all of these if done wrongly, and then the token would not match what the server
  // received.
  const json params = {{"userId", Manager::accountUserId()}, {"text", "加号+ 空格 \"引号\"\n换行 & = % ~"}};
  ASSERT_TRUE(manager->sendListCall(kListPath, params, readItem));
  ASSERT_TRUE(h.runUntil([&] { return !delegate->events.empty(); }));
  EXPECT_EQ(delegate->events, std::vector<std::string>{"finishGetList:1"});
  auto rec = s->requests(kListPath).at(0);
  // Exactly two form fields, data first and token second. The token is checked against the data
  // text as the server received it and the signed-in account's session code.
  ASSERT_EQ(rec.fields.size(), 2u);
  EXPECT_EQ(rec.fields[0].first, "data");
  EXPECT_EQ(rec.fields[1].first, "token");
  EXPECT_EQ(json::parse(rec.fields[0].second), params);
  EXPECT_EQ(rec.fields[1].second, standin::signatureFor(rec.fields[0].second, who.sessionCode));
}

TEST(ManagerSigning, UnsignedJSONIsNeverSent) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto manager = std::make_shared<Manager>();
  // When the parameters cannot be serialized, sendListCall returns nullptr and lists no call.
  EXPECT_EQ(manager->sendListCall(kListPath, {{"bad", std::string("\xc3")}}, readItem), nullptr);
  EXPECT_TRUE(manager->minionsArray().empty());
  // The always-false predicate just runs the loop for 0.2 seconds, long enough for a request to
  // arrive if one had been sent.
  h.runUntil([] { return false; }, 0.2);
  EXPECT_EQ(s->requestCount(), 0u);
}

TEST(ManagerFamilies, ListReplies) {
  fstest::Online o(kListPath);
  auto& h = o.h;
  auto& s = o.s;
  // In the list family, elements that are not objects are skipped, and a missing or non-list ret
  // gives no records. A missing errorcode counts as success. An empty or null msg falls back to
  // the general failure text, and a top-level array is a failure. Errorcode 1 causes a re-login
  // and one resend before the real answer.
  std::vector<Row> rows = {
      answer("records, non-records skipped", R"({"errorcode":0,"ret":[{"name":"a"},5,"x",{"name":"b"}]})",
             {"finishGetList:2"}),
      answer("empty list", R"({"errorcode":0,"ret":[]})", {"finishGetList:0"}),
      answer("no ret", R"({"errorcode":0})", {"finishGetList:0"}),
      answer("ret not a list", R"({"errorcode":0,"ret":{"name":"a"}})", {"finishGetList:0"}),
      answer("no errorcode", R"({"ret":[{"name":"a"}]})", {"finishGetList:1"}),
      answer("refused, empty msg", R"({"errorcode":3,"msg":""})", {"requestFailed:操作失败，请稍后再试"}),
      answer("refused, null msg", R"({"errorcode":3,"msg":null})", {"requestFailed:操作失败，请稍后再试"}),
      answer("refused with msg", R"({"errorcode":3,"msg":"没有权限"})", {"requestFailed:没有权限"}),
      answer("an array", R"([{"name":"a"}])", {"requestFailed:操作失败，请稍后再试"}),
      // The session expired: signed in again, sent again, then the real answer.
      answer("errorcode 1", R"({"errorcode":1,"msg":"过期"})", {"finishRegisterAction", "finishGetList:1"}),
  };
  // For the list family, an unreadable body is reported with the same failure text as a top-level
  // array.
  for (auto& r : commonTransportRows({"requestFailed:操作失败，请稍后再试"})) rows.push_back(r);
  std::vector<std::string> firstNames;
  runTable(h, s, rows, [&](Manager& m, RecordingDelegate& d) {
    ASSERT_TRUE(m.sendListCall(kListPath, {{"page", "1"}}, readItem));
  });
  // The records keep the order of "ret".
  auto delegate = std::make_shared<RecordingDelegate>();
  auto manager = std::make_shared<Manager>();
  manager->setDelegate(delegate);
  // The answer lists "b" before "a", so the records must keep the order of ret rather than be
  // sorted.
  s->addFault(Fault::answer(jsonBody(R"({"errorcode":0,"ret":[{"name":"b"},{"name":"a"}]})"), kListPath));
  manager->sendListCall(kListPath, json::object(), readItem);
  ASSERT_TRUE(h.runUntil([&] { return !delegate->events.empty(); }));
  ASSERT_EQ(delegate->lastList.size(), 2u);
  EXPECT_EQ(std::static_pointer_cast<Item>(delegate->lastList[0])->name, "b");
  EXPECT_EQ(std::static_pointer_cast<Item>(delegate->lastList[1])->name, "a");
}

TEST(ManagerFamilies, StatusReplies) {
  fstest::Online o(kListPath);
  auto& h = o.h;
  auto& s = o.s;
  // The status family always ends in finishGetNSString, even on failure. A success without a msg
  // and a refusal without a msg each get their own fallback text, and an array gets the same text
  // as an unreadable body.
  std::vector<Row> rows = {
      answer("success with msg", R"({"errorcode":0,"msg":"保存成功"})", {"finishGetNSString:保存成功"}),
      answer("success, empty msg", R"({"errorcode":0,"msg":""})", {"finishGetNSString:操作成功"}),
      answer("no errorcode", R"({})", {"finishGetNSString:操作成功"}),
      answer("refused, empty msg", R"({"errorcode":3,"msg":""})", {"finishGetNSString:操作失败"}),
      answer("refused with msg", R"({"errorcode":3,"msg":"已存在"})", {"finishGetNSString:已存在"}),
      answer("an array", R"([1])", {"finishGetNSString:操作失败，请稍后再试"}),
      answer("errorcode 1", R"({"errorcode":1})", {"finishRegisterAction", "finishGetNSString:操作成功"}),
  };
  for (auto& r : commonTransportRows({"finishGetNSString:操作失败，请稍后再试"})) rows.push_back(r);
  runTable(h, s, rows, [](Manager& m, RecordingDelegate&) { ASSERT_TRUE(m.sendStatusCall(kListPath, {{"id", "1"}})); });
}

TEST(ManagerFamilies, UploadReplies) {
  fstest::Online o(kListPath);
  auto& h = o.h;
  auto& s = o.s;
  // The id under the "resId" key is passed on as text, so the number 77 becomes "77", and a
  // missing id becomes nullopt. The done callback follows every outcome, failures included. After
  // errorcode 1, the server's answer to the resent upload carries 99.
  std::vector<Row> rows = {
      answer("id as number", R"({"errorcode":0,"ret":{"resId":77}})", {"upload:T1:77", "done:T1"}),
      answer("id missing", R"({"errorcode":0,"ret":{}})", {"upload:T1:(nothing)", "done:T1"}),
      answer("no ret", R"({"errorcode":0})", {"requestFailed:数据解析失败", "done:T1"}),
      answer("ret not an object", R"({"errorcode":0,"ret":[1]})", {"requestFailed:数据解析失败", "done:T1"}),
      answer("refused, empty msg", R"({"errorcode":4,"msg":""})", {"requestFailed:操作失败，请稍后再试", "done:T1"}),
      answer("refused with msg", R"({"errorcode":4,"msg":"文件太大"})", {"requestFailed:文件太大", "done:T1"}),
      answer("errorcode 1", R"({"errorcode":1})", {"finishRegisterAction", "upload:T1:99", "done:T1"}),
  };
  for (auto& r : commonTransportRows({"requestFailed:数据解析失败", "done:T1"})) rows.push_back(r);
  runTable(h, s, rows, [](Manager& m, RecordingDelegate& d) {
    Manager::CallOptions options;
    // Uploads use the longer kUploadTimeOut rather than the default.
    options.timeOut = Manager::kUploadTimeOut;
    options.minionID = "T1";
    // The fourth entry is the file content; the loop after runTable checks that it reaches the
    // server unchanged as a multipart file.
    options.files.push_back({"file", "a.jpg", "", "\xff\xd8jpeg", ""});
    ASSERT_TRUE(m.sendUploadCall(
        kListPath, {{"type", "image"}}, "resId",
        [&d](const std::string& tag, const std::optional<std::string>& id) {
          d.events.push_back("upload:" + tag + ":" + id.value_or("(nothing)"));
        },
        [&d](const std::string& tag) { d.events.push_back("done:" + tag); }, options));
  });
  // Every upload reached the server as multipart with its file.
  for (const auto& rec : s->requests(kListPath)) {
    ASSERT_EQ(rec.files.size(), 1u);
    EXPECT_EQ(rec.files[0].content, "\xff\xd8jpeg");
  }
}

TEST(ManagerFamilies, DictionaryReplies) {
  fstest::Online o(kListPath);
  auto& h = o.h;
  auto& s = o.s;
  // The dictionary family passes any parsed reply straight to the delegate, whatever its
  // errorcode. An unreadable body arrives as null. After errorcode 1 the delegate gets the reply
  // to the resent call, not the refusal.
  std::vector<Row> rows = {
      answer("success", R"({"errorcode":0,"ret":{"a":1}})", {R"(getCallBackForDictionary:{"errorcode":0,"ret":{"a":1}})"}),
      answer("refused", R"({"errorcode":5,"msg":""})", {R"(getCallBackForDictionary:{"errorcode":5,"msg":""})"}),
      answer("an array", R"([1,2])", {"getCallBackForDictionary:[1,2]"}),
      answer("errorcode 1", R"({"errorcode":1})",
             {"finishRegisterAction", R"(getCallBackForDictionary:{"errorcode":0,"msg":"","ret":[{"name":"real"}]})"}),
  };
  for (auto& r : commonTransportRows({"getCallBackForDictionary:null"})) rows.push_back(r);
  runTable(h, s, rows, [](Manager& m, RecordingDelegate&) { ASSERT_TRUE(m.sendDictionaryCall(kListPath, {{"id", "1"}})); });
}

TEST(ManagerLifetime, DestroyedManagerGetsNoCallback) {
  fstest::Online o(kListPath);
  auto& h = o.h;
  auto& s = o.s;
  auto delegate = std::make_shared<RecordingDelegate>();
  auto manager = std::make_shared<Manager>();
  manager->setDelegate(delegate);
  // Two requests are stalled, so both calls are still in flight when the manager goes away.
  s->addFault(Fault::stall(kListPath, 2));
  manager->sendListCall(kListPath, json::object(), readItem);
  manager->sendStatusCall(kListPath, json::object());
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kListPath) == 2; }));
  EXPECT_EQ(manager->minionsArray().size(), 2u);
  std::weak_ptr<Manager> weak = manager;
  // Dropping the last reference destroys the manager and cancels its requests at once, which is
  // why nothing is in flight on the next line.
  manager.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(platform::net::FormRequest::inFlightCount(), 0);
  s->releaseStalls();
  h.runUntil([] { return false; }, 0.3);
  // The stalls are released and the clock is advanced 30 seconds, past any timeout; a callback
  // that outlived the manager would show up as an event.
  h.advance(30);
  EXPECT_TRUE(delegate->events.empty());
}

// A reply is held in memory whole: one past the bound (32 MiB), on the wire or once
// inflated, is an unreadable reply, not a network failure: the family hears what it hears
// of a body that is not JSON, and sees nothing of the body.
TEST(ManagerFamilies, RepliesPastTheBoundAreUnreadableReplies) {
  fstest::Harness h;
  fstest::LocalHttpServer server;
  // Far more than the bound of content, wrapped as a success reply, so only the size makes it
  // unreadable.
  const std::string past = R"({"errorcode":0,"ret":")" + std::string((32u << 20) + 1, '0') + R"("})";
  const std::string bomb = standin::gzipCompress(past);  // about 33 KB on the wire
  // The gzip header makes the client inflate a small body on the wire into one past the bound,
  // testing the limit after inflation.
  server.http.Post("/API/spot/test/bomb.do", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(bomb, "application/json");
  });
  // The same reply uncompressed, testing the limit on the wire itself.
  server.http.Post("/API/spot/test/big.do", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(past, "application/json");
  });
  server.start();
  setenv("FIELDSTAFF_BASE_URL", server.url("/").c_str(), 1);
  // The guard unsets the variable when the test leaves scope, even when an ASSERT returns early,
  // so later tests get the default base URL.
  struct Unset {
    ~Unset() { unsetenv("FIELDSTAFF_BASE_URL"); }
  } unset;

  for (const char* path : {"API/spot/test/bomb.do", "API/spot/test/big.do"}) {
    SCOPED_TRACE(path);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto manager = std::make_shared<Manager>();
    manager->setDelegate(delegate);
    std::shared_ptr<platform::net::FormRequest> request = manager->sendDictionaryCall(path, {{"id", "1"}});
    ASSERT_TRUE(request);
    // Up to 30 seconds are allowed for the first event, since each reply is large.
    ASSERT_TRUE(h.runUntil([&] { return !delegate->events.empty(); }, 30));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"getCallBackForDictionary:null"});
    EXPECT_TRUE(manager->minionsArray().empty());
    // The request records TooLarge with an explanatory error text and keeps no response data, so
    // the oversized body is not held once the call has failed.
    EXPECT_EQ(request->failure(), platform::net::Failure::TooLarge);
    EXPECT_NE(request->errorText().find("longer than"), std::string::npos) << request->errorText();
    EXPECT_TRUE(request->responseData().empty());
  }
}
