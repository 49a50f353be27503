// The HTTP client's form request against the stand-in server over loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/form_request.h"
#include "server/signing.h"
#include "support/harness.h"
#include "support/raw_http_peer.h"
#include "support/server_fixture.h"

using platform::net::Failure;
using platform::net::FormRequest;
using platform::net::PostFormat;

namespace {

// The route that addEcho serves and most tests post to; the fixture's url, requests and
// requestCount are all keyed by this same path.
const char* kPath = "API/spot/probe/echo.do";

// Answers with what it received.
void addEcho(fstest::ServerFixture& s) {
  s->routes().add(kPath, standin::Access::Open, [](standin::Context& c) {
    nlohmann::json fields = nlohmann::json::array();
    // Fields go into a JSON array of [key, value] pairs rather than an object, so repeated keys
    // and their arrival order reach the reply intact; the reply also carries how many file parts
    // arrived.
    for (const auto& [k, v] : c.request.fields) fields.push_back({k, v});
    return standin::success({{"fields", fields}, {"files", c.request.files.size()}});
  });
}

// Filled in by the two handlers: finished and failed count calls, so a test can require exactly
// one handler to have run exactly once, and request keeps the request object the handler was
// given.
struct Outcome {
  int finished = 0;
  int failed = 0;
  bool onMainLoop = false;
  std::shared_ptr<FormRequest> request;
};

// The handlers capture out by reference, so out must outlive any handler call; each test keeps it
// on its stack and runs the loop until one of its counters moves.
std::shared_ptr<FormRequest> makeRequest(const std::string& url, Outcome& out) {
  auto r = FormRequest::requestWithURL(url);
  r->setRequestMethod("POST");
  r->setDidFinishHandler([&out](const auto& req) {
    ++out.finished;
    // Only the finish handler records its thread; the exact-texts test requires it to run on the
    // main loop's thread.
    out.onMainLoop = platform::MainLoop::main().isMainThread();
    out.request = req;
  });
  r->setDidFailHandler([&out](const auto& req) {
    ++out.failed;
    out.request = req;
  });
  return r;
}

}  // namespace

// Every byte outside A–Z, a–z, 0–9 and -._~ becomes %XX with upper-case hex: space gives %20, not
// +; "中" is the UTF-8 bytes E4 B8 AD; an embedded NUL is encoded, not treated as the end.
TEST(FormRequest, PercentEncodeKeepsOnlyTheUnreservedSet) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a+b c", "a%2Bb%20c"},
      {"{\"k\":\n}", "%7B%22k%22%3A%0A%7D"},
      {"*'()!/?&=", "%2A%27%28%29%21%2F%3F%26%3D"},
      {"中", "%E4%B8%AD"},
      {std::string("\0\xff", 2), "%00%FF"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::net::percentEncode(c.in), c.out) << c.in;
}

TEST(FormRequest, PostedFieldsKeepOrderAndRepeatedKeys) {
  // The request is never started, so nothing is sent to port 1; only the stored fields and the
  // built body are checked.
  auto r = FormRequest::requestWithURL("http://127.0.0.1:1/x");
  r->addPostValue("data", "first");
  r->addPostValue("token", "t");
  r->addPostValue("data", "second");
  // Lookup gives the first value stored for a key and matches case exactly; a key never added
  // gives nullopt.
  EXPECT_EQ(r->getPostValueforKey("data"), "first");
  EXPECT_EQ(r->getPostValueforKey("Data"), std::nullopt);
  EXPECT_EQ(r->getPostValueforKey("nothing"), std::nullopt);
  auto body = r->buildPostBody();
  ASSERT_TRUE(body);
  // The body keeps insertion order and sends the duplicate key twice.
  EXPECT_EQ(body->bytes, "data=first&token=t&data=second");
  EXPECT_EQ(body->contentType.rfind("application/x-www-form-urlencoded", 0), 0u);
  // A data part with an empty content type is stored as application/octet-stream, and having any
  // part switches the body to multipart.
  r->addData("x", "a.bin", "", "file");
  EXPECT_EQ(r->getFileData().at(0).contentType, "application/octet-stream");
  EXPECT_EQ(r->buildPostBody()->contentType.rfind("multipart/form-data", 0), 0u);
}

TEST(FormRequest, ServerReceivesTheExactTextsInOrder) {
  fstest::Harness h;
  fstest::ServerFixture s;
  addEcho(s);
  Outcome out;
  auto r = makeRequest(s.url(kPath), out);
  // The value mixes what form encoding must escape (+, space, &, =, %, newline, Chinese), so any
  // lossy step shows in the fields the server decodes.
  const std::string data = "{\n  \"text\" : \"a+b c & d=e%20\",\n  \"名字\" : \"中文\"\n}";
  r->addPostValue("data", data);
  r->addPostValue("token", "abc");
  r->addPostValue("data", "again");
  r->startAsynchronous();
  // Handlers never run inside startAsynchronous, only on a later turn of the loop.
  EXPECT_EQ(out.finished, 0);  // never inside start
  ASSERT_TRUE(h.runUntil([&] { return out.finished + out.failed > 0; }));
  ASSERT_EQ(out.finished, 1) << out.request->errorText();
  EXPECT_TRUE(out.onMainLoop);
  EXPECT_EQ(out.request, r);
  EXPECT_EQ(r->responseStatusCode(), 200);
  auto record = s->requests(kPath);
  ASSERT_EQ(record.size(), 1u);
  // The server saw all three fields in the order sent, the repeated key included.
  EXPECT_EQ(record[0].fields,
            (std::vector<std::pair<std::string, std::string>>{{"data", data}, {"token", "abc"}, {"data", "again"}}));
}

TEST(FormRequest, FilePartsAlwaysGoMultipart) {
  fstest::Harness h;
  fstest::ServerFixture s;
  addEcho(s);
  const std::string path = platform::Sandbox::join(platform::Sandbox::tmp(), "picture.jpg");
  // CRLF, a boundary-like line and a NUL inside the file make any body that isn't length-exact
  // corrupt it; the server must receive it byte for byte.
  const std::string jpeg = std::string("\xff\xd8\xff\xe0 picture \r\n--not-a-boundary") + '\0' + " end";
  std::ofstream(path, std::ios::binary) << jpeg;
  Outcome out;
  auto r = makeRequest(s.url(kPath), out);
  // URL-encoded is asked for, yet the file parts still force multipart.
  r->setPostFormat(PostFormat::URLEncoded);
  r->setMinionID("1773106200");
  r->addPostValue("data", "{\"a\" : \"b+c\"}");
  r->addPostValue("token", "tok");
  r->addFile(path, "picture.jpg", "", "file");
  r->addData("AMR", "voice \"1\".amr", "audio/amr", "voice");
  r->startAsynchronous();
  ASSERT_TRUE(h.runUntil([&] { return out.finished + out.failed > 0; }));
  ASSERT_EQ(out.finished, 1);
  // The value set with setMinionID reads back unchanged after the request finishes.
  EXPECT_EQ(r->minionID(), "1773106200");
  auto rec = s->requests(kPath).at(0);
  EXPECT_EQ(rec.contentType.rfind("multipart/form-data", 0), 0u);
  EXPECT_EQ(rec.fields, (std::vector<std::pair<std::string, std::string>>{{"data", "{\"a\" : \"b+c\"}"},
                                                                            {"token", "tok"}}));
  ASSERT_EQ(rec.files.size(), 2u);
  EXPECT_EQ(rec.files[0].key, "file");
  EXPECT_EQ(rec.files[0].fileName, "picture.jpg");
  EXPECT_EQ(rec.files[0].contentType, "application/octet-stream");
  EXPECT_EQ(rec.files[0].content, jpeg);
  EXPECT_EQ(rec.files[1].contentType, "audio/amr");
  EXPECT_EQ(rec.files[1].content, "AMR");

  // A file that cannot be read fails with FileUnreadable and sends nothing: the path's count stays
  // at the one earlier request.
  Outcome missing;
  auto bad = makeRequest(s.url(kPath), missing);
  bad->addFile(path + ".gone", "gone.jpg", "", "file");
  bad->startAsynchronous();
  ASSERT_TRUE(h.runUntil([&] { return missing.failed > 0; }));
  EXPECT_EQ(bad->failure(), Failure::FileUnreadable);
  EXPECT_EQ(s->requestCount(kPath), 1u);
}

// Any HTTP status that arrives, 404 and 500 included, goes to the finish handler; the failure
// handler is kept for transport faults.
TEST(FormRequest, EveryAnswerFinishesWhateverItsStatusAndCompressedOnesAreInflated) {
  fstest::Harness h;
  fstest::ServerFixture s;
  addEcho(s);
  const std::string big = nlohmann::json({{"errorcode", 0}, {"ret", std::string(5000, 'x')}}).dump();
  // A gzip-compressed reply under a non-JSON content type: responseData must be the uncompressed
  // big text.
  standin::Reply gz;
  gz.contentType = "application/octet-stream";
  gz.body = big;
  gz.gzip = true;
  struct Case {
    const char* name;
    standin::Fault fault;
    int status;
    std::string body;  // empty: only the status is checked
  };
  standin::Reply status404;
  status404.status = 404;
  status404.body = "{\"errorcode\":4}";
  std::vector<Case> cases = {
      {"error page", standin::Fault::serverErrorPage(kPath), 500, ""},
      {"not found", standin::Fault::answer(status404, kPath), 404, "{\"errorcode\":4}"},
      {"gzip", standin::Fault::answer(gz, kPath), 200, big},
  };
  for (auto& c : cases) {
    s->addFault(c.fault);
    Outcome out;
    auto r = makeRequest(s.url(kPath), out);
    r->startAsynchronous();
    ASSERT_TRUE(h.runUntil([&] { return out.finished + out.failed > 0; })) << c.name;
    ASSERT_EQ(out.finished, 1) << c.name << ": " << r->errorText();
    EXPECT_EQ(r->responseStatusCode(), c.status) << c.name;
    if (!c.body.empty()) EXPECT_EQ(r->responseData(), c.body) << c.name;
  }
  // Long JSON answers come compressed when the client accepts it.
  s->routes().add("API/spot/probe/big.do", standin::Access::Open,
                  [](standin::Context&) { return standin::success(std::string(4000, 'y')); });
  Outcome out;
  auto r = makeRequest(s.url("API/spot/probe/big.do"), out);
  r->startAsynchronous();
  ASSERT_TRUE(h.runUntil([&] { return out.finished > 0; }));
  // The client advertised gzip in Accept-Encoding, and the inflated answer parses back to the 4000
  // y's.
  EXPECT_NE(s->requests("API/spot/probe/big.do").at(0).acceptEncoding.find("gzip"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(r->responseData())["ret"], std::string(4000, 'y'));
}

TEST(FormRequest, TransportFailuresGoToTheFailureHandler) {
  fstest::Harness h;
  fstest::ServerFixture s;
  addEcho(s);
  // A port that was free a moment ago and is closed now.
  std::string closedURL;
  {
    // Starting and then stopping a server leaves a loopback URL on a port with nothing listening,
    // so connecting is refused.
    standin::Server gone;
    gone.start();
    closedURL = gone.baseURL() + kPath;
    gone.stop();
  }
  // The dropped case sends its POST, which the server records, then gets no answer.
  s->addFault(standin::Fault::drop(kPath));
  struct Case {
    const char* name;
    std::string url;
    Failure failure;
  };
  // Non-HTTP schemes, a missing host and a relative URL all end as InvalidURL, still delivered
  // through the failure handler.
  const std::vector<Case> cases = {
      {"dropped", s.url(kPath), Failure::ConnectionFailed},
      {"refused", closedURL, Failure::ConnectionFailed},
      {"file scheme", "file:///etc/hostname", Failure::InvalidURL},
      {"ftp scheme", "ftp://127.0.0.1/x", Failure::InvalidURL},
      {"no host", "http:///API/spot/x.do", Failure::InvalidURL},
      {"relative", "API/spot/x.do", Failure::InvalidURL},
  };
  for (const auto& c : cases) {
    Outcome out;
    auto r = makeRequest(c.url, out);
    r->startAsynchronous();
    ASSERT_TRUE(h.runUntil([&] { return out.finished + out.failed > 0; })) << c.name;
    EXPECT_EQ(out.failed, 1) << c.name;
    EXPECT_EQ(out.finished, 0) << c.name;
    EXPECT_EQ(r->failure(), c.failure) << c.name;
    EXPECT_FALSE(r->errorText().empty()) << c.name;
  }
  // The dropped POST reached the server once, so it was not retried.
  EXPECT_EQ(s->requestCount(kPath), 1u) << "the dropped POST was sent once";
  // Every request, failed or finished, has left the in-flight count.
  EXPECT_EQ(FormRequest::inFlightCount(), 0);
}

// libcurl sends a request again on a fresh connection when a reused one dies before any
// answer byte. For a POST the server may have acted on it already: it must fail instead.
TEST(FormRequest, APostWhoseReusedConnectionDiesIsNotSentAgain) {
  fstest::Harness h;
  using Action = fstest::RawHttpPeer::Action;
  // The peer's actions in order: answer the first request, then close the connection on the next
  // without answering, while request b rides the kept-alive connection.
  fstest::RawHttpPeer peer({Action::Answer, Action::CloseUnanswered});
  Outcome first, second;
  auto a = makeRequest(peer.url("/API/spot/instruction/add.do"), first);
  a->addPostValue("data", "one");
  a->startAsynchronous();
  ASSERT_TRUE(h.runUntil([&] { return first.finished + first.failed > 0; }));
  ASSERT_EQ(first.finished, 1) << a->errorText();

  auto b = makeRequest(peer.url("/API/spot/instruction/add.do"), second);
  b->addPostValue("data", "two");
  b->startAsynchronous();
  ASSERT_TRUE(h.runUntil([&] { return second.finished + second.failed > 0; }));
  EXPECT_EQ(second.failed, 1);
  EXPECT_EQ(b->failure(), Failure::ConnectionFailed);
  const auto got = peer.requests();
  // Two requests in total means the second POST was not sent again on a new connection.
  ASSERT_EQ(got.size(), 2u) << "the POST was sent again";
  EXPECT_EQ(got[1].first, "POST /API/spot/instruction/add.do");
  EXPECT_EQ(got[1].second, "data=two");
}

TEST(FormRequest, ATimedOutOrCancelledRequestClosesItsConnection) {
  fstest::Harness h;
  // Both ways of ending must close the socket from the client side, which is what closedByClient
  // counts.
  for (const bool timesOut : {true, false}) {
    SCOPED_TRACE(timesOut ? "time-out" : "cancel");
    fstest::RawHttpPeer peer({fstest::RawHttpPeer::Action::HoldUntilClientCloses});
    Outcome out;
    auto r = makeRequest(peer.url("/API/spot/x.do"), out);
    r->setTimeOutSeconds(12);
    r->startAsynchronous();
    ASSERT_TRUE(h.runUntil([&] { return peer.requests().size() == 1; }));
    if (timesOut) {
      // At 11.9 virtual seconds the 12-second limit hasn't passed, so nothing has failed and the
      // socket is open; 0.2 more crosses it.
      h.advance(11.9);
      EXPECT_EQ(out.failed, 0);
      EXPECT_EQ(peer.closedByClient(), 0);
      h.advance(0.2);
      EXPECT_EQ(out.failed, 1);
      EXPECT_EQ(r->failure(), Failure::TimedOut);
    } else {
      r->cancel();
    }
    EXPECT_TRUE(h.runUntil([&] { return peer.closedByClient() == 1; }));
    h.advance(30);
    // Thirty more seconds bring no further handler call: one failure for the time-out, none at all
    // for cancel.
    EXPECT_EQ(out.finished + out.failed, timesOut ? 1 : 0);
  }
}

TEST(FormRequest, RedirectsAreFollowedForGetOnlyAndOnlyToHttp) {
  fstest::Harness h;
  fstest::ServerFixture s;
  addEcho(s);
  const std::string moved = "API/spot/probe/moved.do";
  struct Case {
    const char* name;
    const char* method;
    std::string location;
    int finished;
    int status;
    std::size_t targetRequests;
  };
  // GET follows the 302 to the echo route (200, one request there); POST gets the 302 itself as
  // its answer; a GET redirected to ftp or file fails with InvalidURL and never reaches the echo
  // route.
  const std::vector<Case> cases = {
      {"GET follows", "GET", s.url(kPath), 1, 200, 1},
      {"POST stays", "POST", s.url(kPath), 1, 302, 0},
      {"GET to ftp", "GET", "ftp://127.0.0.1/x", 0, 0, 0},
      {"GET to file", "GET", "file:///etc/hostname", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the record per case makes requestCount count only this case's requests.
    s->clearRecord();
    standin::Reply redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", c.location}};
    redirect.body = "moved";
    s->addFault(standin::Fault::answer(redirect, moved));
    Outcome out;
    auto r = makeRequest(s.url(moved), out);
    r->setRequestMethod(c.method);
    r->startAsynchronous();
    ASSERT_TRUE(h.runUntil([&] { return out.finished + out.failed > 0; }));
    EXPECT_EQ(out.finished, c.finished) << r->errorText();
    if (c.finished) EXPECT_EQ(r->responseStatusCode(), c.status);
    else EXPECT_EQ(r->failure(), Failure::InvalidURL);
    EXPECT_EQ(s->requestCount(kPath), c.targetRequests);
  }
}

TEST(FormRequest, TimeOutRunsOnVirtualTime) {
  fstest::Harness h;
  fstest::ServerFixture s;
  addEcho(s);
  s->addFault(standin::Fault::stall(kPath));
  Outcome out;
  auto r = makeRequest(s.url(kPath), out);
  r->setTimeOutSeconds(12);
  r->startAsynchronous();
  // The clock starts only once the stalled server holds the request; advance moves the harness's
  // virtual time, not the wall clock.
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kPath) == 1; }));
  h.advance(11.9);
  EXPECT_EQ(out.failed, 0);
  h.advance(0.2);
  EXPECT_EQ(out.failed, 1);
  EXPECT_EQ(r->failure(), Failure::TimedOut);
  // The answer that comes after all is ignored.
  s->releaseStalls();
  // runUntil gives up after 0.3 and returns false, since the late answer never reaches the finish
  // handler.
  EXPECT_FALSE(h.runUntil([&] { return out.finished > 0; }, 0.3));
}

TEST(FormRequest, NoHandlerRunsAfterCancelDetachOrTheOwnersDeath) {
  fstest::Harness h;
  fstest::ServerFixture s;
  addEcho(s);
  int calls = 0;
  auto counting = [&](const std::string& url) {
    auto r = FormRequest::requestWithURL(url);
    r->setRequestMethod("POST");
    r->setDidFinishHandler([&](const auto&) { ++calls; });
    r->setDidFailHandler([&](const auto&) { ++calls; });
    return r;
  };
  // The owner dies while its request waits on the server.
  s->addFault(standin::Fault::stall(kPath));
  // The request is tied to an owner that is released while the server holds the answer; once
  // stalls are released its handlers must not run.
  auto orphan = counting(s.url(kPath));
  auto owner = std::make_shared<int>(0);
  orphan->setOwner(owner);
  orphan->startAsynchronous();
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kPath) == 1; }));
  owner.reset();
  s->releaseStalls();

  auto cancelled = counting(s.url(kPath));
  auto detached = counting(s.url(kPath));
  // Its failure would be delivered on a later loop turn, so a cancel right after start still keeps
  // that handler from running.
  auto invalid = counting("ftp://x/");  // would fail on the next turn of the loop
  for (auto& r : {cancelled, detached, invalid}) r->startAsynchronous();
  cancelled->cancel();
  detached->clearDelegatesAndCancel();
  invalid->cancel();
  // A request nobody holds any more still runs to its end (the caller let it go).
  auto released = counting(s.url(kPath));
  released->startAsynchronous();
  // Releasing the caller's last reference does not stop it: its finish is the one call the test
  // expects.
  released.reset();
  ASSERT_TRUE(h.runUntil([&] { return calls == 1; }));
  EXPECT_TRUE(h.runUntil([] { return FormRequest::inFlightCount() == 0; })) << FormRequest::inFlightCount();
  // Thirty more virtual seconds bring no late call from the cancelled, detached or orphaned
  // requests.
  h.advance(30);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(cancelled->isCancelled());
}
