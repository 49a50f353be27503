#pragma once
// The session codes handed out at sign-in. A request names no session: its "token" is
// the signature of its "data" under one of them, so finding the session means trying
// every live code. That is done with no lock held, and costs one pass over the data
// however many sessions live (`SignatureCheck`). A session unused for `idleSeconds` ends;
// its next request is refused as any ended session's is.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/routes.h"

namespace standin {

class Sessions {
 public:
  // `clock`: seconds on a steady clock (tests turn it by hand); empty: the system's.
  Sessions(double idleSeconds, std::function<double()> clock);

  // A new session for the person; a person keeps a few (several devices, or sign-ins
  // racing), the oldest ending first.
  std::string open(std::int64_t userId, std::int64_t companyId);
  void close(const std::string& code);
  void closeAll();
  std::size_t count() const;
  std::vector<Session> list() const;  // oldest first
  // The live session whose code makes `token` the signature of `data`; using it keeps it
  // alive.
  std::optional<Session> forSignature(std::string_view data, std::string_view token);

 private:
  struct Entry {
    Session session;
    double lastUsed = 0;
    std::uint64_t serial = 0;  // the order of opening
  };
  double now() const;
  void endIdle();  // with mutex_ held

  double idleSeconds_;
  std::function<double()> clock_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry> byCode_;
  std::uint64_t serial_ = 0;
};

}  // namespace standin
