#pragma once
// Pictures served by the stand-in server (in-process, loopback) for the download tests,
// with the faults those tests need: an error status, a body that breaks off half-way, an
// answer held back.
#include <memory>
#include <set>
#include <string>

#include "Model/PhotoObj.h"
#include "platform/net/file_download.h"
#include "server/pictures.h"
#include "support/server_fixture.h"

namespace fstest {

// A picture reference with an id and an address.
inline std::shared_ptr<PhotoObj> pictureRef(const std::string& poid, const std::string& url) {
  auto p = std::make_shared<PhotoObj>();
  p->setPoid(poid);
  p->setImgURL(url);
  return p;
}

class PictureHost {
 public:
  PictureHost() = default;
  ~PictureHost() {
    platform::net::FileDownload::closeIdleConnections();
    release();
  }
  PictureHost(const PictureHost&) = delete;
  PictureHost& operator=(const PictureHost&) = delete;

  standin::Server& server() { return fixture_.server(); }
  static std::string path(const std::string& name) { return "pictures/test/" + name; }
  std::string url(const std::string& name) const { return fixture_.url(path(name)); }

  void put(const std::string& name, const std::string& bytes) { standin::pictures::put(server(), path(name), bytes); }
  // The next answer for the picture carries this status and an error page.
  void answerNext(const std::string& name, int status) {
    if (status == 500) {
      server().addFault(standin::Fault::serverErrorPage(path(name)));
      return;
    }
    standin::Reply page;
    page.status = status;
    page.contentType = "text/html; charset=utf-8";
    page.body = "<html><body>error " + std::to_string(status) + "</body></html>";
    server().addFault(standin::Fault::answer(page, path(name)));
  }
  // The next answer breaks off half-way through the body.
  void dropNext(const std::string& name) { standin::pictures::dropNext(server(), path(name)); }
  // Answers for the picture are held back until release().
  void stall(const std::string& name) {
    server().addFault(standin::Fault::stall(path(name), -1));
    stalled_.insert(path(name));
  }
  void release() {
    if (stalled_.empty()) return;
    stalled_.clear();
    server().clearFaults();
    server().releaseStalls();
  }
  // Requests that reached a held-back picture (each is held until release()).
  int stalledCount() {
    int n = 0;
    for (const auto& p : stalled_) n += static_cast<int>(server().requestCount(p));
    return n;
  }
  int requests(const std::string& name) { return static_cast<int>(server().requestCount(path(name))); }
  // The Range header of the latest request for the picture ("" without one).
  std::string lastRange(const std::string& name) {
    auto all = server().requests(path(name));
    return all.empty() ? std::string() : all.back().range;
  }

 private:
  ServerFixture fixture_;
  std::set<std::string> stalled_;
};

}  // namespace fstest
