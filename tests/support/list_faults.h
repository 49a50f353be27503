#pragma once
// The failures every list screen is driven through: refused with and without "msg", a
// reply that is not JSON, a dropped connection, and an expired session (no fault: the
// session ends first and the request is replayed after the re-login). Each case names the
// prompt the screen shows, none for the replay.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "server/server.h"
#include "support/client_fixture.h"

namespace fstest {

struct ListFault {
  const char* name;
  std::optional<standin::Fault> fault;
  std::optional<std::string> prompt;
};

inline std::vector<ListFault> listFaults(const std::string& path) {
  using standin::Fault;
  return {
      {"refused", Fault::refuse(3, "无权查看", path), "无权查看"},
      {"refused without msg", Fault::answer(body(R"({"errorcode":3})"), path), "操作失败，请稍后再试"},
      {"not JSON", Fault::notJson(path), "操作失败，请稍后再试"},
      {"dropped", Fault::drop(path), "网络好像有点问题"},
      {"session expired", std::nullopt, std::nullopt},
  };
}

// Readies the server for the case, its record cleared: the fault, or every session ended.
// The requests of one ask: the expired session's is sent again after the re-login.
template <class ServerFixture>
void arm(ServerFixture& server, const ListFault& c) {
  server->clearRecord();
  if (c.fault) server->addFault(*c.fault);
  else server->expireSessions();
}
inline std::size_t sent(const ListFault& c, std::size_t asks) { return c.fault ? asks : asks + 1; }

}  // namespace fstest
