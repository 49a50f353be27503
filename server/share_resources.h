#pragma once
// Shared files: the company's files tied to no customer, and customers' attachments (the
// shared pictures of server/resources.h and the demonstration files).
//
//   POST API/spot/shareResource/list.do    {"page", "pageSize", "customerId"}: without
//        "customerId" the company's files, with one that customer's attachments (to those
//        who see the customer); newest change first
//   POST API/spot/shareResource/get.do     {"id"}: one file, to those who may list it; the
//        caller becomes one of its readers; "checkPeopleList" names the readers,
//        "uncheckPeopleMsg" those who may read it and have not
//   POST API/spot/shareResource/delete.do  {"id"}: by its uploader, someone above them or a
//        boss of the company; an attachment also only by someone who sees its customer
//
// Signed, acting for the signer inside the signer's company (server/access.h); a file
// one may not read or delete gets the same refusal as an unknown one.
#include <cstdint>
#include <string>
#include <vector>

#include "server/database.h"
#include "server/routes.h"

namespace standin::shareresources {

// Makes `userId` one of the file's readers (once).
void addReader(Database& db, std::int64_t resourceId, std::int64_t userId);

// The demonstration files: the company's PDF, picture, text, .doc and a picture of about
// 3 MB, and a text attached to the company's first customer.
struct DemoFile {
  const char* path;  // null: a random address, as uploads get (an attachment's)
  const char* title;
  const char* contentType;
  bool attachment = false;
};
const std::vector<DemoFile>& demoFiles();
// A one-page PDF with a line of text, written out by hand (no PDF library here).
std::string pdf(const std::string& line);

Feature feature();

}  // namespace standin::shareresources
