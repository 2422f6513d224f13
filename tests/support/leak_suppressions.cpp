// Leaks the leak checker of the sanitizer build must not report, because no code of
// ours owns them.
//
// libpulse, which SDL loads for a sound server, keeps some small blocks of its own to
// the end of the process.
//
// SDL's video on X11 loads libdbus and keeps blocks of it and of libX11 (its input
// method and locale data) to the end of the process.
//
// glibc's resolver keeps a copy of the name server addresses in each thread's
// resolver state and frees it when the thread ends. A lookup worker that is still
// ending when the test program exits leaves that copy reachable from nothing the
// checker scans.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpulse.so\n"
         "leak:__res_context_send\n"
         "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libSDL2-2.0.so\n";
}
