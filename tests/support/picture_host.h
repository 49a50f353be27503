#pragma once
// Pictures served over loopback HTTP for the download tests, with the faults those tests
// need: an error status, a body that breaks off half-way, an answer held back.
#include <map>
#include <mutex>
#include <string>

#include "support/local_http_server.h"

namespace fstest {

class PictureHost {
 public:
  PictureHost() {
    server_.http.Get(R"(/pictures/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      answer(req.matches[1], req, res);
    });
    server_.start();
  }

  std::string url(const std::string& name) const { return server_.url("/pictures/" + name); }
  void put(const std::string& name, const std::string& bytes) { with([&] { files_[name].bytes = bytes; }); }
  // The next answer for the picture carries this status and an error page.
  void answerNext(const std::string& name, int status) { with([&] { files_[name].nextStatus = status; }); }
  // The next answer breaks off half-way through the body.
  void dropNext(const std::string& name) { with([&] { files_[name].dropNext = true; }); }
  // Answers for the picture are held back until release().
  void stall(const std::string& name) { with([&] { files_[name].stall = true; }); }
  void release() { server_.release(); }
  int stalledCount() { return server_.stalledCount(); }
  int requests(const std::string& name) {
    std::lock_guard lock(mutex_);
    return files_[name].requests;
  }
  // The Range header of the latest request for the picture ("" without one).
  std::string lastRange(const std::string& name) {
    std::lock_guard lock(mutex_);
    return files_[name].lastRange;
  }

 private:
  struct File {
    std::string bytes;
    int nextStatus = 0;
    bool dropNext = false;
    bool stall = false;
    int requests = 0;
    std::string lastRange;
  };

  template <class F>
  void with(F f) {
    std::lock_guard lock(mutex_);
    f();
  }

  void answer(const std::string& name, const httplib::Request& req, httplib::Response& res) {
    File file;
    {
      std::lock_guard lock(mutex_);
      auto it = files_.find(name);
      if (it == files_.end()) {
        res.status = 404;
        return;
      }
      File& f = it->second;
      ++f.requests;
      f.lastRange = req.get_header_value("Range");
      file = f;
      f.nextStatus = 0;
      f.dropNext = false;
    }
    if (file.stall) server_.stall();
    if (file.nextStatus != 0) {
      res.status = file.nextStatus;
      res.set_content("<html><body>error " + std::to_string(file.nextStatus) + "</body></html>", "text/html");
      return;
    }
    auto bytes = std::make_shared<std::string>(std::move(file.bytes));
    const bool drop = file.dropNext;
    // A provider with a length: the server cuts it to the Range asked for.
    res.set_content_provider(bytes->size(), "image/png",
                             [bytes, drop](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               if (drop && offset >= bytes->size() / 2) return false;
                               sink.write(bytes->data() + offset, std::min<std::size_t>(length, 16 * 1024));
                               return true;
                             });
  }

  LocalHttpServer server_;
  std::mutex mutex_;
  std::map<std::string, File> files_;
};

}  // namespace fstest
