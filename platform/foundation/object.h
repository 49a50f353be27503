#pragma once
// Base of every reference object of the client (screens, views, managers, records).
#include <memory>

namespace platform {

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  // A weak reference to this object seen through one of its protocols (delegates are
  // always held weakly). Empty when the object is not owned by a shared_ptr yet or does
  // not implement the protocol.
  template <class P>
  std::weak_ptr<P> weakAs() {
    auto self = weak_from_this().lock();
    if (!self) return {};
    return std::dynamic_pointer_cast<P>(self);
  }

  template <class T>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(weak_from_this().lock());
  }
};

}  // namespace platform
