/*
 * Turns customer actions into server calls. Each public method builds a parameter object, mostly
 * on top of accountParameters, and hands it with a path constant to the base's sendListCall,
 * sendDetailCall or sendStatusCall. Replies come back through callbacks that look up the delegate
 * as a customerManagerDelegate when the reply arrives, so a delegate that is gone or of another
 * type is told nothing. bindObj reads one reply object field by field into a ZOVCustomer, and
 * customerParameters goes the other way for createCustomer. Every number travels as text.
 */
#include "Customers/ZOVCustomerManager.h"

#include "Core/ReplyValue.h"
#include "platform/foundation/text.h"

using nlohmann::json;
namespace text = platform::text;

namespace {

// Adapts bindObj to the element reader sendListCall takes, so each list element becomes a
// ZOVCustomer record.
std::shared_ptr<platform::Object> readCustomer(const json& element) { return ZOVCustomerManager::bindObj(element); }

}  // namespace

void ZOVCustomerManager::getCustomerList(const std::string& name, const std::string& subName, std::int32_t status,
                                         std::int32_t page, std::int32_t pageSize, std::int32_t flag,
                                         const std::string& orderByStr) {
  json params = accountParameters();
  if (!name.empty()) params["name"] = name;
  if (!subName.empty()) params["subName"] = subName;
  if (!orderByStr.empty()) params["orderByStr"] = orderByStr;
  // A stage of -1 sends no "status" key at all, which asks for every stage.
  if (status != -1) params["status"] = text::formatInt(status);
  // Page, page size and range are sent on every call, whatever their values.
  params["page"] = text::formatInt(page);
  params["pageSize"] = text::formatInt(pageSize);
  params["flag"] = text::formatInt(flag);
  sendListCall(kListPath, params, readCustomer);
}

void ZOVCustomerManager::getCustomerDetail(std::int32_t customerId) {
  json params = accountParameters();
  // An id of 0 or below leaves "customerId" out of the request.
  if (customerId > 0) params["customerId"] = text::formatInt(customerId);
  sendDetailCall(kDetailPath, params, [this](const json& ret) {
    auto d = customerDelegate();
    // The delegate is looked up when the reply arrives, not when the call is made.
    if (!d) return;
    // A reply without the customer is no customer: showing a blank one as if it had been
    // fetched would let the form overwrite the real one with empty fields.
    if (!ret.is_object()) d->requestFailed(kDefaultFailure);
    else d->finishGeCustomerDetail(bindObj(ret));
  });
}

void ZOVCustomerManager::updateCustomerStats(std::int32_t status, std::int32_t customerId) {
  json params = accountParameters();
  params["status"] = text::formatInt(status);
  params["id"] = text::formatInt(customerId);
  sendStatusCall(kStatusPath, params, [this](const std::string& t) {
    if (auto d = customerDelegate()) d->finishupdateCustomerStats(t);
  });
}

void ZOVCustomerManager::createCustomer(const ZOVCustomer& customer) {
  sendStatusCall(kSavePath, customerParameters(customer), [this](const std::string& t) {
    if (auto d = customerDelegate()) d->finishCreateCustomer(t);
  });
}

void ZOVCustomerManager::bindCustomer(std::int32_t instructionId, std::int32_t customerId) {
  // Built without accountParameters: only the user id and the two ids go out.
  const json params = {{"userId", accountUserId()},
                       {"instructionId", text::formatInt(instructionId)},
                       {"customerId", text::formatInt(customerId)}};
  sendStatusCall(kBindPath, params, [this](const std::string& t) {
    if (auto d = customerDelegate()) d->finishbindCustomer(t);
  });
}

// Text fields go out even when empty, so an emptied field is sent as an empty string; the name
// alone is left out when empty.
json ZOVCustomerManager::customerParameters(const ZOVCustomer& c) {
  json params = accountParameters();
  params["chargeAvatar"] = c.chargeAvatar;
  params["chargeName"] = c.chargeName;
  params["address"] = c.address;
  params["website"] = c.website;
  params["introduction"] = c.introduction;
  if (!c.name.empty()) params["name"] = c.name;
  params["longitude"] = text::formatDouble(c.longitude);
  params["latitude"] = text::formatDouble(c.latitude);
  params["status"] = text::formatInt(c.status);
  // A record made locally has customerID 0 and sends no "id".
  if (c.customerID > 0) params["id"] = text::formatInt(c.customerID);
  // Contacts go only as a non-empty array and exactly as the record holds them, "operate" marks
  // included; a null or empty list sends no key.
  if (c.customerContactEntityList.is_array() && !c.customerContactEntityList.empty())
    params["customerContactEntityList"] = c.customerContactEntityList;
  return params;
}

std::shared_ptr<ZOVCustomer> ZOVCustomerManager::bindObj(const json& e) {
  auto c = std::make_shared<ZOVCustomer>();
  // textOf falls back to "" when the key is missing or does not read as whole text; list keeps the
  // raw JSON value, which may be null.
  auto textOf = [&](const char* key) { return ReplyValue::wholeText(ReplyValue::at(e, key)).value_or(""); };
  auto whole = [&](const char* key) { return ReplyValue::integer32(ReplyValue::at(e, key)); };
  auto list = [&](const char* key) { return ReplyValue::at(e, key); };
  c->address = textOf("address");
  c->name = textOf("name");
  c->status = whole("status");
  c->addTime = whole("addTime");
  c->userId = whole("userId");
  c->instructionNum = whole("instructionNum");
  c->chargeName = textOf("chargeName");
  c->longitude = ReplyValue::real(ReplyValue::at(e, "longitude"));
  c->latitude = ReplyValue::real(ReplyValue::at(e, "latitude"));
  c->attachmentNum = whole("attachmentNum");
  c->traceNum = whole("traceNum");
  c->updateTime = whole("updateTime");
  // The reply's "id" key becomes customerID.
  c->customerID = whole("id");
  c->companyId = whole("companyId");
  c->del = whole("del");
  c->introduction = textOf("introduction");
  c->customerTraceEntityList = list("customerTraceEntityList");
  c->customerContactEntityList = list("customerContactEntityList");
  c->attachmentList = list("attachmentList");
  c->followerNum = whole("followerNum");
  c->contactNum = whole("contactNum");
  c->chargeAvatar = textOf("chargeAvatar");
  c->website = textOf("website");
  c->attachment = textOf("attachment");
  c->lastConnectTime = whole("lastConnectTime");
  return c;
}

// Null when there is no delegate or it is not a customerManagerDelegate.
std::shared_ptr<customerManagerDelegate> ZOVCustomerManager::customerDelegate() const {
  return std::dynamic_pointer_cast<customerManagerDelegate>(delegate());
}
