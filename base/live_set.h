// The set of objects of one kind that are alive right now. Callers hold plain
// pointers to such objects; an operation looks its argument up here first, so a
// pointer to an object already destroyed is refused instead of being followed.
// A registry is made on first use and never destroyed: statics are destroyed at exit
// in the reverse order of their making, and an owner in a static made before its
// registry must still find its object there to free it.
#pragma once

#include <unordered_set>

#include "base/error.h"

namespace tandrel {

template <class T>
class LiveSet {
 public:
  void Insert(const T* object) { live_.insert(object); }
  void Erase(const T* object) { live_.erase(object); }
  bool Contains(const T* object) const { return object && live_.count(object) != 0; }
  size_t Size() const { return live_.size(); }

  // The object itself when it is alive: null raises ErrInvalidValue, a pointer to
  // an object that is gone (or never was one) raises ErrInvalidObject.
  T& Checked(T* object) const {
    if (!object) RaiseError(ErrInvalidValue);
    if (!live_.count(object)) RaiseError(ErrInvalidObject);
    return *object;
  }

 private:
  std::unordered_set<const T*> live_;
};

}  // namespace tandrel
