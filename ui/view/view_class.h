// The registry of view classes by four-character code, through which templates make
// views. The built-in classes sit in a table sorted by code; classes registered at
// start-up follow in the order of registration.
#pragma once

#include <cstdint>
#include <memory>

namespace tandrel {

class View;

struct ViewClass {
  uint32_t code = 0;             // four characters, the first in the high byte
  const char* name = nullptr;    // the type's name, for messages
  std::unique_ptr<View> (*make)() = nullptr;  // a new, unattached instance
};

constexpr uint32_t FourCC(const char (&text)[5]) {
  return (uint32_t{static_cast<uint8_t>(text[0])} << 24) | (uint32_t{static_cast<uint8_t>(text[1])} << 16) |
         (uint32_t{static_cast<uint8_t>(text[2])} << 8) | uint32_t{static_cast<uint8_t>(text[3])};
}

// A class record for a view type T made by its default constructor.
template <class T>
std::unique_ptr<View> MakeViewOf() {
  return std::make_unique<T>();
}

// The class for a code, or null when none is known.
const ViewClass* LookupViewClass(uint32_t code);
// The same, but an unknown code raises ErrUnknownViewClass.
const ViewClass& RequireViewClass(uint32_t code);
// Adds a class unless one with its code is already known; the class is borrowed and
// must outlive the registry (a static record).
void RegisterViewClass(const ViewClass* viewClass);
// Puts a class in front of every other with its code, built-in ones included, until
// the registry is cleared: lets tests build templates from classes of their own.
void StandInViewClass(const ViewClass* viewClass);
// Forgets every registered and stand-in class (the built-in ones stay); for tests.
void ClearRegisteredViewClasses();

}  // namespace tandrel

namespace tandrel {

class ViewOwner;
struct Rect;

// Creates a view of the class with that code, attached to owner: the way templates
// make views. An unknown code raises ErrUnknownViewClass.
View* CreateViewByCode(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t code);

}  // namespace tandrel
