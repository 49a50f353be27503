/*
 * Builds the requests to list, read and delete shared files, sends them through the base Manager's
 * list, detail and status calls, and turns each reply object into a ZOVShareResource with bindObj.
 * The list and delete calls assemble userId and companyId themselves, while the detail call starts
 * from accountParameters().
 */
#include "Customers/ZOVShareResourceManager.h"

#include "Core/ReplyValue.h"
#include "platform/foundation/text.h"

using nlohmann::json;
namespace text = platform::text;

void ZOVShareResourceManager::getResourceList(std::int32_t page, std::int32_t pageSize, std::int32_t customerId) {
  // Page and page size go as decimal text, e.g. page 2 as "2".
  json params = {{"userId", accountUserId()},
                 {"page", text::formatInt(page)},
                 {"companyId", accountCompanyId()},
                 {"pageSize", text::formatInt(pageSize)}};
  if (customerId > 0) params["customerId"] = text::formatInt(customerId);
  sendListCall(kListPath, params, [](const json& e) -> std::shared_ptr<platform::Object> { return bindObj(e); });
}

void ZOVShareResourceManager::getResourceDetail(std::int32_t resourceId) {
  json params = accountParameters();
  if (resourceId > 0) params["id"] = text::formatInt(resourceId);
  // The delegate is looked up when the reply arrives; one that is not a
  // ShareResourceManagerDelegate gets nothing.
  sendDetailCall(kDetailPath, params, [this](const json& ret) {
    if (auto d = std::dynamic_pointer_cast<ShareResourceManagerDelegate>(delegate()))
      d->finishGetResourceDetail(bindObj(ret));
  });
}

void ZOVShareResourceManager::deleteResource(std::int32_t resourceId) {
  const json params = {{"userId", accountUserId()}, {"id", text::formatInt(resourceId)}, {"companyId", accountCompanyId()}};
  // No callback is given, so the answer takes the base call's own route.
  sendStatusCall(kDeletePath, params);
}

// Every whole number goes through wholeText then intValue, so "id": 42 and "id": "42" both give
// 42.
std::shared_ptr<ZOVShareResource> ZOVShareResourceManager::bindObj(const json& e) {
  auto r = std::make_shared<ZOVShareResource>();
  auto textOf = [&](const char* key) { return ReplyValue::wholeText(ReplyValue::at(e, key)).value_or(""); };
  // Whole numbers go through their text, as every field of this record always has.
  auto whole = [&](const char* key) { return text::intValue(textOf(key)); };
  r->resourceID = whole("id");
  r->resourceName = textOf("resourceName");
  r->description = textOf("description");
  r->addTime = whole("addTime");
  r->updateTime = whole("updateTime");
  r->companyId = whole("companyId");
  r->del = whole("del");
  r->uploadUserId = whole("uploadUserId");
  r->uploadUserName = textOf("uploadUserName");
  r->title = textOf("title");
  r->resourceExt = textOf("resourceExt");
  r->resourceSize = textOf("resourceSize");
  r->resourceIndex = textOf("resourceIndex");
  // url is derived right after resourceIndex, so cacheFileName and isDownloaded always work from
  // this record's own address.
  r->url = ZOVShareResource::parsedURL(r->resourceIndex);
  r->isAttachment = whole("isAttachment");
  // The readers list is kept as received JSON, with no conversion.
  r->checkPeopleList = ReplyValue::at(e, "checkPeopleList");
  r->uncheckPeopleMsg = textOf("uncheckPeopleMsg");
  return r;
}
