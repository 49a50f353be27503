#pragma once
// Comments on work reports (refType 1) and customer visits (refType 2), kept per company
// and target.
//
//   POST API/spot/message/add.do    {"userId", "companyId", "content", "refId", "refType"}
//   POST API/spot/message/list.do   {"userId", "companyId", "refId", "refType"}: the
//                                   target's comments in the order they were added
//
// Both are signed and act for the signer inside the signer's company only: "userId" and
// "companyId" must be the session's, so nobody adds to or reads another company's comments.
// A report's comments (refType 1) are added and read only by those who may read the report
// (its author and those above), a visit's (refType 2) by those who see its customer; a
// comment is always stored as the signer's.
#include <cstdint>
#include <string>

#include "server/database.h"
#include "server/routes.h"

namespace standin::messages {

// Stores a comment as if it had been added; returns its id.
std::int64_t addMessage(Database& db, std::int64_t companyId, std::int64_t userId, std::int64_t refType,
                        std::int64_t refId, const std::string& content, std::int64_t addTime);

// Comments on a target that are not deleted.
std::int64_t countFor(Database& db, std::int64_t companyId, std::int64_t refType, std::int64_t refId);

Feature feature();

}  // namespace standin::messages
