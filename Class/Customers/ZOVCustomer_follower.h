#pragma once
// One joint follower of a customer: a colleague who follows the customer together with its
// owner. Filled by ZOVCustomer_traceManager::bindFollower; the detail fills `customerId`
// and `userId` to add one.
#include <cstdint>
#include <string>

#include "platform/foundation/object.h"

class ZOVCustomer_follower : public platform::Object {
 public:
  std::string realname;  // shown under the avatar
  std::int32_t followerId = 0;  // "id" of the follower entry
  std::int32_t addTime = 0;  // seconds since 1970
  std::string avatar;  // the avatar picture's address
  std::int32_t userId = 0;  // the follower's user id
  std::int32_t updateTime = 0;
  std::int32_t del = 0;
  std::int32_t customerId = 0;  // the customer followed
};
