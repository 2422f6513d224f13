// The sound layer reads and writes its byte layouts with the program's helpers.
#pragma once

#include "base/byte_order.h"
