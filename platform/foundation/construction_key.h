#pragma once
// A key that only T's own members can make. A class that may only be made by its factory
// (it finishes setting itself up once a shared_ptr owns it: recognisers, delegates,
// weak_from_this) takes one as the first parameter of its public constructor, so
// std::make_shared can still call the constructor and nobody outside the class can.
namespace platform {

template <class T>
class ConstructionKey {
  friend T;
  ConstructionKey() = default;
};

}  // namespace platform
