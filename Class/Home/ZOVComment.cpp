/*
 * Builds one comment from an element of the comment list reply, reading whole numbers through
 * ReplyValue and texts through Manager::getString.
 */
#include "Home/ZOVComment.h"

#include "Core/Manager.h"
#include "Core/ReplyValue.h"

using nlohmann::json;

std::shared_ptr<ZOVComment> ZOVComment::fromReply(const json& o) {
  const json* user = ReplyValue::find(o, "userId");
  // Only an explicit null refuses the element; a missing "userId" passes and reads as 0.
  if (!o.is_object() || (user && user->is_null())) return nullptr;
  const auto whole = [&](const char* key) { return ReplyValue::integer32(ReplyValue::at(o, key)); };
  const auto text = [&](const char* key) { return Manager::getString(o, key).value_or(""); };
  auto c = std::make_shared<ZOVComment>();
  c->Commenid = whole("id");
  c->userId = whole("userId");
  c->content = text("content");
  c->addTime = whole("addTime");
  c->userName = text("userName");
  c->sex = whole("sex");
  c->updateTime = whole("updateTime");
  c->del = whole("del");
  c->refType = whole("refType");
  c->refId = whole("refId");
  // The avatar link goes through PhotoObj's setter rather than into a field of its own.
  c->setImgURL(text("userAvatar"));
  return c;
}
