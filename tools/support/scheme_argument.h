// The optional colour-scheme number the render tools take on their command line.
#pragma once

namespace tandrel {

// Uses the built-in appearance in the numbered scheme; false, with a message to
// stderr naming the tool, when the number is not one of the schemes.
bool UseSchemeArgument(const char* tool, const char* argument);

}  // namespace tandrel
