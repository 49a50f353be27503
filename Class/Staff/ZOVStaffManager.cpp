/*
 * Builds the staff requests and passes them to the base manager's send calls. The list calls turn
 * each returned entry into a ZOVStaff through bindObj. The trace and department calls wrap each
 * raw row as a reply entry and pass the rows to the delegate's finishGetList. addStaff sends
 * either an add or a modify, depending on the staff's id, and passes the reply text to a
 * StaffManagerDelegate. Integer parameters are sent as text through formatInt.
 */
#include "Staff/ZOVStaffManager.h"

#include "platform/foundation/text.h"

using nlohmann::json;
namespace text = platform::text;

namespace {

std::shared_ptr<platform::Object> readStaff(const json& entry) { return ZOVStaffManager::bindObj(entry); }

}  // namespace

void ZOVStaffManager::getAddressList(std::int32_t page, std::int32_t pageSize, std::int32_t customerId) {
  // The directory is always the caller's own company's: no "companyId" goes.
  json params = {{"userId", accountUserId()}};
  // A page below 1 is left out of the request.
  if (page >= 1) params["page"] = text::formatInt(page);
  // customerId is sent only together with a page size of 1 or more; a pageSize of 0 sends neither.
  if (pageSize >= 1) {
    params["pageSize"] = text::formatInt(pageSize);
    params["customerId"] = text::formatInt(customerId);
  }
  sendListCall(kListPath, params, readStaff);
}

void ZOVStaffManager::getSubordinateStaffList(std::int32_t staffId, bool checkStaff) {
  json params = accountParameters();
  if (staffId >= 1) params["id"] = text::formatInt(staffId);
  // The flag is sent as the text "true" or "false".
  params["checkStaff"] = checkStaff ? "true" : "false";
  sendListCall(kSubordinatePath, params, readStaff);
}

void ZOVStaffManager::addStaff(const ZOVStaff& staff) {
  // An id of 1 or more modifies, and an id of 0 adds. If the delegate is not a
  // StaffManagerDelegate, the reply goes nowhere.
  sendStatusCall(staff.staffID() >= 1 ? kModifyPath : kAddPath, staffParameters(staff), [this](const std::string& t) {
    if (auto d = std::dynamic_pointer_cast<StaffManagerDelegate>(delegate())) d->finishAddStaff(t);
  });
}

void ZOVStaffManager::getStafftraceList(std::int32_t staffId, std::int32_t page, std::int32_t pageSize) {
  json params = accountParameters();
  if (staffId >= 1) params["staffId"] = text::formatInt(staffId);
  // Unlike getAddressList, page and pageSize are always sent, even when they are 0.
  params["page"] = text::formatInt(page);
  params["pageSize"] = text::formatInt(pageSize);
  sendRowsCall(kTracePath, params);
}

void ZOVStaffManager::getDepartmentList() { sendRowsCall(kDepartmentPath, accountParameters()); }

void ZOVStaffManager::sendRowsCall(const char* path, const json& params) {
  sendDetailCall(path, params, [this](const json& ret) {
    RecordList rows;
    // A reply that is not an array still reaches the delegate, as an empty list.
    if (ret.is_array())
      for (const auto& element : ret) rows.push_back(std::make_shared<ReplyEntry>(element));
    if (auto d = delegate()) d->finishGetList(rows);
  });
}

json ZOVStaffManager::staffParameters(const ZOVStaff& staff) {
  json params;
  if (staff.staffID() >= 1) params["id"] = text::formatInt(staff.staffID());
  // update overwrites keys, so if accountParameters has an "id", it replaces the staff's id.
  params.update(accountParameters());
  auto textIfAny = [&](const char* key, const std::string& value) {
    // Empty strings are left out of the request.
    if (!value.empty()) params[key] = value;
  };
  textIfAny("mobile", staff.mobile());
  textIfAny("avatar", staff.avatar());
  if (!staff.roleIds().empty()) params["roleIds"] = ZOVStaff::roleText(staff.roleIds());
  textIfAny("realname", staff.realname());
  textIfAny("email", staff.email());
  // position, depId and sex are always sent, even when they are empty or zero.
  params["position"] = staff.position();
  params["depId"] = text::formatInt(staff.depId());
  params["sex"] = text::formatInt(staff.sex());
  return params;
}

std::shared_ptr<ZOVStaff> ZOVStaffManager::bindObj(const json& entry) { return ZOVStaff::fromDirectory(entry); }
