/*
 * Sends the comment add and list calls with the signed-in account's user and company ids, and
 * hands each reply to the delegate as plain text or as a vector of ZOVComment. Both calls return
 * at once; the results arrive later through the lambdas.
 */
#include "Home/ZOVCommentManager.h"

#include "platform/foundation/text.h"

using nlohmann::json;
namespace text = platform::text;

void ZOVCommentManager::addComment(const std::optional<std::string>& content, std::int32_t refId,
                                   std::int32_t refType) {
  // refId and refType go as decimal text, e.g. 1 becomes "1"; a missing content goes as an empty
  // text.
  const json params = {{"userId", accountUserId()},
                       {"companyId", accountCompanyId()},
                       {"content", content.value_or("")},
                       {"refId", text::formatInt(refId)},
                       {"refType", text::formatInt(refType)}};
  sendStatusCall(kAddPath, params, [this](const std::string& reply) {
    if (auto d = commentDelegate()) d->finishAddComment(reply);
  });
}

void ZOVCommentManager::getcommentList(std::int32_t refId, std::int32_t refType) {
  const json params = {{"userId", accountUserId()},
                       {"refId", text::formatInt(refId)},
                       {"companyId", accountCompanyId()},
                       {"refType", text::formatInt(refType)}};
  // A body that is no reply at all is a failure like any other unreadable list, never an
  // empty list: the screen would show "no comments" for comments it could not read.
  sendListCall(
      kListPath, params, [](const json& e) -> std::shared_ptr<platform::Object> { return ZOVComment::fromReply(e); },
      [this](const RecordList& list) {
        // A null from fromReply, or any record that is not a ZOVComment, fails the cast and is
        // left out, so the list can be shorter than the reply.
        std::vector<std::shared_ptr<ZOVComment>> comments;
        comments.reserve(list.size());
        for (const auto& r : list)
          if (auto c = std::dynamic_pointer_cast<ZOVComment>(r)) comments.push_back(std::move(c));
        if (auto d = commentDelegate()) d->finishGetCommentList(comments);
      });
}

// A delegate that is not a CommentManagerDelegate gives null, and both replies are then dropped.
std::shared_ptr<CommentManagerDelegate> ZOVCommentManager::commentDelegate() const {
  return std::dynamic_pointer_cast<CommentManagerDelegate>(delegate());
}
