/*
 * Reads the arguments from left to right into one PeerOptions record, stopping at the first
 * mistake. The mode has to come first, because it decides which of the later options are accepted.
 * Values pass through small helpers that check a range or convert the encoding before they are
 * stored. Options may come in any order, so rules that join several of them wait until the loop
 * has ended, and the outcome becomes Run after the last of these.
 */
#include "tools/tandrel-peer/peer_options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/text_encoding.h"

namespace tandrel {

namespace {

constexpr uint32_t CallsMax = 10000;
// In milliseconds this is 1e12, far inside int64_t, so the rounding in Milliseconds cannot
// overflow.
constexpr double DurationMaxSeconds = 1e9;

// A cursor over argv that starts at 1 to pass over the program name. The views it returns point
// into argv and are not copies. Next does not check the end, so AtEnd must be tested before it.
class Reader {
 public:
  Reader(int argc, char** argv) : argc_(argc), argv_(argv) {}

  bool AtEnd() const { return next_ >= argc_; }
  std::string_view Next() { return argv_[next_++]; }

  // The value of an option given as "--name VALUE" or "--name=VALUE"; none (and the
  // problem set) when it is missing.
  std::optional<std::string_view> Value(std::string_view option, std::optional<std::string_view> inlineValue) {
    // An inline value counts even when it is empty: "--name=" yields an empty name and leaves the
    // next argument alone.
    if (inlineValue) return inlineValue;
    if (AtEnd()) {
      problem = std::string(option) + " needs a value";
      return std::nullopt;
    }
    // The next argument is taken whatever it looks like, so "--name --verbose" sets the name to
    // "--verbose".
    return Next();
  }

  std::string problem;

 private:
  int argc_;
  char** argv_;
  int next_ = 1;
};

// Accepts plain decimal digits and nothing else: from_chars takes no leading blank or sign for an
// unsigned type, and the end test refuses trailing text such as "12x". An empty text or a number
// beyond 32 bits comes back as an error, so it gives none as well.
std::optional<uint32_t> WholeNumber(std::string_view text, uint32_t low, uint32_t high) {
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

// Reads seconds with an optional fraction or exponent and rounds to the nearest millisecond:
// "0.25" gives 250 and "1e3" gives 1000000. A tiny value such as "0.0004" becomes 0, which
// --duration accepts and --handshake-timeout refuses.
std::optional<int64_t> Milliseconds(std::string_view seconds) {
  double value = 0;
  auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
  // from_chars also reads "inf" and "nan". NaN would pass both range comparisons, so it needs the
  // isfinite test.
  if (error != std::errc() || end != seconds.data() + seconds.size() || !std::isfinite(value) || value < 0 ||
      value > DurationMaxSeconds)
    return std::nullopt;
  return static_cast<int64_t>(std::llround(value * 1000));
}

// Texts that only travel (names, chat lines) lose what the code page cannot write;
// texts that must match the other side exactly (logins, passwords, addresses) are
// refused instead.
std::string Lossy(std::string_view utf8) { return Win1252FromUtf8Lossy(utf8, '?'); }

bool Exact(std::string_view utf8, std::string& out) { return Win1252FromUtf8(utf8, out); }

// Line feeds (and CR LF pairs) become the program's CR.
std::string ChatText(std::string_view utf8) {
  std::string text = Lossy(utf8);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a pair is dropped and its line feed then becomes the CR, so "a\r\nb" gives "a\rb"
    // with a single break. A CR with no line feed after it is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

bool CheckBlockSize(const PeerOptions& options, std::string& problem) {
  // The capture block is computed in 32 bits, as the program does; refuse settings
  // for which that would wrap.
  uint64_t product = uint64_t{options.rate} * 2 * options.latency;
  // At 48000 Hz, 44739 ms gives 4294944000 and passes, while 44740 ms gives 4295040000 and is
  // refused. The product is formed in 64 bits, as a 32-bit one would have wrapped before this
  // test.
  if (product > UINT32_MAX) {
    problem = "--rate times --latency is too large";
    return false;
  }
  // The division drops the remainder, so small settings can reach zero: rate 1 with latency 1
  // gives 2 / 1000 = 0. The defaults give 11025 * 2 * 500 / 1000 = 11025.
  if (product / 1000 == 0) {
    problem = "--rate and --latency give an empty sound block";
    return false;
  }
  return true;
}

}  // namespace

// The defaults in parentheses are typed into the text, not taken from PeerOptions, so a default
// changed there must be changed here too.
const char* PeerHelpText() {
  return "Usage:\n"
         "  tandrel-peer listen [--port N] [--guest | --no-guest] [--user LOGIN:PASSWORD]... [OPTIONS]\n"
         "  tandrel-peer call ADDRESS [--login LOGIN] [--password PASSWORD] [--calls N] [OPTIONS]\n"
         "\n"
         "A headless Tandrel peer: answers calls (listen) or places them (call), speaking the\n"
         "program's own protocol.\n"
         "\n"
         "listen:\n"
         "  --port N            TCP port to listen on (10200)\n"
         "  --guest, --no-guest admit calls without a login as \"guest\" (default), or refuse them\n"
         "  --user LOGIN:PASSWORD\n"
         "                      admit LOGIN (letter case ignored) with that password; repeatable.\n"
         "                      --user LOGIN alone takes the password from TANDREL_PASSWORD\n"
         "  Runs until interrupted (SIGINT, SIGTERM or SIGHUP).\n"
         "call:\n"
         "  ADDRESS             host or a.b.c.d, with :PORT (10200 when none is given)\n"
         "  --login LOGIN       login to present (none: a guest call)\n"
         "  --password PASSWORD password of the login; without it TANDREL_PASSWORD is used.\n"
         "                      A password on the command line can be seen by other users of\n"
         "                      this machine: prefer the environment variable TANDREL_PASSWORD\n"
         "  --calls N           place N calls at once (1)\n"
         "  Ends when every call has ended.\n"
         "OPTIONS:\n"
         "  --name NAME         own name sent to the peer (unnamed)\n"
         "  --rate HZ           sample rate of the sent voice (11025)\n"
         "  --latency MS        milliseconds of sound per packet (500)\n"
         "  --send-wav FILE     stream the file to each call as live voice at playback pace,\n"
         "                      from the moment the call is ready\n"
         "  --silence N         with --send-wav: drop blocks whose level is below N (0)\n"
         "  --send-file FILE    send a WAV, AIFF or %SND file as the program sends a sound, from\n"
         "                      the first ready call on: chunks of 2 or 4 s paced by a local\n"
         "                      output (the clock without one), one-second packets\n"
         "  --record-wav FILE   write the first call's received voice as a 16-bit mono WAV\n"
         "  --chat TEXT         send a chat line once ready (repeatable; \"/me \" makes an action)\n"
         "  --duration SECONDS  hang up this long after the call is ready (default: when\n"
         "                      --send-wav or --send-file ends, else when the peer hangs up)\n"
         "  --handshake-timeout SECONDS\n"
         "                      end a call that is not ready this long after it was accepted\n"
         "                      or placed, as a failed handshake (30)\n"
         "  --verbose           also print every received sound packet\n"
         "  --help              this text\n"
         "\n"
         "Standard output: one line per event, UTF-8: ready, name TEXT, format RATE LATENCY,\n"
         "chat NAME: TEXT, action NAME TEXT, packet BYTES (--verbose), closed TEXT, error TEXT,\n"
         "and at the end stats sent=PACKETS/BYTES received=PACKETS/BYTES.\n"
         "Exit status: 0 after a normal end, 1 after a login failure or any error, 2 for bad usage.\n";
}

// The result starts as BadUsage and options refers into it, so values are stored in place as they
// are read. environmentPassword may be null; it stands in for a password missing from --user in
// listen mode or from the call options.
PeerCommandLine ParsePeerCommandLine(int argc, char** argv, const char* environmentPassword) {
  PeerCommandLine result;
  PeerOptions& options = result.options;
  Reader reader(argc, argv);
  // The problem is taken by value, so a caller can pass result.problem itself. The lambda returns
  // a copy of the result.
  auto fail = [&](std::string problem) {
    result.outcome = PeerCommandLine::BadUsage;
    result.problem = std::move(problem);
    return result;
  };

  if (reader.AtEnd()) return fail("a mode is needed: listen or call");
  std::string_view mode = reader.Next();
  // Help is looked for here and again in the loop, so it works in place of a mode as well as after
  // one.
  if (mode == "--help" || mode == "-h") {
    result.outcome = PeerCommandLine::Help;
    return result;
  }
  if (mode == "listen") {
    options.mode = PeerMode::Listen;
  } else if (mode == "call") {
    options.mode = PeerMode::Call;
  } else {
    return fail("unknown mode '" + std::string(mode) + "': listen or call");
  }
  const bool listening = options.mode == PeerMode::Listen;

  bool passwordGiven = false;
  bool addressGiven = false;
  while (!reader.AtEnd()) {
    std::string_view argument = reader.Next();
    std::optional<std::string_view> inlineValue;
    std::string_view option = argument;
    // Splitting is limited to arguments that begin with two dashes, so an equals sign in an
    // address stays part of it. The first equals sign divides: "--password=a=b" gives the value
    // "a=b".
    if (argument.starts_with("--")) {
      size_t equals = argument.find('=');
      if (equals != std::string_view::npos) {
        option = argument.substr(0, equals);
        inlineValue = argument.substr(equals + 1);
      }
    }
    // Calling this may consume the next argument, so a branch must call it once and keep the
    // result.
    auto value = [&]() { return reader.Value(option, inlineValue); };
    // On a mismatch this leaves the message in result.problem and the caller passes it to fail. In
    // call mode, "--port" reports that it belongs to 'listen'.
    auto onlyFor = [&](bool allowed) {
      if (!allowed)
        result.problem = std::string(option) + " belongs to '" + (listening ? "call" : "listen") + "'";
      return allowed;
    };

    if (option == "--help" || option == "-h") {
      result.outcome = PeerCommandLine::Help;
      return result;
    } else if (option == "--verbose" || option == "--guest" || option == "--no-guest") {
      // Without this, "--verbose=no" would be accepted and turn verbose on.
      if (inlineValue) return fail(std::string(option) + " takes no value");
      if (option == "--verbose") {
        options.verbose = true;
      } else {
        if (!onlyFor(listening)) return fail(result.problem);
        // When both forms are given, the later one decides.
        options.guests = option == "--guest";
      }
    } else if (option == "--port") {
      if (!onlyFor(listening)) return fail(result.problem);
      auto text = value();
      if (!text) return fail(reader.problem);
      auto port = WholeNumber(*text, 0, 65535);
      if (!port) return fail("--port needs a number from 0 to 65535");
      options.port = static_cast<uint16_t>(*port);
    } else if (option == "--user") {
      if (!onlyFor(listening)) return fail(result.problem);
      auto text = value();
      if (!text) return fail(reader.problem);
      // The first colon divides, so a password may contain colons but a login cannot: "ann:a:b" is
      // login "ann" with password "a:b". "ann:" gives an empty password and does not turn to the
      // environment.
      size_t colon = text->find(':');
      PeerUser user;
      std::string_view password;
      if (colon == std::string_view::npos) {
        if (!environmentPassword) return fail("--user " + std::string(*text) + " needs :PASSWORD or TANDREL_PASSWORD");
        password = environmentPassword;
      } else {
        password = text->substr(colon + 1);
      }
      // With no colon found, substr(0, npos) yields the whole text as the login.
      if (!Exact(text->substr(0, colon), user.login) || !Exact(password, user.password))
        return fail("--user: the login and password must be writable in Windows-1252");
      if (user.login.empty()) return fail("--user needs a login; guests are admitted by --guest");
      options.users.push_back(std::move(user));
    } else if (option == "--login" || option == "--password") {
      if (!onlyFor(!listening)) return fail(result.problem);
      auto text = value();
      if (!text) return fail(reader.problem);
      std::string& target = option == "--login" ? options.login : options.password;
      if (!Exact(*text, target)) return fail(std::string(option) + " must be writable in Windows-1252");
      // Even an empty --password counts as given, which keeps the environment's password from
      // replacing it after the loop.
      if (option == "--password") passwordGiven = true;
    } else if (option == "--calls") {
      if (!onlyFor(!listening)) return fail(result.problem);
      auto text = value();
      if (!text) return fail(reader.problem);
      auto calls = WholeNumber(*text, 1, CallsMax);
      if (!calls) return fail("--calls needs a number from 1 to " + std::to_string(CallsMax));
      options.calls = *calls;
    } else if (option == "--name") {
      auto text = value();
      if (!text) return fail(reader.problem);
      options.name = Lossy(*text);
    } else if (option == "--rate" || option == "--latency" || option == "--silence") {
      auto text = value();
      if (!text) return fail(reader.problem);
      // The latency limit matters beyond this parser: the session narrows the value to 16 bits
      // when it sends its audio format.
      uint32_t high = option == "--latency" ? 65535 : option == "--rate" ? 1000000 : UINT32_MAX;
      auto number = WholeNumber(*text, option == "--silence" ? 0 : 1, high);
      if (!number) return fail(std::string(option) + " needs a number from " + (option == "--silence" ? "0" : "1") +
                               " to " + std::to_string(high));
      (option == "--rate" ? options.rate : option == "--latency" ? options.latency : options.silence) = *number;
    } else if (option == "--send-wav" || option == "--record-wav" || option == "--send-file") {
      auto text = value();
      // An empty path is refused because an empty string in these fields means that the option was
      // not given.
      if (!text || text->empty()) return fail(std::string(option) + " needs a file");
      (option == "--send-wav" ? options.sendWav : option == "--send-file" ? options.sendFile : options.recordWav) =
          std::string(*text);
    } else if (option == "--chat") {
      auto text = value();
      if (!text) return fail(reader.problem);
      options.chats.push_back(ChatText(*text));
    } else if (option == "--duration") {
      auto text = value();
      if (!text) return fail(reader.problem);
      auto milliseconds = Milliseconds(*text);
      if (!milliseconds) return fail("--duration needs a number of seconds");
      // Zero is a real duration, distinct from the default of -1: the session then schedules the
      // hang-up for the moment the call is ready.
      options.durationMs = *milliseconds;
    } else if (option == "--handshake-timeout") {
      auto text = value();
      if (!text) return fail(reader.problem);
      auto milliseconds = Milliseconds(*text);
      // The field has 32 bits, so the longest timeout is 4294967.295 seconds; the upper test keeps
      // the cast from cutting the value.
      if (!milliseconds || *milliseconds == 0 || *milliseconds > UINT32_MAX)
        return fail("--handshake-timeout needs a number of seconds above 0");
      options.handshakeTimeoutMs = static_cast<uint32_t>(*milliseconds);
    } else if (argument.starts_with("-") && argument.size() > 1) {
      // A lone "-" is not treated as an option and goes on to the address test below.
      return fail("unknown option " + std::string(argument));
    } else if (!listening && !addressGiven) {
      // One address is taken, in call mode; a second one, or a bare word after listen, ends as an
      // unexpected argument.
      if (!Exact(argument, options.address)) return fail("the address must be writable in Windows-1252");
      addressGiven = true;
    } else {
      return fail("unexpected argument '" + std::string(argument) + "'");
    }
  }

  if (!listening && !addressGiven) return fail("call needs an ADDRESS");
  if (!options.sendWav.empty() && !options.sendFile.empty()) return fail("--send-wav and --send-file exclude each other");
  // Read after the loop because --password may stand anywhere on the line. Listen mode skips this,
  // as each --user entry has already settled its own password.
  if (!listening && !passwordGiven && environmentPassword &&
      !Exact(environmentPassword, options.password))
    return fail("TANDREL_PASSWORD must be writable in Windows-1252");
  // Runs in both modes and also on untouched defaults, since changing just one of the two settings
  // can make the pair unusable.
  if (!CheckBlockSize(options, result.problem)) return fail(result.problem);
  result.outcome = PeerCommandLine::Run;
  return result;
}

}  // namespace tandrel
