/*
 * Checks the way an error takes from being raised or reported to being shown. ReportError hands it
 * to an installed hook, or to ShowError when there is none; ShowError formats it and passes an
 * alert request to the current presenter. AlertCapture records those requests, so most tests read
 * the alert from it instead of from standard error. Hook and presenter are settings of the whole
 * process, so a test that installs one must take it out again.
 */
#include "base/error_report.h"

#include <gtest/gtest.h>

#include "base/dispatch_guard.h"
#include "base/pstring.h"
#include "tests/support/alert_capture.h"

namespace tandrel {
namespace {

using testing::AlertCapture;

TEST(ShowError, BreaksTheLineBeforeTheLastParenthesis) {
  AlertCapture capture;
  // The initializers are, in order, code, source, source line, flags and OS error.
  SError error{ErrInvalidValue, nullptr, 0, 0, 0};
  ShowError(&error);
  ASSERT_EQ(capture.shown().size(), 1u);
  const auto& shown = capture.shown()[0];
  EXPECT_EQ(shown.title, "Error");
  // The blank before "(invalid value)" stays; the one before "(ID" becomes CR.
  EXPECT_EQ(shown.text, "An unknown error has occurred (invalid value).\r(ID 1/2)");
  EXPECT_EQ(shown.icon, 1u);
  EXPECT_TRUE(shown.beep);
  EXPECT_EQ(shown.buttons, std::vector<std::string>{"OK"});
  EXPECT_FALSE(shown.endsProgram);
  EXPECT_EQ(capture.lines()[0], "Error: An unknown error has occurred (invalid value). / (ID 1/2)");
}

TEST(ShowError, ReportedAndNullErrorsShowNothing) {
  AlertCapture capture;
  SError reported{ErrDataFormat, nullptr, 0, ErrorFlagReported, 0};
  ShowError(&reported);
  ShowError(nullptr);
  EXPECT_TRUE(capture.shown().empty());
  // The flag alone held the alert back: once it is cleared, the same error is shown.
  reported.flags = 0;
  ShowError(&reported);
  EXPECT_EQ(capture.shown().size(), 1u);
}

TEST(ShowError, FatalOffersOnlyExit) {
  AlertCapture capture;
  SError fatal{ErrMemFull, nullptr, 0, ErrorFlagFatal, 0};
  ShowError(&fatal);
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].buttons, std::vector<std::string>{"Exit"});
  EXPECT_TRUE(capture.shown()[0].endsProgram);
}

TEST(ShowError, LongTextIsCutAt255) {
  AlertCapture capture;
  // The source by itself is longer than the limit, so the formatted text has to be cut; the alert
  // is still shown.
  std::string source(300, 's');
  SError error{ErrUnknown, source.c_str(), 1, 0, 0};
  ShowError(&error);
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].text.size(), 255u);
}

struct HookLog {
  int calls = 0;
  ErrorCode code = 0;
};

void RecordingHook(void* context, const SError* error) {
  auto* log = static_cast<HookLog*>(context);
  ++log->calls;
  log->code = error->code;
}

void ThrowingHook(void*, const SError*) { RaiseError(ErrUnknown); }

TEST(ReportError, GoesToTheHookElseToShowError) {
  AlertCapture capture;
  HookLog log;
  SetErrorReportHook(RecordingHook, &log);
  SError error{ErrNetRefused, nullptr, 0, 0, 0};
  ReportError(&error);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.code, ErrNetRefused);
  EXPECT_TRUE(capture.shown().empty());

  // What a hook raises is dropped.
  SetErrorReportHook(ThrowingHook, nullptr);
  ReportError(&error);
  EXPECT_TRUE(capture.shown().empty());

  // A null hook brings ShowError back even though a context is passed, and the log's count stays
  // at 1. Clearing the hook also matters because log is a local variable that is gone after this
  // test.
  SetErrorReportHook(nullptr, &log);
  ReportError(&error);
  EXPECT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(log.calls, 1);
}

TEST(RunGuarded, ReportsSErrorAndDropsEverythingElse) {
  AlertCapture capture;
  // Three different things are thrown, but only the SError leads to an alert. None of them may get
  // out of RunGuarded, or the test itself would fail.
  RunGuarded([] { RaiseError(ErrTimedOut); });
  RunGuarded([] { throw 42; });
  RunGuarded([] { throw std::runtime_error("dropped"); });
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].text, "An operation timed out.\r(ID 1/6)");
}

TEST(DebugMessage, FormatsAndShowsTheDebugAlert) {
  AlertCapture capture;
  DebugMessage("Winsock send error!  (%i)", 32);
  PString text = PString::From("**CODE 86** Winsock reentry bug!! Please report this!");
  DebugMessageText(text.Ref());
  ASSERT_EQ(capture.shown().size(), 2u);
  EXPECT_EQ(capture.shown()[0].title, "Debug Message");
  EXPECT_EQ(capture.shown()[0].text, "Winsock send error!  (32)");
  EXPECT_EQ(capture.shown()[0].icon, 3u);
  EXPECT_TRUE(capture.shown()[0].beep);
  EXPECT_EQ(capture.shown()[1].text, "**CODE 86** Winsock reentry bug!! Please report this!");
}

// A presenter that fails makes ShowError fall back to the debug message.
int failingCalls = 0;
void FailOnErrorTitle(const AlertRequest& request) {
  ++failingCalls;
  // Length 5 singles out the title "Error". "Debug Message" has 13 characters, so the fallback
  // alert passes through to standard error instead of raising again.
  if (request.title.Length() == 5) RaiseError(ErrMemFull);
  PresentAlertOnStandardError(request);
}

TEST(ShowError, FallsBackToDebugMessageWhenShowingFails) {
  failingCalls = 0;
  SetAlertPresenter(FailOnErrorTitle);
  SError error{ErrNetBadLogin, nullptr, 0, 0, 0};
  ::testing::internal::CaptureStderr();
  ShowError(&error);
  std::string written = ::testing::internal::GetCapturedStderr();
  // Put back before the checks, so that later tests do not run with the failing presenter.
  SetAlertPresenter(nullptr);
  // One call for the error alert, which raises, and one for the debug message that takes its
  // place. That message carries the bare code in hexadecimal instead of the formatted text.
  EXPECT_EQ(failingCalls, 2);
  EXPECT_EQ(written, "Debug Message: Error 0x00040070\n");
}

TEST(StandardErrorPresenter, WritesTitleColonTextWithCrAsSlash) {
  PString title = PString::From("Address In Use");
  AlertRequest request;
  request.title = title.Ref();
  request.text = "one\rtwo";
  ::testing::internal::CaptureStderr();
  PresentAlertOnStandardError(request);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Address In Use: one / two\n");
}

// ShowFatalError ends the process through the exit routine, with a failure status.
TEST(ShowFatalErrorDeathTest, PrintsAndExitsWithFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SError error{ErrNetAddressInUse, nullptr, 0, 0, 98};
  // The expected output is a regular expression, so the parentheses and brackets of the ID are
  // escaped.
  EXPECT_EXIT(ShowFatalError(&error, nullptr), ::testing::ExitedWithCode(1),
              "Error: Network address or port is already in use. / \\(ID 4/105 \\[98\\]\\)");
  PString text = PString::From("could not start");
  EXPECT_EXIT(ShowFatalError(nullptr, text.Ref()), ::testing::ExitedWithCode(1), "Error: could not start");
}

}  // namespace
}  // namespace tandrel
