// The handles of one kind of object that are alive: added when the object is
// complete, removed when it is destroyed. A handle is looked up by its address only,
// so a stale one is recognised without reading the memory it points to.
#pragma once

#include <unordered_set>

#include "base/error.h"

namespace tandrel {

template <class T>
class LiveSet {
 public:
  void insert(const T* handle) { handles_.insert(handle); }
  // Whether the handle was alive.
  bool erase(const T* handle) { return handles_.erase(handle) != 0; }
  bool contains(const T* handle) const { return handle && handles_.count(handle) != 0; }
  bool empty() const { return handles_.empty(); }

  // The live object behind the handle. Raises ErrInvalidValue for null and
  // ErrInvalidObject for a handle that is not alive.
  T* Checked(const T* handle) const {
    if (!handle) RaiseError(ErrInvalidValue);
    if (!contains(handle)) RaiseError(ErrInvalidObject);
    return const_cast<T*>(handle);
  }

 private:
  std::unordered_set<const T*> handles_;
};

}  // namespace tandrel
