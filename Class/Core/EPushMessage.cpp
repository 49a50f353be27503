/*
 * Hands out the push-token holder kept in a static SharedInstance slot, built by the factory
 * passed to get.
 */
#include "Core/EPushMessage.h"

#include "Core/SharedInstance.h"

std::shared_ptr<EPushMessage> EPushMessage::shareInstance() {
  static auto* slot = new SharedInstance<EPushMessage>();
  return slot->get([] { return std::shared_ptr<EPushMessage>(new EPushMessage()); });
}
