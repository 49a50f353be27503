#pragma once
// A bare HTTP server on a free loopback port for tests of the HTTP layer itself: routes
// are plain cpp-httplib handlers, answered on the server's own threads. Handlers can stall
// until release() (a server that does not answer).
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace fstest {

class LocalHttpServer {
 public:
  LocalHttpServer() {
    // No idle connections to wait for at shutdown.
    http.set_keep_alive_max_count(1);
    http.set_read_timeout(1);
    port_ = http.bind_to_any_port("127.0.0.1");
  }
  ~LocalHttpServer() {
    release();
    http.stop();
    if (thread_.joinable()) thread_.join();
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Starts answering (add the routes first).
  void start() {
    thread_ = std::thread([this] { http.listen_after_bind(); });
    // stop() is lost on a server that has not begun to listen yet.
    while (!http.is_running()) std::this_thread::yield();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Called by a handler: waits until release().
  void stall() {
    std::unique_lock lock(mutex_);
    ++stalled_;
    cv_.wait(lock, [this] { return released_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }
  int stalledCount() {
    std::lock_guard lock(mutex_);
    return stalled_;
  }

  httplib::Server http;

 private:
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
  int stalled_ = 0;
};

}  // namespace fstest
