#pragma once
// The server client of customers: filtered pages of them, one customer, a new or changed
// customer with its contacts, a customer's stage, and an entry bound to a customer. No
// state of its own: the base keeps, signs and re-sends the requests after a re-login, and
// reports transport failures.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Core/Manager.h"
#include "Customers/ZOVCustomer.h"

class customerManagerDelegate : public virtual ManagerDelegate {
 public:
  virtual void finishupdateCustomerStats(const std::string& text) {}
  virtual void finishbindCustomer(const std::string& text) {}
  virtual void finishGeCustomerDetail(const std::shared_ptr<ZOVCustomer>& customer) {}
  virtual void finishCreateCustomer(const std::string& text) {}
};

class ZOVCustomerManager : public Manager {
 public:
  static constexpr const char* kListPath = "API/spot/customer/list.do";
  static constexpr const char* kDetailPath = "API/spot/customer/get.do";
  static constexpr const char* kStatusPath = "API/spot/customer/status/modify.do";
  static constexpr const char* kSavePath = "API/spot/customer/item.do";
  static constexpr const char* kBindPath = "API/spot/instruction/group/list/customer.do";
  static constexpr const char* kDefaultFailure = "操作失败，请稍后再试";

  // A page of customers (ZOVCustomer records to finishGetList). Empty texts and a stage of
  // -1 are not sent; "flag" is the range (0 own, 1 of those below, 2 followed).
  void getCustomerList(const std::string& name, const std::string& subName, std::int32_t status, std::int32_t page,
                       std::int32_t pageSize, std::int32_t flag, const std::string& orderByStr);
  // One customer to finishGeCustomerDetail. An id below 1 is not sent.
  void getCustomerDetail(std::int32_t customerId);
  void updateCustomerStats(std::int32_t status, std::int32_t customerId);
  // Creates the customer (customerID below 1) or changes it; the record is not touched.
  void createCustomer(const ZOVCustomer& customer);
  void bindCustomer(std::int32_t instructionId, std::int32_t customerId);

  // The parameters createCustomer sends.
  static nlohmann::json customerParameters(const ZOVCustomer& customer);
  // One customer object of a reply as a record.
  static std::shared_ptr<ZOVCustomer> bindObj(const nlohmann::json& element);

 private:
  std::shared_ptr<customerManagerDelegate> customerDelegate() const;
};
