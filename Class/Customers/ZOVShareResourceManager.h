#pragma once
// The server client of shared files: a page of the company's files or of one customer's
// attachments, one file's detail (with who has read it), and deleting a file. Uploads go
// through ZOVphotoManager::submitShareResource. No state of its own: the base keeps, signs
// and re-sends the requests after a re-login, and reports transport failures.
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "Core/Manager.h"
#include "Customers/ZOVShareResource.h"

class ShareResourceManagerDelegate : public virtual ManagerDelegate {
 public:
  virtual void finishGetResourceDetail(const std::shared_ptr<ZOVShareResource>& resource) {}
};

class ZOVShareResourceManager : public Manager {
 public:
  static constexpr const char* kListPath = "API/spot/shareResource/list.do";
  static constexpr const char* kDetailPath = "API/spot/shareResource/get.do";
  static constexpr const char* kDeletePath = "API/spot/shareResource/delete.do";

  // A page of files (ZOVShareResource records to finishGetList): the company's, or the
  // customer's when its id is above 0.
  void getResourceList(std::int32_t page, std::int32_t pageSize, std::int32_t customerId);
  // One file to finishGetResourceDetail; reading it makes the caller one of its readers.
  // An id below 1 is not sent.
  void getResourceDetail(std::int32_t resourceId);
  // The server's answer to finishGetNSString; "id" is sent whatever it is.
  void deleteResource(std::int32_t resourceId);

  // One file object of a reply as a record (anything else: an empty record).
  static std::shared_ptr<ZOVShareResource> bindObj(const nlohmann::json& element);
};
