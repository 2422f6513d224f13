/*
 * Text is turned into a web address or refused, and an accepted address is handed to the program
 * xdg-open. The first tests look at the conversion and its length limit; the later ones change
 * PATH so that a recording script, or nothing at all, answers to that name. The script's record
 * file is the evidence: its content shows what was passed, and its absence shows that nothing ran.
 */
#include "ui/platform/open_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "base/error.h"
#include "tests/support/raised_code.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace tandrel {
namespace {

std::optional<std::string> AddressFor(const std::string& text) { return WebAddressForDocument(text.data(), text.size()); }

TEST(OpenDocument, OnlyWebAddressesAreOpened) {
  struct Case {
    std::string text;
    std::optional<std::string> address;
  } cases[] = {
      {"http://example.com/a?b=1#c", "http://example.com/a?b=1#c"},
      {"HTTPS://Example.COM:8443/", "https://Example.COM:8443/"},
      {"www.example.com", "http://www.example.com"},
      {"example.com:8080/path", "http://example.com:8080/path"},
      {"localhost/x", "http://localhost/x"},
      {"http://[::1]:10200/", "http://[::1]:10200/"},
      {"http://user@example.com/", "http://user@example.com/"},
      // Characters that a URL carries escaped, and Windows-1252 text as UTF-8.
      {"example.com/it's$(x)`y`\"", "http://example.com/it%27s%24(x)%60y%60%22"},
      {"example.com/caf\xE9", "http://example.com/caf%C3%A9"},
      {"example.com/100%25/50%", "http://example.com/100%25/50%25"},
      // Not web addresses.
      {"file:///etc/passwd", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"mailto:someone@example.com", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"--help", std::nullopt},
      {"-x.example.com", std::nullopt},
      {"example", std::nullopt},
      {"http://", std::nullopt},
      {"http:///etc/passwd", std::nullopt},
      {"ftp://example.com/", std::nullopt},
      {"user@example.com", std::nullopt},
      {"example.com/a b", std::nullopt},
      {"example.com\n/x", std::nullopt},
      {"example.com:99999", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressFor(c.text), c.address) << c.text;
}

TEST(OpenDocument, TooLongATextIsRaised) {
  // "example.com/" has 12 characters, and 12 + 1012 = 1024. The text would otherwise be a valid
  // address, so its length is the one reason to raise, and 1024 is already too long.
  std::string text = "example.com/" + std::string(1012, 'a');
  ASSERT_EQ(text.size(), 1024u);
  EXPECT_EQ(testing::RaisedCode([&] { OpenDocument(text.data(), text.size()); }), ErrLimitExceeded);
}

// A stand-in xdg-open first on PATH records the arguments it was given.
class OpenDocumentWithOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    record = folder.PathOf("arguments");
    // One line is written for each argument. The list goes to a .part file that mv then renames,
    // so a reader that finds the record finds it whole.
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > ";
    script.append(record).append(".part\nmv ").append(record).append(".part ").append(record).append("\n");
    ASSERT_TRUE(folder.WriteFile("xdg-open", script));
    // Without the execute bit the search through PATH would pass over the script.
    ASSERT_EQ(chmod(folder.PathOf("xdg-open").c_str(), 0755), 0);
    const char* old = std::getenv("PATH");
    // The folder goes in front of the old PATH instead of replacing it, because the script itself
    // still needs to find mv.
    path.emplace("PATH", (folder.Path() + ":" + (old ? old : "/usr/bin:/bin")).c_str());
  }

  // The opener may still be running when OpenDocument returns, so the file is polled, 500 times 10
  // ms or about five seconds at most. The text returned on a timeout matches no expected record.
  std::string WaitForRecord() {
    for (int i = 0; i < 500; ++i) {
      std::ifstream file(record);
      if (file) return std::string(std::istreambuf_iterator<char>(file), {});
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "<missing>";
  }

  testing::TempFolder folder;
  std::string record;
  // Optional because the new PATH can be built only once the folder exists. Being declared last,
  // it is destroyed before the folder.
  std::optional<testing::ScopedEnvironment> path;
};

TEST_F(OpenDocumentWithOpener, TheAddressIsTheOpenersOneArgument) {
  const char text[] = "www.example.com/a;b&c|d";
  EXPECT_TRUE(OpenDocument(text, std::strlen(text)));
  // A single line means a single argument: the ; and & reach the opener unchanged, with no shell
  // splitting the text at them, and | arrives as %7C.
  EXPECT_EQ(WaitForRecord(), "http://www.example.com/a;b&c%7Cd\n");
}

TEST_F(OpenDocumentWithOpener, RefusedTextStartsNothing) {
  for (const char* text : {"file:///etc/passwd", "$(touch /tmp/x)", "-e"}) EXPECT_FALSE(OpenDocument(text, std::strlen(text)));
  // An opener started by mistake needs time to write its record; looking at once could miss it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::ifstream(record));
}

TEST(OpenDocumentWithoutOpener, AMissingOpenerIsReported) {
  testing::TempFolder empty;
  // PATH names just an empty folder, so no xdg-open can be found.
  testing::ScopedEnvironment path("PATH", empty.Path().c_str());
  EXPECT_FALSE(OpenDocument("example.com", 11));
}

}  // namespace
}  // namespace tandrel
