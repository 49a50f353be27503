#pragma once
// The server client of the company directory: staff lists, those below a person, adding
// and changing a person, a person's sales records and the departments. No state of its
// own: the base keeps the requests, signs them, signs in again when the session has
// expired (and sends them once more), and reports transport failures.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Core/Manager.h"
#include "Model/ZOVStaff.h"

// A screen that wants to hear of a saved person implements this besides ManagerDelegate.
class StaffManagerDelegate : public virtual ManagerDelegate {
 public:
  // The server's "msg", or "操作成功" when it sent none.
  virtual void finishAddStaff(const std::string& text) {}
};

class ZOVStaffManager : public Manager {
 public:
  static constexpr const char* kListPath = "API/spot/staff/list.do";
  static constexpr const char* kSubordinatePath = "API/spot/staff/get.do";
  static constexpr const char* kAddPath = "API/spot/staff/add.do";
  static constexpr const char* kModifyPath = "API/spot/staff/modify.do";
  static constexpr const char* kTracePath = "API/spot/staff/trace/list.do";
  static constexpr const char* kDepartmentPath = "API/spot/department/list.do";

  // A page of the company's staff (ZOVStaff records to finishGetList). "page" goes when
  // the page is 1 or more; "pageSize" and "customerId" (even 0) when the size is 1 or more.
  void getAddressList(std::int32_t page, std::int32_t pageSize, std::int32_t customerId);
  // Those directly below `staffId` (the caller when it is below 1).
  void getSubordinateStaffList(std::int32_t staffId, bool checkStaff);
  // Adds the person (staffID below 1) or changes them; finishAddStaff on success,
  // finishGetNSString with the reason otherwise.
  void addStaff(const ZOVStaff& staff);
  // A person's sales records, each row as the server sent it (ReplyEntry).
  void getStafftraceList(std::int32_t staffId, std::int32_t page, std::int32_t pageSize);
  // The company's departments, each as the server sent it (ReplyEntry).
  void getDepartmentList();

  // The parameters addStaff sends.
  static nlohmann::json staffParameters(const ZOVStaff& staff);
  // One staff entry of a directory reply as a record.
  static std::shared_ptr<ZOVStaff> bindObj(const nlohmann::json& entry);

 private:
  // Every element of "ret" (when it is a list) handed over unchanged.
  void sendRowsCall(const char* path, const nlohmann::json& params);
};
