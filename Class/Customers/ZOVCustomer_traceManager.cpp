/*
 * Builds the requests for a customer's visits and followers, sends them through the base Manager's
 * list, status and detail calls, and turns each reply object into a ZOVCustomer_trace or
 * ZOVCustomer_follower record. Every request starts from accountParameters() and adds only its own
 * fields, each number sent as decimal text. List replies are bound one element at a time by the
 * static bindTrace or bindFollower. The two add calls report to the delegate through
 * traceDelegate, which is looked up when the reply arrives, so by then a missing delegate, or one
 * of another kind, just means the result is dropped.
 */
#include "Customers/ZOVCustomer_traceManager.h"

#include "Core/ReplyValue.h"
#include "platform/foundation/text.h"

using nlohmann::json;
namespace text = platform::text;

namespace {

// Reply readers shared by both records: whole numbers from numbers or a text's leading
// digits (0 when missing or null), texts as sent or a number's whole digits (empty when
// missing or null).
std::int32_t wholeAt(const json& e, const char* key) { return ReplyValue::integer32(ReplyValue::at(e, key)); }
std::string textAt(const json& e, const char* key) {
  return ReplyValue::wholeText(ReplyValue::at(e, key)).value_or("");
}

}  // namespace

void ZOVCustomer_traceManager::getCustomertraceList(std::int32_t customerId, std::int32_t staffId, std::int32_t page,
                                                    std::int32_t pageSize) {
  json params = accountParameters();
  if (customerId > 0) params["customerId"] = text::formatInt(customerId);
  if (staffId > 0) params["staffId"] = text::formatInt(staffId);
  // Page and page size are always sent, unlike the ids; for example, page 3 goes as "3".
  params["page"] = text::formatInt(page);
  params["pageSize"] = text::formatInt(pageSize);
  // The converter returns platform::Object so one sendListCall signature serves both record kinds;
  // it captures nothing because bindTrace is static.
  sendListCall(kTraceListPath, params, [](const json& e) -> std::shared_ptr<platform::Object> { return bindTrace(e); });
}

void ZOVCustomer_traceManager::createCustomertrace(const ZOVCustomer_trace& trace) {
  // The callback gets the status text and fetches the delegate only at that point.
  sendStatusCall(kTraceAddPath, traceParameters(trace), [this](const std::string& t) {
    if (auto d = traceDelegate()) d->finishCreateCustomertrace(t);
  });
}

void ZOVCustomer_traceManager::createFollower(const ZOVCustomer_follower& follower) {
  json params = accountParameters();
  // Both ids go unconditionally, unlike the list calls' filters, so an id of 0 is sent as "0".
  params["customerId"] = text::formatInt(follower.customerId);
  params["followersUserId"] = text::formatInt(follower.userId);
  sendDetailCall(kFollowerAddPath, params, [this](const json& ret) {
    auto d = traceDelegate();
    if (!d) return;
    // Accepted without the follower object: the server did add one, but a record made of
    // nothing would show as a blank tile. The delegate hears of the add without a record.
    d->finishCreateFollower(ret.is_object() ? bindFollower(ret) : nullptr);
  });
}

void ZOVCustomer_traceManager::getFollowerList(std::int32_t customerId) {
  json params = accountParameters();
  if (customerId > 0) params["customerId"] = text::formatInt(customerId);
  sendListCall(kFollowerListPath, params,
               [](const json& e) -> std::shared_ptr<platform::Object> { return bindFollower(e); });
}

// Static, so it reads nothing but the record and the account parameters; an optional or empty
// field leaves its key out rather than sending a blank value.
json ZOVCustomer_traceManager::traceParameters(const ZOVCustomer_trace& t) {
  json params = accountParameters();
  params["customerId"] = text::formatInt(t.customerId);
  params["content"] = t.content;
  params["address"] = t.address;
  params["longitude"] = text::formatDouble(t.longitude);
  params["latitude"] = text::formatDouble(t.latitude);
  if (t.imageIndex) params["imageIndexList"] = *t.imageIndex;  // an empty list goes as []
  // An empty voice or video index is left out, rather than sent as an empty text.
  if (!t.voiceIndex.empty()) params["voiceIndex"] = t.voiceIndex;
  if (!t.videoIndex.empty()) params["videoIndex"] = t.videoIndex;
  return params;
}

// Fields missing from the reply keep the readers' defaults of 0 and empty text; videoIndex is
// never read back, so it stays empty.
std::shared_ptr<ZOVCustomer_trace> ZOVCustomer_traceManager::bindTrace(const json& e) {
  auto t = std::make_shared<ZOVCustomer_trace>();
  t->traceID = wholeAt(e, "id");
  t->updateTime = wholeAt(e, "updateTime");
  t->addTime = wholeAt(e, "addTime");
  t->msgNum = wholeAt(e, "msgNum");
  t->userId = wholeAt(e, "userId");
  t->instructionNum = wholeAt(e, "instructionNum");
  t->companyId = wholeAt(e, "companyId");
  t->del = wholeAt(e, "del");
  t->address = textAt(e, "address");
  t->userName = textAt(e, "userName");
  t->content = textAt(e, "content");
  t->chargeAvatar = textAt(e, "chargeAvatar");
  t->latitude = ReplyValue::real(ReplyValue::at(e, "latitude"));
  t->longitude = ReplyValue::real(ReplyValue::at(e, "longitude"));
  // Without an array, imageIndex stays unset; an empty array gives an empty list, which keeps the
  // same two cases apart that traceParameters sends. Booleans and entries wholeText cannot read
  // are dropped, e.g. [12, "a7", true] gives {"12", "a7"}.
  if (const json& list = ReplyValue::at(e, "imageIndexList"); list.is_array()) {
    t->imageIndex.emplace();
    for (const json& id : list)
      if (auto s = ReplyValue::wholeText(id); s && !id.is_boolean()) t->imageIndex->push_back(*s);
  }
  // Only a text is taken here: a number under "voiceIndex" leaves it empty, unlike the fields read
  // through textAt.
  if (const json& voice = ReplyValue::at(e, "voiceIndex"); voice.is_string()) t->voiceIndex = voice.get<std::string>();
  return t;
}

std::shared_ptr<ZOVCustomer_follower> ZOVCustomer_traceManager::bindFollower(const json& e) {
  auto f = std::make_shared<ZOVCustomer_follower>();
  f->followerId = wholeAt(e, "id");
  f->addTime = wholeAt(e, "addTime");
  f->userId = wholeAt(e, "userId");
  f->updateTime = wholeAt(e, "updateTime");
  f->del = wholeAt(e, "del");
  f->customerId = wholeAt(e, "customerId");
  f->realname = textAt(e, "realname");
  f->avatar = textAt(e, "avatar");
  return f;
}

// This yields nullptr when the delegate is not a ZOVCustomer_traceManagerDelegate, and each
// callback checks for that before reporting.
std::shared_ptr<ZOVCustomer_traceManagerDelegate> ZOVCustomer_traceManager::traceDelegate() const {
  return std::dynamic_pointer_cast<ZOVCustomer_traceManagerDelegate>(delegate());
}
