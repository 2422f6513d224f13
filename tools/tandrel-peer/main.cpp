// tandrel-peer: a headless copy of the program's call side, for scripted calls, an
// answering bot, load generation and the end-to-end tests. It listens for calls or
// places them, speaks the program's protocol through the program's own layers, and
// prints one line per event on standard output. `tandrel-peer --help` says how.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/error_report.h"
#include "base/exit_routine.h"
#include "base/descriptor_limit.h"
#include "base/main_loop.h"
#include "net/async_socket.h"
#include "tools/tandrel-peer/peer_events.h"
#include "tools/tandrel-peer/peer_options.h"
#include "tools/tandrel-peer/peer_session.h"
#include "tools/tandrel-peer/peer_voice.h"
#include "tools/tandrel-peer/send_file.h"
#include "tools/tandrel-peer/wav_writer.h"

namespace tandrel {
namespace {

constexpr int ExitNormal = 0;
constexpr int ExitFailed = 1;
constexpr int ExitBadUsage = 2;

PeerSession* activeSession = nullptr;

void StopOnSignal() {
  if (activeSession) activeSession->Stop();
}

// Errors that escape a timer or socket callback are events like any other.
void ReportAsEvent(void*, const SError* error) {
  if (!error || (error->flags & ErrorFlagReported)) return;
  PrintErrorEvent(*error);
  if (activeSession) activeSession->NoteFailure();
}

int Run(const PeerOptions& options) {
  SocketLayerInit();
  std::unique_ptr<PeerVoice> voice;
  std::unique_ptr<PeerFileSender> fileSender;
  std::unique_ptr<WavWriter> recorder;
  bool failed = false;
  try {
    if (!options.sendWav.empty())
      voice = std::make_unique<PeerVoice>(options.sendWav, options.rate, options.latency, options.silence);
    if (!options.recordWav.empty()) recorder = std::make_unique<WavWriter>(options.recordWav, options.rate);
    if (!options.sendFile.empty()) fileSender = std::make_unique<PeerFileSender>(options.sendFile, options.rate);
  } catch (const SError& error) {
    PrintErrorEvent(error);
    PrintStatsEvent(PeerTotals{});
    return ExitFailed;
  }

  PeerSession session(options, voice.get(), recorder.get());
  session.SetFileSender(fileSender.get());
  activeSession = &session;
  try {
    session.Start();
  } catch (const SError& error) {
    PrintErrorEvent(error);
    session.NoteFailure();
    session.Stop();
  }
  RunMessageLoop();
  activeSession = nullptr;

  if (recorder) {
    try {
      recorder->Finish();
    } catch (const SError& error) {
      PrintErrorEvent(error);
      failed = true;
    }
  }
  PrintStatsEvent(session.Totals());
  return failed || session.Failed() ? ExitFailed : ExitNormal;
}

}  // namespace
}  // namespace tandrel

int main(int argc, char** argv) {
  using namespace tandrel;
  // Before any other thread exists, so that every thread leaves the signals to the watcher.
  WatchQuitSignals(StopOnSignal);
  RaiseDescriptorLimit();
  // A reader that goes away must not end the process in the middle of a call.
  std::signal(SIGPIPE, SIG_IGN);

  PeerCommandLine line = ParsePeerCommandLine(argc, argv, std::getenv("TANDREL_PASSWORD"));
  if (line.outcome == PeerCommandLine::Help) {
    std::fputs(PeerHelpText(), stdout);
    return ExitNormal;
  }
  if (line.outcome == PeerCommandLine::BadUsage) {
    std::fprintf(stderr, "tandrel-peer: %s\nTry 'tandrel-peer --help'.\n", line.problem.c_str());
    return ExitBadUsage;
  }
  SetErrorReportHook(ReportAsEvent, nullptr);
  int status = Run(line.options);
  RunExitRoutine(status);
}
