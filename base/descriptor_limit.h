// The process's descriptor limit: every call holds a socket, so the program raises
// its soft limit as far as the hard one allows before it opens anything.
#pragma once

namespace tandrel {

// Sets the soft RLIMIT_NOFILE to the hard one; a refusal leaves the limit as it was.
void RaiseDescriptorLimit();

}  // namespace tandrel
