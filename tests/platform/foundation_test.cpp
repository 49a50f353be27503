/*
 * Tests the platform foundation layer: main-loop timers on virtual time, socket watching and
 * cross-thread wakeups, notification delivery, the user-defaults store, UTF-16 text helpers,
 * dates, regex, crypto, keychain caching and queued writes, log masking, depth-limited JSON
 * parsing and localization lookup. Most tests first build an fstest::Harness, which supplies the
 * sandbox, the virtual clock, the pump, advance and runUntil drivers and the captured log that the
 * assertions read. The tests drive shared singletons such as MainLoop::main,
 * UserDefaults::standard, Keychain, Localization and Sandbox. Where a test changes the keychain
 * service, the language or the resource path, it sets them back so later tests see known values.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <future>

#include "platform/foundation/clock.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/localization.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/regex.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "support/harness.h"

using namespace platform;

TEST(MainLoop, TimersFireInOrderOnVirtualTimeAndRespectOwnerAndCancel) {
  fstest::Harness h;
  std::vector<std::string> fired;
  auto owner = std::make_shared<int>(1);
  auto dead = std::make_shared<int>(2);
  // An unowned timer due at 2.0 virtual seconds; the first advance of 1.9 must leave it pending.
  MainLoop::main().after(2.0, [&] { fired.push_back("b@2"); });
  // This timer runs only while its owner is alive. Its callback schedules another timer relative
  // to its own firing time, so the nested one is due at 0.5 + 1.0 = 1.5, inside the first advance.
  MainLoop::main().after(0.5, owner, [&] {
    fired.push_back("a@0.5");
    MainLoop::main().after(1.0, [&] { fired.push_back("nested@1.5"); });
  });
  // Its owner is reset before time reaches 1.0, so this callback must never run and the loop must
  // not keep the owner alive.
  MainLoop::main().after(1.0, dead, [&] { fired.push_back("dead"); });
  auto cancelled = MainLoop::main().after(1.0, [&] { fired.push_back("cancelled"); });
  dead.reset();
  // The handle returned by after() cancels the timer; "cancelled" must never appear in fired.
  cancelled.cancel();
  const double start = Clock::now();

  // Advancing 1.9 fires the 0.5 timer and then the nested 1.5 timer in due order, and nothing
  // else.
  h.advance(1.9);
  EXPECT_EQ(fired, (std::vector<std::string>{"a@0.5", "nested@1.5"}));
  // Clock::now follows the harness's virtual time, not the wall clock.
  EXPECT_NEAR(Clock::now() - start, 1.9, 1e-6);
  // A further 0.1 reaches exactly 2.0, which is enough to fire the timer due at 2.0.
  h.advance(0.1);
  EXPECT_EQ(fired.back(), "b@2");
  // A cancelled handle stays inactive even after its due time has passed.
  EXPECT_FALSE(cancelled.isActive());
}

TEST(MainLoop, BackgroundQueueHandsResultBackOnMainThread) {
  fstest::Harness h;
  SerialQueue q("processImg");
  bool onMain = false;
  int result = 0;
  auto owner = std::make_shared<int>(0);
  // The producer runs on the queue. Its result goes to the callback on the main thread, and only
  // while owner is alive.
  q.async<int>([] { return 42; }, owner, [&](int v) {
    onMain = MainLoop::main().isMainThread();
    result = v;
  });
  // runUntil keeps pumping the main loop until the predicate holds. A result of 0 means nothing
  // has arrived yet, since the producer returns 42.
  ASSERT_TRUE(h.runUntil([&] { return result != 0; }));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(result, 42);
}

// The network's sockets are watched by the main loop itself; its socket deadline runs on
// the real clock, so virtual time neither fires it early nor holds it back.
TEST(MainLoop, WatchedSocketsAndTheSocketDeadlineRunOnTheMainThread) {
  fstest::Harness h;
  int fds[2];
  // A connected pair: a byte written to fds[1] makes fds[0] readable.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  std::vector<int> seen;
  // The callback reads one byte, which clears the readable state so it does not fire again for the
  // same byte. It records the events mask it was given.
  MainLoop::main().watchSocket(fds[0], MainLoop::kReadable, [&](int fd, int events) {
    EXPECT_TRUE(MainLoop::main().isMainThread());
    char c;
    if (::read(fd, &c, 1) == 1) seen.push_back(events);
  });
  // With nothing written yet, a pump must not run the callback.
  h.pump();
  EXPECT_TRUE(seen.empty()) << "nothing to read yet";
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  // waitForWork blocks until the socket becomes readable and then runs its callback.
  MainLoop::main().waitForWork(30);
  EXPECT_EQ(seen, std::vector<int>{MainLoop::kReadable});
  // An events mask of 0 with a null callback stops watching, so the second byte must run nothing.
  MainLoop::main().watchSocket(fds[0], 0, nullptr);
  ASSERT_EQ(::write(fds[1], "y", 1), 1);
  h.pump();
  EXPECT_EQ(seen.size(), 1u) << "an unwatched socket runs nothing";

  int deadlines = 0;
  // The deadline runs on the real clock, so advancing virtual time by twice its length must not
  // fire it.
  MainLoop::main().setSocketDeadline(3600, [&] { ++deadlines; });
  h.advance(7200);
  EXPECT_EQ(deadlines, 0) << "virtual time does not move the socket deadline";
  // A zero deadline is due at once, so the next pump runs it exactly once.
  MainLoop::main().setSocketDeadline(0, [&] { ++deadlines; });
  h.pump();
  EXPECT_EQ(deadlines, 1);
  h.pump();
  EXPECT_EQ(deadlines, 1) << "a deadline runs once";

  // Work posted from another thread wakes a waiting main loop long before its limit.
  bool ran = false;
  // post from another thread must wake a main loop that is blocked in waitForWork.
  std::thread poster([&] { MainLoop::main().post([&] { ran = true; }); });
  const auto t0 = std::chrono::steady_clock::now();
  while (!ran && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(20)) MainLoop::main().waitForWork(30);
  poster.join();
  EXPECT_TRUE(ran);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(NotificationCenter, DeliversToLiveObserversAndDropsRemovedOrDeadOnes) {
  fstest::Harness h;
  auto& nc = NotificationCenter::defaultCenter();
  auto a = std::make_shared<int>(0);
  auto b = std::make_shared<int>(0);
  int hitsA = 0, hitsB = 0;
  std::string seen;
  // any_cast on a pointer gives null when the object is not a string. The later posts, which carry
  // no object, therefore leave seen at "x".
  nc.addObserver(a, "UserWantLogin", [&](const Notification& n) {
    ++hitsA;
    if (auto* s = std::any_cast<std::string>(&n.object)) seen = *s;
  });
  nc.addObserver(b, "UserWantLogin", [&](const Notification&) { ++hitsB; });
  // Both observers get this post, giving hitsA 1 and hitsB 1.
  nc.post("UserWantLogin", std::string("x"));
  // Once b's last reference is gone, the next post reaches only a, which brings hitsA to 2.
  b.reset();
  nc.post("UserWantLogin");
  // removeObserver takes the raw owner pointer. After it, the third post reaches no one, so hitsA
  // stays at 2.
  nc.removeObserver(a.get());
  nc.post("UserWantLogin");
  EXPECT_EQ(hitsA, 2);
  EXPECT_EQ(hitsB, 1);
  EXPECT_EQ(seen, "x");
}

TEST(UserDefaults, WritesThroughToAnOwnerOnlyFileThatSurvivesReload) {
  fstest::Harness h;
  auto& ud = UserDefaults::standard();
  // Each setter writes through to the file, so no explicit save step comes before filePath and
  // stat.
  ud.setString("UserInfo_realname", "张三");
  ud.setBool("everLaunched", true);
  ud.setData("blob", {0, 1, 255});
  const std::string path = ud.filePath();
  // rfind with start position 0 returns 0 only when the path begins with the sandbox path.
  EXPECT_EQ(path.rfind(h.sandbox(), 0), 0u) << "the store lives in the sandbox";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The permission bits must be exactly owner read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  // reload re-reads the file, so the values below come from disk rather than from memory.
  ud.reload();
  EXPECT_EQ(ud.stringForKey("UserInfo_realname"), "张三");
  EXPECT_TRUE(ud.boolForKey("everLaunched"));
  EXPECT_EQ(ud.dataForKey("blob"), (std::vector<unsigned char>{0, 1, 255}));
  // A removal is written through too and must still be gone after a reload.
  ud.removeObject("UserInfo_realname");
  ud.reload();
  EXPECT_FALSE(ud.hasKey("UserInfo_realname"));
  // Written in one step: nothing but the store is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    EXPECT_EQ(entry.path(), path);
}

TEST(Text, Utf16LengthsIndexesAndLocaleFreeNumbers) {
  // length counts UTF-16 code units, not bytes: "天气" is 6 bytes in UTF-8 but 2 units.
  EXPECT_EQ(text::length("abc"), 3u);
  EXPECT_EQ(text::length("天气"), 2u);
  EXPECT_EQ(text::length("a😀"), 3u);  // a surrogate pair counts two
  // substring takes a start and a length in UTF-16 units. The two-argument form runs to the end,
  // so start 2 in "今天很好" gives the last two characters.
  EXPECT_EQ(text::substring("|3|", 1, 1), "3");
  EXPECT_EQ(text::substring("今天很好", 2), "很好");
  EXPECT_EQ(text::unitAt("a天", 1), u'天');
  // formatDouble always gives six decimals with a '.' separator, whatever the locale.
  EXPECT_EQ(text::formatDouble(31.2), "31.200000");
  EXPECT_EQ(text::formatDouble(-0.5), "-0.500000");
  EXPECT_EQ(text::formatInt(-12), "-12");
  // intValue skips leading blanks and stops at the first non-digit ("  -7x" gives -7, "3.9" gives
  // 3). It gives 0 when there are no digits and clamps overflow to INT32_MAX.
  struct Case { const char* in; int out; } cases[] = {
      {"42", 42}, {"  -7x", -7}, {"abc", 0}, {"", 0}, {"99999999999", INT32_MAX}, {"3.9", 3}};
  for (auto& c : cases) EXPECT_EQ(text::intValue(c.in), c.out) << c.in;
  // doubleValue also skips leading blanks and gives 0 when there is no number.
  EXPECT_DOUBLE_EQ(text::doubleValue(" 116.40"), 116.4);
  EXPECT_DOUBLE_EQ(text::doubleValue("x"), 0);
}

TEST(Dates, FormatAndParseInTheDeviceTimeZone) {
  fstest::Harness h;  // 2026-03-10 09:30 Asia/Shanghai
  // format uses the device time zone. formatUtc shows the same instant eight hours earlier, the
  // zone offset seen in these two expected strings.
  EXPECT_EQ(dates::format("yyyy-MM-dd HH:mm", Clock::now()), "2026-03-10 09:30");
  EXPECT_EQ(dates::formatUtc("yyyy-MM-dd HH:mm", Clock::now()), "2026-03-10 01:30");
  auto t = dates::parse("yyyy-MM-dd", "2026-03-10");
  ASSERT_TRUE(t);
  // A date-only parse gives local midnight, which lies 9.5 hours before the harness's start
  // instant.
  EXPECT_DOUBLE_EQ(*t, fstest::kDefaultStart - 9.5 * 3600);
  // Text that does not fit the layout gives an empty optional rather than a wrong date.
  EXPECT_FALSE(dates::parse("yyyy-MM-dd", "10/03/2026"));
}

TEST(Regex, FindsAllMatchesWithUtf16Positions) {
  // The last argument is the ignore-case flag; true lets "abc" match "ABC" below.
  auto m = Regex::matches("@[^ ]+", "你好 @张三 and @LI", false);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->size(), 2u);
  // location counts UTF-16 units: "你好 " is 3 units, although it is 7 bytes in UTF-8.
  EXPECT_EQ((*m)[0].location, 3u);
  EXPECT_EQ((*m)[0].text, "@张三");
  EXPECT_EQ((*Regex::matches("abc", "xABCx", true)).size(), 1u);
  // An invalid pattern yields an empty optional instead of throwing.
  EXPECT_FALSE(Regex::matches("(", "x"));
}

TEST(Crypto, Md5AndBase64) {
  EXPECT_EQ(crypto::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(crypto::md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  // The length-taking string constructor keeps the embedded NUL byte, so the round trip is checked
  // on a NUL and a 0xff byte.
  EXPECT_EQ(crypto::base64Decode(crypto::base64Encode(std::string("\0\xff", 2))), std::string("\0\xff", 2));
}

TEST(Keychain, RoundTripThroughTheSecretService) {
  fstest::Harness h;
  // set reports success. The next line checks that the Secret Service stored the value, not the
  // memory fallback.
  ASSERT_TRUE(Keychain::set("account", "s3cret 密码"));
  EXPECT_TRUE(Keychain::usingSecretService()) << "the tests run with an unlocked keychain";
  // With the in-process copies dropped, the get below must come from the Secret Service.
  Keychain::clearMemoryFallback();
  EXPECT_EQ(Keychain::get("account"), "s3cret 密码");
  Keychain::remove("account");
  EXPECT_EQ(Keychain::get("account"), std::nullopt);
  // Nothing about the secret may land in the sandbox as a plain file.
  for (auto& e : std::filesystem::recursive_directory_iterator(h.sandbox())) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path());
    std::string body((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(body.find("s3cret"), std::string::npos) << e.path();
  }
}

TEST(Log, DebugLinesAreNeitherMadeNorMaskedWhileDebugLoggingIsOff) {
  fstest::Harness h;  // debug logging on, lines captured
  int made = 0;
  // The lambda counts its calls, so the test can tell whether the lazily built line was ever made.
  auto line = [&] {
    ++made;
    return std::string("GET /x?token=secret&n=1");
  };
  // The harness turns debug logging on; here it is switched off, so neither debug call may build
  // or write a line.
  Log::setDebugEnabled(false);
  Log::debugLazy(line);
  Log::debug("plain debug line");
  Log::info("info line");
  // made stays 0, which proves debugLazy never called its lambda while debug logging was off.
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(h.logContains("plain debug line"));
  // Info lines are unaffected by the debug switch and carry an "Info:" prefix.
  EXPECT_TRUE(h.logContains("Info:info line"));
  Log::setDebugEnabled(true);
  Log::debugLazy(line);
  EXPECT_EQ(made, 1);
  // The value of the token parameter becomes "***" while the other parameters are kept.
  EXPECT_TRUE(h.logContains("Debug:GET /x?token=***&n=1"));
  EXPECT_FALSE(h.logContains("secret"));
}

TEST(Log, MasksSecretsAtEveryDepth) {
  // Masking reaches objects nested in objects and in arrays. Key names match without regard to
  // case ("Token"), and a value is replaced whatever its type, so the number 1 becomes "***".
  auto masked = Log::maskSecrets(nlohmann::json::parse(
      R"({"ret":{"sessionCode":"abc","user":{"password":"pw","name":"n"}},"token":"t","list":[{"Token":1}]})"));
  EXPECT_EQ(masked["ret"]["sessionCode"], "***");
  EXPECT_EQ(masked["ret"]["user"]["password"], "***");
  // Keys that are not secret keep their values.
  EXPECT_EQ(masked["ret"]["user"]["name"], "n");
  EXPECT_EQ(masked["token"], "***");
  EXPECT_EQ(masked["list"][0]["Token"], "***");
}

TEST(Log, MasksMediaKeysFileAddressesAndAddressSecretsLikeTokens) {
  // Media keys, and the addresses of uploaded files and media, open a file without signing
  // in: masked whatever their kind; texts elsewhere only lose their secret parameters.
  auto masked = Log::maskSecrets(nlohmann::json::parse(R"({"ret":[{"imageIndex":
      "http://h:1/API/spot/instruction/media.do?key=9f8e7d&size=2","mediaKey":"abc","key":"k",
      "note":"a=b&key=c","url":"http://h:1/m.do?key=9f8e7d&size=2","indexStr":"http://h:1/files/0a1b.jpg",
      "resourceIndex":7,"imageIndexList":["http://h:1/files/2c3d.jpg"],"voiceIndex":null,
      "avatar":"http://h:1/files/4e5f.jpg","userAvatar":"http://h:1/files/6a7b.jpg",
      "chargeAvatar":"http://h:1/files/8c9d.jpg"}]})"));
  const auto& item = masked["ret"][0];
  // The keys listed here are masked whatever kind their value is: a string, the number 7 or the
  // array in imageIndexList.
  for (const char* key : {"imageIndex", "mediaKey", "key", "indexStr", "resourceIndex", "imageIndexList", "avatar",
                          "userAvatar", "chargeAvatar"})
    EXPECT_EQ(item[key], "***") << key;
  // A null value stays null.
  EXPECT_EQ(item["voiceIndex"], nullptr) << "nothing to hide";
  // note is not a masked key, so only the value of its key= parameter is replaced.
  EXPECT_EQ(item["note"], "a=b&key=***");
  EXPECT_EQ(item["url"], "http://h:1/m.do?key=***&size=2");
  const struct {
    const char* in;
    const char* out;
  } addresses[] = {
      {"http://h/a.do?&lat=1&iostoken=abc123&key=K#frag", "http://h/a.do?&lat=1&iostoken=***&key=***#frag"},
      {"http://h/a.do?name=1&Token=", "http://h/a.do?name=1&Token="},  // an empty value stays
      {"key=v", "key=***"},
      {"x=1; sessionCode=s", "x=1; sessionCode=s"},  // after a blank: not a parameter
      {"http://h/p?turnkey_id=3&name=key", "http://h/p?turnkey_id=3&name=key"},
      {"http://h/p?indexStr=http%3A%2F%2Fh%2Ffiles%2Fa.jpg&n=1", "http://h/p?indexStr=***&n=1"},
      {"http://h/p?avatar=http%3A%2F%2Fh%2Ffiles%2Fa.jpg&avatarSize=2", "http://h/p?avatar=***&avatarSize=2"},
  };
  // A parameter name counts only at the start of the text or after '?' or '&', and must match
  // exactly. So turnkey_id and the value "key" stay, avatarSize stays, and indexStr and avatar
  // values that hold an encoded address are masked.
  for (const auto& a : addresses) EXPECT_EQ(Log::maskQuery(a.in), a.out) << a.in;
  // An address logged as a whole keeps only where it points to.
  const struct {
    const char* in;
    const char* out;
  } whole[] = {
      {"http://h:1/files/0a1b2c.jpg", "http://h:1/***"},
      {"https://h?key=k", "https://h/***"},
      {"http://h:1", "http://h:1/***"},
      {"files/0a1b2c.jpg", "***"},
      {"", ""},
  };
  for (const auto& a : whole) EXPECT_EQ(Log::maskAddress(a.in), a.out) << a.in;

  // Every line is masked, whoever writes it.
  std::vector<std::string> lines;
  // setSink returns the previous sink, which is restored after one line. The line reaches the sink
  // already masked.
  auto old = Log::setSink([&](const std::string& line) { lines.push_back(line); });
  Log::info(" new download task, http://h/m.do?key=9f8e7d");
  Log::setSink(old);
  EXPECT_EQ(lines, std::vector<std::string>{"Info: new download task, http://h/m.do?key=***"});
}

TEST(Log, MasksAReplyNestedFarDeeperThanTheStackWouldHold) {
  // 200000 levels of arrays around one object. The test passes only if maskSecrets handles them
  // without one stack frame per level, as the test name states.
  const std::size_t depth = 200000;
  const std::string text = std::string(depth, '[') + R"({"token":"t","url":"/m.do?key=k"})" + std::string(depth, ']');
  // Built without the depth limit the client reads replies with, on purpose.
  const auto deep = nlohmann::json::parse(text);
  const auto masked = Log::maskSecrets(deep);
  const nlohmann::json* at = &masked;
  // Walks down by pointer and checks that each level is still an array with a single element.
  for (std::size_t i = 0; i < depth; ++i) {
    ASSERT_TRUE(at->is_array() && at->size() == 1u) << i;
    at = &(*at)[0];
  }
  EXPECT_EQ((*at)["token"], "***");
  EXPECT_EQ((*at)["url"], "/m.do?key=***");
}

TEST(Json, ParsesWithADepthLimit) {
  // n opening brackets followed by n closing ones give nesting depth n.
  const auto nested = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  // The limit is inclusive: exactly kMaxDepth parses, and one more is discarded.
  EXPECT_FALSE(platform::json::parse(nested(platform::json::kMaxDepth)).is_discarded());
  EXPECT_TRUE(platform::json::parse(nested(platform::json::kMaxDepth + 1)).is_discarded());
  EXPECT_TRUE(platform::json::parse(nested(50000)).is_discarded());
  // 100000 unclosed braces must be refused instead of exhausting the stack or memory.
  EXPECT_TRUE(platform::json::parse(std::string(100000, '{')).is_discarded());
  // Brackets inside texts, escaped quotes included, do not count.
  const std::string inText = R"({"a":"[[[[\"{{{{","b":[1]})";
  // The outer object and the array [1] give depth 2. Brackets inside the string, and those after
  // its escaped quote, are not counted.
  EXPECT_EQ(platform::json::nestingDepth(inText, 10), 2u);
  // An explicit limit of 2 accepts this text, which is exactly 2 deep.
  EXPECT_EQ(platform::json::parse(inText, 2)["b"], nlohmann::json::array({1}));
  // Truncated or empty input is discarded, not accepted as null.
  EXPECT_TRUE(platform::json::parse("{\"a\":", 8).is_discarded());
  EXPECT_TRUE(platform::json::parse("", 8).is_discarded());
}

TEST(Json, IsOneValueWithNothingButWhitespaceAfterIt) {
  using namespace std::string_literals;
  // The "s" literals keep their embedded NUL bytes. A raw NUL before, after or inside a value
  // makes the text not JSON, while a byte-order mark and trailing whitespace are allowed.
  const struct {
    std::string text;
    bool json;
  } cases[] = {
      {R"({"errorcode":0})", true},
      {"{\"errorcode\":0} \r\n\t", true},
      {"\xEF\xBB\xBF[1]", true},  // a byte-order mark before it
      {"{\"errorcode\":0}\0"s, false},
      {"{\"errorcode\":0}\0{\"errorcode\":3}"s, false},
      {"{\"errorcode\":0}\0\xff junk"s, false},
      {"[1]  \0"s, false},
      {"\0[1]"s, false},
      {"{\"a\":\"x\0y\"}"s, false},  // unescaped inside a text, too
      {R"({"a":"x\u0000y"})", true},  // escaped it is a character like any other
      {R"({"errorcode":0}{"errorcode":1})", false},
      {R"({"errorcode":0} x)", false},
      {R"([1],)", false},
  };
  for (const auto& c : cases) {
    // The error_handler_t::replace argument lets the failure message dump texts holding invalid
    // UTF-8, such as the 0xff case, without throwing.
    EXPECT_EQ(!platform::json::parse(c.text).is_discarded(), c.json) << nlohmann::json(c.text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  }
}

// What was read is kept for the process, follows every write, and is forgotten with the
// entry; it is never taken for another service's entry.
TEST(Keychain, ReadsAreRememberedAndFollowWrites) {
  fstest::Harness h;
  // Unknown before any read. A read that finds nothing moves the account to No, and a write moves
  // it to Yes.
  EXPECT_EQ(Keychain::kept("k"), Keychain::Kept::Unknown);
  EXPECT_EQ(Keychain::get("k"), std::nullopt);
  EXPECT_EQ(Keychain::kept("k"), Keychain::Kept::No);
  Keychain::set("k", "one");
  EXPECT_EQ(Keychain::kept("k"), Keychain::Kept::Yes);
  Keychain::set("k", "two");
  // A second write replaces the remembered value.
  EXPECT_EQ(Keychain::get("k"), "two");
  const std::string service = Keychain::service();
  // Under another service name, what was read or written for the first service is neither
  // remembered nor found.
  Keychain::setService(service + "-other");
  EXPECT_EQ(Keychain::kept("k"), Keychain::Kept::Unknown);
  EXPECT_EQ(Keychain::get("k"), std::nullopt);
  Keychain::setService(service);
  EXPECT_EQ(Keychain::get("k"), "two");
  // A removal forgets the account entirely: it returns to Unknown, not No.
  Keychain::remove("k");
  EXPECT_EQ(Keychain::kept("k"), Keychain::Kept::Unknown);
  EXPECT_EQ(Keychain::get("k"), std::nullopt);
}

// A slow Secret Service never holds up the writer: with the queue busy, writes return at
// once and reads see the latest value (also once the in-memory answers are dropped); the
// entries are in the Secret Service after the writes land, and leave it with the test.
TEST(Keychain, WritesLandOnTheirQueueAndReadsSeeThemMeanwhile) {
  // Declared outside the scope so the second harness can check the first harness's service after
  // the first harness has ended.
  std::string service;
  {
    fstest::Harness h;
    service = Keychain::service();
    std::promise<void> go;
    // Holds the "keychain" queue until go is set, so the writes below stay queued.
    SerialQueue::named("keychain").async([held = go.get_future().share()] { held.wait(); });
    Keychain::set("k", "one");
    Keychain::set("k", "two");
    Keychain::set("gone", "x");
    Keychain::remove("gone");
    // The four calls leave two writes counted in flight while the queue is held.
    EXPECT_EQ(Keychain::writesInFlight(), 2);
    EXPECT_EQ(Keychain::get("k"), "two");
    // Even with the in-memory answers dropped, reads see the queued value, so reads consult the
    // pending writes.
    Keychain::clearMemoryFallback();
    EXPECT_EQ(Keychain::get("k"), "two");
    EXPECT_EQ(Keychain::get("gone"), std::nullopt);
    go.set_value();
    // finishWrites waits for the queued writes to land once the queue is released.
    Keychain::finishWrites();
    EXPECT_EQ(Keychain::writesInFlight(), 0);
    Keychain::clearMemoryFallback();
    EXPECT_EQ(Keychain::get("k"), "two");
    EXPECT_TRUE(Keychain::usingSecretService());
    EXPECT_EQ(Keychain::get("gone"), std::nullopt);
  }
  fstest::Harness h;
  // Points the keychain at the first harness's service, so the check looks where the entries were
  // written.
  Keychain::setService(service);
  EXPECT_EQ(Keychain::get("k"), std::nullopt) << "the test's entries removed at its end";
}

// No lock is held through a call to the Secret Service: while a write waits in its call
// (a stalled service), a read of an entry not yet known reaches the service and is
// answered. The stall ends once the read is answered (or after a minute, so that a read
// that waits for the write cannot hang the test).
TEST(Keychain, AReadIsAnsweredWhileAWriteWaitsInItsCallToTheService) {
  fstest::Harness h;
  std::promise<void> writing, read;
  auto readDone = read.get_future().share();
  std::atomic<bool> answeredWhileHeld{false};
  std::atomic<int> lookupsWhileHeld{0};
  std::atomic<bool> held{false};
  // The hook runs for each Secret Service call. A store for "slow" blocks inside it until the read
  // is answered or a minute passes.
  Keychain::setServiceCallHookForTesting([&](const std::string& call, const std::string& account) {
    // Counts lookups for "session" made while the store is blocked.
    if (call == "lookup" && account == "session" && held) ++lookupsWhileHeld;
    if (call != "store" || account != "slow") return;
    held = true;
    writing.set_value();
    answeredWhileHeld = readDone.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    held = false;
  });
  // Removes the hook when the test body exits, so later tests run without it.
  struct Unhook {
    ~Unhook() { Keychain::setServiceCallHookForTesting(nullptr); }
  } unhook;
  // set returns at once, and the store then runs on the keychain queue.
  Keychain::set("slow", "written");
  // Waits until the store is inside its service call before reading.
  writing.get_future().wait();
  EXPECT_EQ(Keychain::get("session"), std::nullopt);
  read.set_value();
  Keychain::finishWrites();
  // True only if the read finished before the store's wait ran out.
  EXPECT_TRUE(answeredWhileHeld.load()) << "the read waited for the write";
  EXPECT_EQ(lookupsWhileHeld.load(), 1) << "the read asked the service itself";
  Keychain::clearMemoryFallback();
  // The stalled store still lands, and after memory is dropped the value is read from the service.
  EXPECT_EQ(Keychain::get("slow"), "written");
}

TEST(Localization, TableOfTheLanguageElseFallbackElseTheKeyItself) {
  fstest::Harness h;
  const std::string resources = h.sandbox() + "/resources";
  std::filesystem::create_directories(resources + "/i18n");
  // The en table has one text entry and one entry that is a number.
  std::ofstream(resources + "/i18n/en.json") << R"({"拍照": "Take photo", "n": 3})";
  // Valid JSON, but an array rather than an object, so it gives no translations.
  std::ofstream(resources + "/i18n/xx.json") << "[1, 2]";
  // Saved and restored at the end, so later tests see the original resource path.
  const std::string saved = Sandbox::resourcePath();
  Sandbox::setResourcePath(resources);
  struct Case {
    std::string language, key, fallback, expected;
  } cases[] = {
      {"en", "拍照", "", "Take photo"},      // translated
      {"en", "选图", "", "选图"},            // no entry: the key
      {"en", "选图", "Pick", "Pick"},        // no entry: the fallback
      {"en", "n", "", "n"},                  // not a text: ignored
      {"xx", "拍照", "", "拍照"},            // not an object
      {"de", "拍照", "", "拍照"},            // no table
      {"../en", "拍照", "", "拍照"},         // a tag never names another path
  };
  for (const auto& c : cases) {
    Localization::setLanguage(c.language);
    EXPECT_EQ(Localization::lookup(c.key, c.fallback), c.expected) << c.language << " " << c.key;
  }
  Localization::setLanguage("en");
  // localized looks a key up in the current language.
  EXPECT_EQ(localized("拍照"), "Take photo");
  Sandbox::setResourcePath(saved);
  // Leaves the language at zh-Hans for the tests that follow.
  Localization::setLanguage("zh-Hans");
}
