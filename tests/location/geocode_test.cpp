#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include "platform/location/geocode_search.h"
#include "server/geocode.h"
#include "support/harness.h"

using namespace platform::location;

namespace {

// The geocoding route on a loopback server of its own, plus routes that misbehave.
class GeocodeServer {
 public:
  // Every route is registered before the listening thread starts. bind_to_any_port lets the system
  // pick a free loopback port and returns it, so no fixed port is needed.
  GeocodeServer() {
    fsserver::registerGeocodeRoute(server_);
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      // The body would read as a success if parsed, so the ServiceError expected for this route
      // can only come from the 500 status.
      res.set_content(R"({"status":0,"result":{"formatted_address":"x"}})", "application/json");
    });
    server_.Get("/html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>maintenance</html>", "text/html");
    });
    server_.Get("/empty-address", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"status":0,"result":{"formatted_address":"","city":"x"}})", "application/json");
    });
    server_.Get("/odd-status", [](const httplib::Request&, httplib::Response& res) {
      // The status here is the string "0", not the number 0, and the tests expect this to be a
      // service error, not a success.
      res.set_content(R"({"status":"0","result":{"formatted_address":"x"}})", "application/json");
    });
    // Blocks the handler until the destructor sets release_, so the timeout test can run out its
    // clock while the request is still open.
    server_.Get("/stuck", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return release_; });
      res.set_content("{}", "application/json");
    });
    // One request per connection, so that stopping does not wait for idle keep-alives.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that is running.
    while (!server_.is_running()) std::this_thread::yield();
  }
  // Releasing comes first, because a handler still blocked in /stuck would keep stop() and join()
  // waiting forever. The flag is set under the mutex so the wait predicate cannot miss it between
  // its check and its sleep.
  ~GeocodeServer() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

// Collects each callback's result and error code in arrival order, so tests can count answers and
// inspect them after driving the harness.
struct Answers : GeocodeSearchDelegate {
  struct Answer {
    ReverseGeocodeResult result;
    int code;
  };
  std::vector<Answer> answers;
  void onGetAddrResult(GeocodeSearch&, const ReverseGeocodeResult& result, int errorCode) override {
    answers.push_back({result, errorCode});
  }
};

// Clearing the environment variable leaves setServiceUrl as the only source of the service
// address. Both members are shared_ptrs, so a test can drop the search while its Answers stays
// alive to show nothing arrived.
struct Fixture {
  std::shared_ptr<GeocodeSearch> search = std::make_shared<GeocodeSearch>();
  std::shared_ptr<Answers> answers = std::make_shared<Answers>();
  Fixture() {
    ::unsetenv("FIELDSTAFF_GEOCODER_URL");
    search->setDelegate(answers);
  }
};

// A loopback port nobody listens on: bound without listening, then closed again.
int closedPort() {
  // Binding with sin_port left at zero makes the system choose a free port, which getsockname
  // reads back. Once the socket is closed, nothing listens there, so a connection to it is
  // refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // sin_port is in network byte order, hence ntohs.
  return ntohs(addr.sin_port);
}

const Coordinate kNanshan{22.5401, 113.9342};
const Coordinate kDongguan{23.0300, 113.7600};

}  // namespace

TEST(GeocodeSearch, AddressesFromTheServiceWithAllOrSomeComponents) {
  fstest::Harness h;
  GeocodeServer server;
  Fixture f;
  // setServiceUrl is static and sets the service for every GeocodeSearch, so each test sets it
  // before asking.
  GeocodeSearch::setServiceUrl(server.url("/geocode/reverse"));
  ASSERT_TRUE(f.search->reverseGeocode(kNanshan));
  // Both requests are in flight together and may be answered in either order. The sort by latitude
  // puts Nanshan (22.54) before Dongguan (23.03).
  ASSERT_TRUE(f.search->reverseGeocode(kDongguan));  // two at once, each answered
  ASSERT_TRUE(h.runUntil([&] { return f.answers->answers.size() == 2; }));
  std::sort(f.answers->answers.begin(), f.answers->answers.end(),
            [](const auto& a, const auto& b) { return a.result.location.latitude < b.result.location.latitude; });

  const auto& nanshan = f.answers->answers[0];
  EXPECT_EQ(nanshan.code, kGeocodeNoError);
  EXPECT_EQ(nanshan.result.location, kNanshan);
  EXPECT_EQ(nanshan.result.address, "广东省深圳市南山区深南大道");
  EXPECT_EQ(nanshan.result.addressDetail.province, "广东省");
  EXPECT_EQ(nanshan.result.addressDetail.city, "深圳市");
  EXPECT_EQ(nanshan.result.addressDetail.district, "南山区");

  const auto& dongguan = f.answers->answers[1];
  EXPECT_EQ(dongguan.code, kGeocodeNoError);
  EXPECT_EQ(dongguan.result.address, "广东省东莞市东城路");
  EXPECT_EQ(dongguan.result.addressDetail.city, "东莞市");
  // The route leaves district out for Dongguan (checked in the last test), and the result shows an
  // absent field as an empty string.
  EXPECT_EQ(dongguan.result.addressDetail.district, "");
}

TEST(GeocodeSearch, FailuresOfTheServiceCarryNoAddress) {
  fstest::Harness h;
  GeocodeServer server;
  struct Case {
    std::string url;
    Coordinate where;
    int code;
  };
  const Case cases[] = {
      {server.url("/geocode/reverse"), {48.8566, 2.3522}, kGeocodeResultNotFound},  // far from every place
      {server.url("/broken"), kNanshan, kGeocodeServiceError},
      {server.url("/html"), kNanshan, kGeocodeServiceError},
      {server.url("/empty-address"), kNanshan, kGeocodeServiceError},
      {server.url("/odd-status"), kNanshan, kGeocodeServiceError},
      {server.url("/no-such-route"), kNanshan, kGeocodeServiceError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // A fresh Fixture per case keeps answers from one case out of the next.
    Fixture f;
    GeocodeSearch::setServiceUrl(c.url);
    ASSERT_TRUE(f.search->reverseGeocode(c.where));
    ASSERT_TRUE(h.runUntil([&] { return !f.answers->answers.empty(); }));
    // runUntil stops at the first answer; this size check catches a second callback for the same
    // request.
    ASSERT_EQ(f.answers->answers.size(), 1u);
    EXPECT_EQ(f.answers->answers[0].code, c.code);
    EXPECT_EQ(f.answers->answers[0].result.address, "");
    EXPECT_EQ(f.answers->answers[0].result.addressDetail.city, "");
  }
}

TEST(GeocodeSearch, UnreachableServiceAndTimeOut) {
  fstest::Harness h;
  {
    // The port is found and closed before the request, so the connection is refused and the code
    // is NetworkError.
    const int port = closedPort();
    Fixture f;
    GeocodeSearch::setServiceUrl("http://127.0.0.1:" + std::to_string(port) + "/geocode/reverse");
    ASSERT_TRUE(f.search->reverseGeocode(kNanshan));
    ASSERT_TRUE(h.runUntil([&] { return !f.answers->answers.empty(); }));
    EXPECT_EQ(f.answers->answers[0].code, kGeocodeNetworkError);
  }
  GeocodeServer server;
  Fixture f;
  GeocodeSearch::setServiceUrl(server.url("/stuck"));
  // The five-second timeout runs on the harness clock. At 4.9 seconds nothing has arrived; the
  // next 0.1 reaches 5 and the Timeout answer comes while /stuck is still blocked. It still
  // carries the asked location.
  f.search->setTimeout(5);
  ASSERT_TRUE(f.search->reverseGeocode(kNanshan));
  h.advance(4.9);
  EXPECT_TRUE(f.answers->answers.empty());
  h.advance(0.1);
  ASSERT_EQ(f.answers->answers.size(), 1u);
  EXPECT_EQ(f.answers->answers[0].code, kGeocodeTimeout);
  EXPECT_EQ(f.answers->answers[0].result.location, kNanshan);
}

TEST(GeocodeSearch, WithoutAUsableServiceNothingIsAccepted) {
  fstest::Harness h;
  Fixture f;
  // Empty, non-http schemes, unparsable text and http with no host are each refused synchronously
  // with false.
  const std::string urls[] = {"", "file:///etc/passwd", "ftp://127.0.0.1/geocode", "not a url", "http://"};
  for (const auto& url : urls) {
    GeocodeSearch::setServiceUrl(url);
    EXPECT_FALSE(f.search->reverseGeocode(kNanshan)) << url;
  }
  GeocodeSearch::setServiceUrl("http://127.0.0.1:9/geocode/reverse");
  // Latitude 91 lies past the pole and NaN is no number. Both are refused before any request, so
  // even 30 more seconds bring no callback.
  EXPECT_FALSE(f.search->reverseGeocode({91, 116.4}));
  EXPECT_FALSE(f.search->reverseGeocode({39.9, NAN}));
  h.advance(30);
  EXPECT_TRUE(f.answers->answers.empty());

  // The environment names the service when nothing was set here.
  GeocodeSearch::setServiceUrl("");
  ::setenv("FIELDSTAFF_GEOCODER_URL", "http://127.0.0.1:9/geocode/reverse", 1);
  // With the URL set to empty, serviceUrl() falls back to the environment variable.
  EXPECT_EQ(GeocodeSearch::serviceUrl(), "http://127.0.0.1:9/geocode/reverse");
  ::unsetenv("FIELDSTAFF_GEOCODER_URL");
}

TEST(GeocodeSearch, ADestroyedSearchReportsNothing) {
  fstest::Harness h;
  GeocodeServer server;
  Fixture f;
  GeocodeSearch::setServiceUrl(server.url("/geocode/reverse"));
  // Both searches ask the same thing at once. The witness's answer marks a point by which the
  // server has had time to reply to both, and 30 more seconds follow.
  Fixture witness;  // asks the same at the same time and lives on
  ASSERT_TRUE(f.search->reverseGeocode(kNanshan));
  ASSERT_TRUE(witness.search->reverseGeocode(kNanshan));
  // Dropping the only shared_ptr to the search while its request is in flight.
  f.search.reset();
  ASSERT_TRUE(h.runUntil([&] { return !witness.answers->answers.empty(); }));
  h.advance(30);
  EXPECT_TRUE(f.answers->answers.empty());
}

TEST(StandInGeocoder, NearestPlaceWithinReachAndTheRoute) {
  fstest::Harness h;
  ASSERT_GE(fsserver::geocodePlaces().size(), 12u);
  const auto* nanshan = fsserver::nearestPlace(kNanshan.latitude, kNanshan.longitude);
  ASSERT_NE(nanshan, nullptr);
  EXPECT_EQ(nanshan->district, "南山区");
  const auto* haidian = fsserver::nearestPlace(39.99, 116.31);
  ASSERT_NE(haidian, nullptr);
  EXPECT_EQ(haidian->district, "海淀区");
  // No place lies within reach of Paris, so the lookup returns nullptr.
  EXPECT_EQ(fsserver::nearestPlace(48.8566, 2.3522), nullptr);

  const auto answer = fsserver::reverseGeocodeAnswer(kDongguan.latitude, kDongguan.longitude);
  EXPECT_EQ(answer["status"], 0);
  // The Dongguan place has no district, and the answer omits the key rather than sending an empty
  // one.
  EXPECT_FALSE(answer["result"].contains("district"));

  GeocodeServer server;
  // Recovers the port by stripping the fixed prefix from url(""), then talks to the route
  // directly.
  httplib::Client client("127.0.0.1", std::stoi(server.url("").substr(std::string("http://127.0.0.1:").size())));
  // The queries have both parameters missing, lng missing, a non-numeric lat, a latitude past 90,
  // and trailing text after a number. Each must get a 400 whose JSON body has status 2.
  for (const char* query : {"", "?lat=22.5", "?lat=abc&lng=113.9", "?lat=95&lng=113.9", "?lat=22.5&lng=113.9x"}) {
    auto res = client.Get((std::string("/geocode/reverse") + query).c_str());
    ASSERT_TRUE(res) << query;
    EXPECT_EQ(res->status, 400) << query;
    EXPECT_EQ(nlohmann::json::parse(res->body)["status"], 2) << query;
  }
}
