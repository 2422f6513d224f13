// The real program's command line: the two options answer without starting anything,
// anything else is refused with the usage and status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/integration/peer_process.h"

namespace tandrel::integration {
namespace {

// Runs the program as a child process with its home and configuration folders inside a temporary
// one, and checks exit status, standard output and standard error separately. The helper puts a
// newline after each captured line, so a run that printed nothing gives an empty string and a
// whole text can be compared at once. Both tests look for the configuration folder last, because
// its absence only means something after the runs.
std::string Output(const ChildProcess& process) {
  std::string text;
  for (const std::string& line : process.Lines()) text += line + "\n";
  return text;
}

TEST(CommandLine, HelpAndVersionPrintAndExitWithoutStarting) {
  TempFolder home;
  const std::vector<std::string> environment = {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.PathOf("config"),
                                                "DISPLAY"};
  for (const char* option : {"--help", "-h"}) {
    ChildProcess program(ProgramPath, {option}, environment);
    EXPECT_EQ(program.Wait(5000), 0) << option << program.Transcript();
    const std::string text = Output(program);
    EXPECT_TRUE(text.starts_with("Usage: tandrel [--help | --version]\n")) << text;
    // Each piece is searched for by itself, so the help may be reworded or reordered as long as
    // these stay. The variable name is literal text here, not the folder it stands for in this
    // environment.
    for (const char* needed : {"--version", "10200", "UPnP", "$XDG_CONFIG_HOME/tandrel/Tandrel.stg", "SIGTERM",
                               "SIGHUP"})
      EXPECT_NE(text.find(needed), std::string::npos) << option << " lacks " << needed;
    EXPECT_EQ(program.ErrorText(), "") << option;
  }
  for (const char* option : {"--version", "-V"}) {
    ChildProcess program(ProgramPath, {option}, environment);
    EXPECT_EQ(program.Wait(5000), 0) << option << program.Transcript();
    EXPECT_EQ(Output(program), std::string("tandrel ") + ProgramVersion() + "\n") << option;
  }
  // Nothing was started: no settings saved, no folder made.
  EXPECT_FALSE(std::filesystem::exists(home.PathOf("config")));
}

TEST(CommandLine, AnyOtherArgumentIsRefusedWithTheUsageOnStandardError) {
  TempFolder home;
  const std::vector<std::string> environment = {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.PathOf("config"),
                                                "DISPLAY"};
  // A valid option does not excuse what follows it, a different case does not match, and short
  // options cannot be joined. Every case needs at least one argument, since the messages below
  // read the first.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"call"}, {"-"}, {""}, {"--help", "extra"}, {"--version", "--help"}, {"--HELP"}, {"-hV"}};
  for (const std::vector<std::string>& arguments : cases) {
    ChildProcess program(ProgramPath, arguments, environment);
    EXPECT_EQ(program.Wait(5000), 2) << arguments[0] << program.Transcript();
    EXPECT_EQ(Output(program), "") << arguments[0];
    const std::string errors = program.ErrorText();
    EXPECT_NE(errors.find("unknown argument"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Usage: tandrel [--help | --version]"), std::string::npos) << errors;
  }
  // A terminal's control codes in the argument are not passed through.
  ChildProcess escape(ProgramPath, {"\x1b]0;owned\x07"}, environment);
  EXPECT_EQ(escape.Wait(5000), 2);
  EXPECT_EQ(escape.ErrorText().find('\x1b'), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home.PathOf("config")));
}

}  // namespace
}  // namespace tandrel::integration
