#pragma once
// The server client of comments: adds one comment to a work report (refType 1) or a
// customer visit (refType 2) and fetches the comments of one, in the order they were made.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Manager.h"
#include "Home/ZOVComment.h"

// Extends the one ManagerDelegate (a virtual base, as every feature delegate's is).
// A refused or unreadable add reaches finishGetNSString; a refused or unreadable list
// requestFailed(text).
class CommentManagerDelegate : public virtual ManagerDelegate {
 public:
  // Declared for the screens; nothing sends it.
  virtual void finishSetavatar(const std::string& text) {}
  // The add was taken: the server's text, or "操作成功".
  virtual void finishAddComment(const std::string& text) {}
  virtual void finishGetCommentList(const std::vector<std::shared_ptr<ZOVComment>>& list) {}
};

class ZOVCommentManager : public Manager {
 public:
  static constexpr const char* kAddPath = "API/spot/message/add.do";
  static constexpr const char* kListPath = "API/spot/message/list.do";

  ZOVCommentManager() = default;

  // Adds `content` ("" when none) to the report or visit `refId` of kind `refType`.
  void addComment(const std::optional<std::string>& content, std::int32_t refId, std::int32_t refType);
  void getcommentList(std::int32_t refId, std::int32_t refType);

 private:
  std::shared_ptr<CommentManagerDelegate> commentDelegate() const;
};
