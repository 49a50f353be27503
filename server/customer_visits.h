#pragma once
// A customer's visits ("sales records") and joint followers.
//
//   POST API/spot/customer/trace/list.do     {"customerId"?, "staffId"?, "page", "pageSize"}:
//        a customer's visits (all, or those "staffId" wrote), or without "customerId" the
//        visits "staffId" (by default the signer) wrote; newest first, each with its
//        "msgNum" (replies), photo addresses ("imageIndexList") and voice ("voiceIndex")
//   POST API/spot/customer/trace/item.do     {"customerId", "content", "address",
//        "longitude", "latitude", "imageIndexList"?, "voiceIndex"?, "videoIndex"?}: a new
//        visit; the customer's "traceNum" and "lastConnectTime" follow it
//   POST API/spot/customer/follower/add.do   {"customerId", "followersUserId"}: answers
//        the new follower; the customer's "followerNum" follows it
//   POST API/spot/customer/follower/list.do  {"customerId"}: in the order they were added
//
// All are signed and follow the one access rule (server/access.h): visits and followers
// are read, and visits written, by whoever sees the customer (server/customers.h); a
// follower is added by whoever may change the customer, and must be a colleague of the
// customer's company who is neither its owner nor following it already. A visit's files
// must be the writer's own uploads (resources::ownAttachments).
#include "server/routes.h"

namespace standin::customervisits {

Feature feature();

}  // namespace standin::customervisits
