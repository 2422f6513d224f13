// The one Application record: the settings, the address book, the live engine
// objects and the windows.
#pragma once

#include "app/address_book.h"
#include "app/app_engine.h"
#include "app/app_settings.h"
#include "app/app_windows.h"

namespace tandrel {

struct Application {
  Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  AppSettings settings;
  AddressBook addressBook;
  // Before the engine, so the windows go after the calls that show in them.
  AppWindows windows;
  AppEngine engine;
};

}  // namespace tandrel
