#pragma once

#include <memory>
#include <utility>

namespace kq {

// Creates a Qt object owned by its parent (the last constructor argument): Qt deletes
// it with the parent, so the pointer returned is only borrowed.
template <class T, class Parent, class... Args> T *MakeChild(Parent *parent, Args &&...args) {
  auto object = std::make_unique<T>(std::forward<Args>(args)..., parent);
  return object.release();
}

} // namespace kq
