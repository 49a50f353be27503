#pragma once
// The ways a report's comments can fail, for every screen that shows them: the send and the
// list, refused with and without a reason, unreadable, dropped, or met by an expired session
// (then replayed once). The list's failures show nothing.
#include <optional>
#include <string>
#include <vector>

#include "Home/ZOVCommentManager.h"
#include "server/server.h"

namespace fstest {

struct CommentFaultCase {
  const char* name;
  const char* path;                         // the send or the list
  std::optional<standin::Fault> fault;      // none: the sessions expire first
  std::optional<std::string> prompt;
  bool send() const { return path == std::string(ZOVCommentManager::kAddPath); }
};

inline std::vector<CommentFaultCase> commentFaultCases() {
  using standin::Fault;
  constexpr const char* add = ZOVCommentManager::kAddPath;
  constexpr const char* list = ZOVCommentManager::kListPath;
  return {
      {"send refused", add, Fault::refuse(3, "评论太频繁", add), "评论太频繁"},
      {"send refused, no msg", add, Fault::refuse(3, "", add), "操作失败"},
      {"send not JSON", add, Fault::notJson(add), "操作失败，请稍后再试"},
      {"send dropped", add, Fault::drop(add), "网络好像有点问题"},
      {"send after the session expired", add, std::nullopt, std::nullopt},
      {"list refused", list, Fault::refuse(3, "无权查看", list), std::nullopt},
      {"list refused, no msg", list, Fault::refuse(3, "", list), std::nullopt},
      {"list not JSON", list, Fault::notJson(list), std::nullopt},
      {"list dropped", list, Fault::drop(list), std::nullopt},
      {"list after the session expired", list, std::nullopt, std::nullopt},
  };
}

}  // namespace fstest
