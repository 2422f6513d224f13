// A page of every built-in font drawn with the program's text drawing, for a look
// by eye.
#pragma once

namespace tandrel {

bool WriteFontSample(const char* ppmPath);

}  // namespace tandrel
