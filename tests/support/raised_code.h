// The error code an operation raises, or 0 when it raises nothing.
#pragma once

#include "base/error.h"

namespace tandrel::testing {

template <class Operation>
ErrorCode RaisedCode(Operation&& operation) {
  try {
    operation();
  } catch (const SError& error) {
    return error.code;
  }
  return 0;
}

}  // namespace tandrel::testing
