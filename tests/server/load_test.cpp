// The stand-in server under load and abuse: idle and slow connections, slow readers of
// large answers, one peer opening too many, heads and bodies past their limits, many large
// bodies at once, a wrong token with a large body. Each case is one a plain
// thread-per-connection server with read-whole-then-check limits falls to.
#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/connections.h"
#include "server/pictures.h"
#include "server/server.h"
#include "server/signing.h"
#include "server/users.h"
#include "support/raw_http_client.h"
#include "support/server_fixture.h"

namespace {

using fstest::kLogin;

const char* kProbe = "API/spot/probe/get.do";

// The time a test gives an answer that should come at once; far past what any of these
// requests costs, far below the waits the faults caused.
constexpr double kPrompt = 3.0;

struct Running {
  explicit Running(standin::Server::Options options = {}) : server(std::move(options)) {
    standin::setPasswordIterations(1000);
    server.routes().add(kProbe, standin::Access::Open, [](standin::Context&) { return standin::success("ok"); });
    server.start();
  }
  // A plain request from 127.0.0.1, answered within kPrompt or not at all.
  httplib::Result get(const std::string& path = kProbe) {
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(std::chrono::duration<double>(kPrompt));
    client.set_read_timeout(std::chrono::duration<double>(kPrompt));
    return client.Get("/" + path);
  }
  standin::Server server;
};

std::vector<std::unique_ptr<fstest::RawHttpClient>> connect(int port, int count, const char* from) {
  std::vector<std::unique_ptr<fstest::RawHttpClient>> out;
  for (int i = 0; i < count; ++i) out.push_back(std::make_unique<fstest::RawHttpClient>(port, from));
  return out;
}

// A receive buffer so small that an answer of megabytes waits in the server while its
// client does not read.
constexpr int kLittle = 16 << 10;

// Bytes that show any piece out of place.
std::string patterned(std::size_t size, std::uint32_t seed) {
  std::string out(size, '\0');
  for (auto& ch : out) {
    seed = seed * 1664525u + 1013904223u;
    ch = static_cast<char>(seed >> 24);
  }
  return out;
}

std::string envelopeMsg(const std::string& answer) {
  const auto e = nlohmann::json::parse(fstest::RawHttpClient::body(answer), nullptr, false);
  return e.is_object() ? e.value("msg", "") : "";
}

}  // namespace

TEST(ServerConnections, WaitingConnectionsLeaveTheWorkersFree) {
  standin::Server::Options options;
  options.maxConnectionsPerPeer = 1000;  // the cap is not what is tested here
  options.idleTimeout = 60;
  options.readTimeout = 60;
  options.workers = 4;
  Running s(options);
  // Many connections that say nothing, and heads coming slowly from many peers.
  auto idle = connect(s.server.port(), 300, "127.0.0.2");
  std::vector<std::unique_ptr<fstest::RawHttpClient>> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<fstest::RawHttpClient>(s.server.port(), ("127.0.1." + std::to_string(i + 1)).c_str()));
    ASSERT_TRUE(slow.back()->send("GET /" + std::string(kProbe) + " HTTP/1.1\r\nHost: a\r\n"));
  }
  for (const auto& c : idle) ASSERT_TRUE(c->connected());
  auto r = s.get();
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
  // They are still open, and served when they finish.
  ASSERT_TRUE(idle.back()->send("GET /" + std::string(kProbe) + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  EXPECT_EQ(fstest::RawHttpClient::status(idle.back()->answer(kPrompt)), 200);
  for (auto& c : slow) {
    ASSERT_TRUE(c->send("\r\n"));
    EXPECT_EQ(fstest::RawHttpClient::status(c->answer(kPrompt)), 200);
  }
}

TEST(ServerConnections, TimeOutsEndIdleAndSlowConnections) {
  standin::Server::Options options;
  options.keepAlive = true;
  options.idleTimeout = 0.1;
  options.readTimeout = 0.3;
  Running s(options);
  const std::string head = "POST /" + std::string(kProbe) + " HTTP/1.1\r\nHost: a\r\nContent-Length: 40\r\n\r\n";
  struct Case {
    const char* name;
    std::string sent;     // at once
    std::string drip;     // then a byte at a time, each well within any per-read time-out
    int answeredStatus;   // the last answer before the close, 0 for none
  };
  const std::vector<Case> cases = {
      {"nothing sent", "", "", 0},
      {"a head sent slowly", "", head, 408},
      {"a body sent slowly", head, std::string(40, 'x'), 408},
      {"silent after an answer", "GET /" + std::string(kProbe) + " HTTP/1.1\r\nHost: a\r\n\r\n", "", 200},
  };
  for (const auto& c : cases) {
    fstest::RawHttpClient client(s.server.port());
    ASSERT_TRUE(client.send(c.sent)) << c.name;
    auto out = client.untilClosed(kPrompt, c.drip);
    EXPECT_TRUE(out.closed) << c.name;
    const auto last = out.received.rfind("HTTP/1.1 ");
    EXPECT_EQ(last == std::string::npos ? 0 : fstest::RawHttpClient::status(out.received.substr(last)),
              c.answeredStatus)
        << c.name << ": " << out.received;
  }
  EXPECT_EQ(s.server.requestCount(kProbe), 1u);
}

TEST(ServerConnections, OnePeerGetsNoMoreThanItsConnections) {
  standin::Server::Options options;
  options.idleTimeout = 60;
  Running s(options);
  const std::string head = "GET /" + std::string(kProbe) + " HTTP/1.1\r\nHost: a\r\n";
  // Heads that do not end: each would hold whatever serves it. Each has sent its bytes
  // before the next connects: none waits idle to be replaced.
  std::vector<std::unique_ptr<fstest::RawHttpClient>> held;
  for (int i = 0; i < 40; ++i) {
    held.push_back(std::make_unique<fstest::RawHttpClient>(s.server.port(), "127.0.0.2"));
    ASSERT_TRUE(held.back()->send(head));
  }
  // Another peer is served all the while.
  auto r = s.get();
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
  // Past the cap, connections close unanswered; within it, they are answered once their
  // heads end.
  const std::size_t cap = options.maxConnectionsPerPeer;
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (i < cap) {
      ASSERT_TRUE(held[i]->send("\r\n"));
      EXPECT_EQ(fstest::RawHttpClient::status(held[i]->answer(kPrompt)), 200) << i;
    } else {
      const auto out = held[i]->untilClosed(kPrompt);
      EXPECT_TRUE(out.closed && out.received.empty()) << i << ": " << out.received;
    }
  }
  // A peer that lets go of its connections gets new ones.
  held.clear();
  bool servedAgain = false;
  for (int attempt = 0; attempt < 100 && !servedAgain; ++attempt) {
    fstest::RawHttpClient again(s.server.port(), "127.0.0.2");
    again.send(head + "\r\n");
    servedAgain = fstest::RawHttpClient::status(again.answer(kPrompt)) == 200;
  }
  EXPECT_TRUE(servedAgain);
}

TEST(ServerConnections, AFullPeerGivesUpItsOldestIdleConnectionForANewOne) {
  standin::Server::Options options;
  options.idleTimeout = 60;
  Running s(options);
  const int cap = static_cast<int>(options.maxConnectionsPerPeer);
  // Other peers' idle connections, parked before the full peer's.
  std::vector<std::unique_ptr<fstest::RawHttpClient>> others;
  for (int peer = 1; peer <= 10; ++peer)
    for (auto& c : connect(s.server.port(), cap, ("127.0.3." + std::to_string(peer)).c_str()))
      others.push_back(std::move(c));
  // Phones behind one shared address, their connections left open.
  auto idle = connect(s.server.port(), cap, "127.0.0.3");
  for (const auto& c : idle) ASSERT_TRUE(c->connected());
  const auto lookedAt = standin::Connections::lookedAtToRetire();
  fstest::RawHttpClient newcomer(s.server.port(), "127.0.0.3");
  ASSERT_TRUE(newcomer.send("GET /" + std::string(kProbe) + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  EXPECT_EQ(fstest::RawHttpClient::status(newcomer.answer(kPrompt)), 200);
  // Only its own connections were looked at, not every parked one.
  EXPECT_EQ(standin::Connections::lookedAtToRetire() - lookedAt, 1u);
  // The oldest went, unanswered; the next is still open and served.
  const auto first = idle.front()->untilClosed(kPrompt);
  EXPECT_TRUE(first.closed && first.received.empty()) << first.received;
  ASSERT_TRUE(idle[1]->send("GET /" + std::string(kProbe) + " HTTP/1.1\r\nHost: a\r\n\r\n"));
  EXPECT_EQ(fstest::RawHttpClient::status(idle[1]->answer(kPrompt)), 200);
}

TEST(ServerConnections, BodiesArriveWithoutAWorkerAndOnesSlowerThanTheFloorAreCut) {
  const std::string head = "POST /" + std::string(kProbe) +
                           " HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                           "Content-Length: 1000\r\n\r\n";
  const std::string body = "data=" + std::string(995, 'x');
  {
    // A floor no test's sender falls under: the body may take its time, and holds no
    // worker meanwhile.
    standin::Server::Options options;
    options.workers = 1;
    options.readTimeout = 60;
    options.minBodyRate = 1;
    options.bodyGrace = 60;
    Running s(options);
    fstest::RawHttpClient slow(s.server.port(), "127.0.0.2");
    ASSERT_TRUE(slow.send(head + body.substr(0, 10)));
    auto r = s.get();
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    ASSERT_TRUE(slow.send(body.substr(10)));
    EXPECT_EQ(fstest::RawHttpClient::status(slow.answer(kPrompt)), 200);
  }
  {
    // A body slower than the floor is cut long before the request's deadline.
    standin::Server::Options options;
    options.readTimeout = 60;
    options.minBodyRate = 1e9;
    options.bodyGrace = 0;
    Running s(options);
    fstest::RawHttpClient slow(s.server.port(), "127.0.0.2");
    ASSERT_TRUE(slow.send(head + body.substr(0, 10)));
    const auto out = slow.untilClosed(kPrompt);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(fstest::RawHttpClient::status(out.received), 408) << out.received;
    EXPECT_EQ(envelopeMsg(out.received), "请求超时");
    // A body that comes whole is served under the same floor.
    fstest::RawHttpClient whole(s.server.port(), "127.0.0.2");
    ASSERT_TRUE(whole.send(head + body));
    EXPECT_EQ(fstest::RawHttpClient::status(whole.answer(kPrompt)), 200);
    EXPECT_EQ(s.server.requestCount(kProbe), 1u);
  }
}

TEST(ServerRequests, HeadsAndBodiesPastTheirLimitsAreRefusedBeforeTheyArrive) {
  standin::Server::Options options;
  options.maxBodyBytes = 1 << 20;
  Running s(options);
  std::string manyLines = "POST /" + std::string(kLogin) + " HTTP/1.1\r\n";
  for (int i = 0; i < 100; ++i) manyLines += "X-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
  struct Case {
    const char* name;
    std::string sent;  // never the whole request: the answer must not wait for the rest
    int status;
    const char* msg;
  };
  const std::vector<Case> cases = {
      {"request line", "POST /" + std::string(16 << 10, 'a'), 414, "请求无效"},
      {"header line", "POST /x HTTP/1.1\r\nX-Long: " + std::string(16 << 10, 'h'), 431, "请求无效"},
      {"head", manyLines, 431, "请求无效"},
      {"declared body", "POST /" + std::string(kLogin) +
                            " HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: 536870912\r\n\r\ndata=",
       413, "请求内容过大"},
      {"body of no said length", "POST /" + std::string(kLogin) +
                                     " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n5\r\ndata=",
       411, "请求无效"},
  };
  for (const auto& c : cases) {
    fstest::RawHttpClient client(s.server.port());
    ASSERT_TRUE(client.send(c.sent)) << c.name;
    auto out = client.untilClosed(kPrompt);
    EXPECT_TRUE(out.closed) << c.name;
    EXPECT_EQ(fstest::RawHttpClient::status(out.received), c.status) << c.name << ": " << out.received.substr(0, 200);
    EXPECT_EQ(envelopeMsg(out.received), c.msg) << c.name;
  }
  EXPECT_EQ(s.server.requestCount(), 0u);
  auto r = s.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

TEST(ServerSessions, AWrongTokenCostsOnePassOverTheDataHoweverManySessionsLive) {
  Running s;
  s.server.routes().add("API/spot/probe/signed.do", standin::Access::Signed,
                        [](standin::Context& c) { return standin::success({{"userId", c.session->userId}}); });
  for (int user = 1; user <= 200; ++user) s.server.openSession(user, 1);
  const std::string code = s.server.openSession(201, 1);
  // Every byte of it is escaped for the signature: three times its size.
  const std::string data = "{\"userId\":\"201\",\"x\":\"" + std::string(64 << 10, '%') + "\"}";
  httplib::Client client("127.0.0.1", s.server.port());
  client.set_read_timeout(std::chrono::duration<double>(kPrompt));
  struct Case {
    const char* name;
    std::string token;
    int errorcode;
  };
  for (const auto& c : std::vector<Case>{{"wrong", std::string(32, '0'), 1},
                                         {"right", standin::signatureFor(data, code), 0}}) {
    // The signature's escaping is a valid form encoding too.
    const std::string body = "data=" + standin::escapeForSignature(data) + "&token=" + c.token;
    const auto before = standin::signedTextBytes();
    auto r = client.Post("/API/spot/probe/signed.do", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r) << c.name << ": " << httplib::to_string(r.error());
    EXPECT_EQ(nlohmann::json::parse(r->body, nullptr, false).value("errorcode", -1), c.errorcode) << c.name;
    EXPECT_EQ(standin::signedTextBytes() - before, data.size()) << c.name;
  }
}

TEST(ServerConnections, SlowReadersHoldNoWorkerAndNoAnswerWhole) {
  standin::Server::Options options;
  options.workers = 1;  // each reader's answer is on its way before the next is served
  // The answers are read one after another, and the last waits untouched the whole time
  // the others take (over a minute in an instrumented build): no time-out, no floor may
  // cut a reader here.
  options.writeTimeout = 3600;
  options.minBodyRate = 1;
  options.bodyGrace = 3600;
  options.maxHeldBytes = 256 << 10;
  Running s(options);
  const std::string kept = patterned(8 << 20, 1), inMemory = patterned(6 << 20, 2);
  ASSERT_TRUE(standin::pictures::keep(s.server, "files/slow/kept.bin", kept, "application/octet-stream"));
  standin::pictures::put(s.server, "pictures/slow/held.png", inMemory);
  standin::users::NewUser person;
  person.mobile = "13900000301";
  person.password = "pw";
  standin::users::addUser(s.server.db(), person);
  const auto readWhole = standin::pictures::keptBytesReadWhole();
  struct Reader {
    const char* path;
    std::string range;
    int status;
    std::string body;
  };
  // More readers than workers, none reading past the head of its answer: a file from the
  // disk, part of it, and an answer held in memory, larger than the room left.
  const std::vector<Reader> readers = {
      {"files/slow/kept.bin", "", 200, kept},
      {"files/slow/kept.bin", "bytes=1000-", 206, kept.substr(1000)},
      {"files/slow/kept.bin", "bytes=-5000000", 206, kept.substr(kept.size() - 5000000)},
      {"pictures/slow/held.png", "", 200, inMemory},
  };
  std::vector<std::unique_ptr<fstest::RawHttpClient>> clients;
  std::vector<std::string> received;
  for (std::size_t i = 0; i < readers.size(); ++i) {
    clients.push_back(
        std::make_unique<fstest::RawHttpClient>(s.server.port(), i % 2 ? "127.0.0.2" : "127.0.0.3", kLittle));
    const auto& r = readers[i];
    ASSERT_TRUE(clients.back()->send("GET /" + std::string(r.path) + " HTTP/1.1\r\nHost: a\r\n" +
                                     (r.range.empty() ? "" : "Range: " + r.range + "\r\n") + "\r\n"));
    received.push_back(clients.back()->head(kPrompt));
    ASSERT_EQ(fstest::RawHttpClient::status(received.back()), r.status) << r.path << " " << r.range;
  }
  // A person signs in from elsewhere meanwhile.
  httplib::Client client("127.0.0.1", s.server.port());
  client.set_read_timeout(std::chrono::duration<double>(kPrompt));
  const std::string login = nlohmann::json({{"mobile", person.mobile}, {"password", "pw"}, {"iosToken", ""}}).dump();
  auto signIn = client.Post("/" + std::string(kLogin), httplib::Params{{"data", login}});
  ASSERT_TRUE(signIn) << httplib::to_string(signIn.error());
  EXPECT_EQ(nlohmann::json::parse(signIn->body, nullptr, false).value("errorcode", -1), 0) << signIn->body;
  // Every answer waits with its connection, and none is held whole in memory.
  const auto load = s.server.connectionLoad();
  EXPECT_EQ(load.sendingAnswers, readers.size());
  EXPECT_LE(load.mostHeldBytes, options.maxHeldBytes);
  // Each arrives whole once its client reads.
  for (std::size_t i = 0; i < readers.size(); ++i) {
    const std::string answer = clients[i]->answer(300, received[i]);
    EXPECT_TRUE(fstest::RawHttpClient::body(answer) == readers[i].body)
        << readers[i].path << " " << readers[i].range << ": " << fstest::RawHttpClient::body(answer).size();
  }
  // The file kept on disk went from there in pieces, never read whole.
  EXPECT_EQ(standin::pictures::keptBytesReadWhole() - readWhole, 0u);
}

TEST(ServerConnections, AReaderSlowerThanTheFloorIsCutOff) {
  standin::Server::Options options;
  options.writeTimeout = 60;
  options.minBodyRate = 1e12;  // a floor every reader falls under
  options.bodyGrace = 0;
  Running s(options);
  const std::string kept = patterned(8 << 20, 3);
  ASSERT_TRUE(standin::pictures::keep(s.server, "files/slow/kept.bin", kept, "application/octet-stream"));
  fstest::RawHttpClient reader(s.server.port(), "127.0.0.2", kLittle);
  ASSERT_TRUE(reader.send("GET /files/slow/kept.bin HTTP/1.1\r\nHost: a\r\n\r\n"));
  EXPECT_TRUE(reader.hungUp(kPrompt));
  const auto out = reader.untilClosed(kPrompt);
  EXPECT_TRUE(out.closed);
  EXPECT_LT(out.received.size(), kept.size());
  EXPECT_EQ(s.server.connectionLoad().sendingAnswers, 0u);
  // A small answer the socket takes at once is not cut.
  auto r = s.get();
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
}

TEST(ServerConnections, AReaderThatGoesAwayMidAnswerIsLetGo) {
  Running s;
  const std::string kept = patterned(8 << 20, 5);
  ASSERT_TRUE(standin::pictures::keep(s.server, "files/slow/kept.bin", kept, "application/octet-stream"));
  {
    // Its request whole and its side closed first, then gone with the answer coming and
    // unread (a reset): the server's next piece meets a closed connection.
    fstest::RawHttpClient reader(s.server.port(), "127.0.0.2", kLittle);
    ASSERT_TRUE(reader.send("GET /files/slow/kept.bin HTTP/1.1\r\nHost: a\r\n\r\n"));
    reader.finishSending();
    ASSERT_TRUE(reader.readable(kPrompt));
  }
  auto whole = s.get("files/slow/kept.bin");
  ASSERT_TRUE(whole) << httplib::to_string(whole.error());
  EXPECT_TRUE(whole->body == kept);
  EXPECT_EQ(s.server.connectionLoad().sendingAnswers, 0u);
}

TEST(ServerConnections, LargeBodiesWaitForRoomAndNoneIsLost) {
  standin::Server::Options options;
  options.maxHeldBytes = 256 << 10;
  Running s(options);
  const char* echo = "API/spot/probe/echo.do";
  s.server.routes().add(echo, standin::Access::Open, [](standin::Context& c) {
    const std::string* data = c.request.fieldValue("data");
    return standin::success(data ? data->size() : 0);
  });
  // Eight bodies, each more than a third of the room, all sent but their last byte, from
  // eight addresses.
  const std::string data = patterned(100 << 10, 4);
  std::string body = "data=";
  for (const char ch : data) body += "0123456789abcdef"[static_cast<unsigned char>(ch) % 16];
  const std::string head = "POST /" + std::string(echo) +
                           " HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  std::vector<std::unique_ptr<fstest::RawHttpClient>> senders;
  for (int i = 0; i < 8; ++i) {
    senders.push_back(
        std::make_unique<fstest::RawHttpClient>(s.server.port(), ("127.0.2." + std::to_string(i + 1)).c_str()));
    ASSERT_TRUE(senders.back()->send(head + body.substr(0, body.size() - 1)));
  }
  // A small request is answered while they hold the room.
  auto r = s.get();
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
  // Each is answered, whole, once its last byte comes.
  for (auto& c : senders) ASSERT_TRUE(c->send(body.substr(body.size() - 1)));
  for (auto& c : senders) {
    const std::string answer = c->answer(kPrompt);
    EXPECT_EQ(fstest::RawHttpClient::status(answer), 200) << answer.substr(0, 200);
    EXPECT_EQ(nlohmann::json::parse(fstest::RawHttpClient::body(answer), nullptr, false).value("ret", 0u), data.size());
  }
  const auto load = s.server.connectionLoad();
  EXPECT_LE(load.mostHeldBytes, options.maxHeldBytes);
  EXPECT_GE(load.mostHeldBytes, data.size());
  EXPECT_EQ(s.server.requestCount(echo), 8u);
}
