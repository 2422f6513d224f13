// The address book as a user keeps it: items added with Control+N, edited and
// deleted from the list, and all of it there again after a restart.
#include <gtest/gtest.h>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

WindowKind ItemEditorKind(const std::string& itemName) { return {"Edit: " + itemName, 400, 266}; }

class AddressBookTest : public DesktopTest {
 protected:
  std::optional<ShownWindow> OpenBook() {
    X().Press(XK_b, HoldControl);
    return WaitFor(AddressBookKind);
  }

  // A field of an item editor given new text.
  void Retype(const ShownWindow& editor, int top, const std::string& text) {
    X().Retype(editor, 140, top, 390, top + 26, text);
  }

  // Control+N in the book, the name and the address, Return; whether the editor went.
  bool AddItem(const std::string& name, const std::string& address) {
    X().Press(XK_n, HoldControl);
    std::optional<ShownWindow> editor = WaitFor(NewItemEditorKind);
    EXPECT_TRUE(editor) << "Control+N opened no item editor";
    if (!editor) return false;
    Retype(*editor, 10, name);
    Retype(*editor, 40, address);
    X().Press(XK_Return);
    return PollUntil([&] { return !X().FindWindow(NewItemEditorKind.title, 400, 266); }, 5000);
  }

  // The editor of the list's row, opened by a double-click (rows of 16 pixels).
  std::optional<ShownWindow> EditRow(const ShownWindow& book, int row, const std::string& itemName) {
    X().ClickContent(book, 60, 10 + 16 * row, 1, 2);
    return WaitFor(ItemEditorKind(itemName));
  }
};

TEST_F(AddressBookTest, ItemsAddedEditedAndDeletedSurviveARestart) {
  std::unique_ptr<PipedProcess> program = StartNamed();
  ASSERT_TRUE(program);
  ASSERT_TRUE(WaitFor(MainWindowKind)) << program->ErrorText();
  std::optional<ShownWindow> book = OpenBook();
  ASSERT_TRUE(book) << "Control+B showed no address book";
  EXPECT_TRUE(AddItem("Frank", "127.0.0.1:5001"));
  ASSERT_TRUE(WaitFor(AddressBookKind));
  EXPECT_TRUE(AddItem("Eve", "127.0.0.1:5002"));
  // Each save writes the file: ending the program by a signal keeps both.
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(), 0) << program->ErrorText();

  program = Restart();
  ASSERT_TRUE(WaitFor(MainWindowKind)) << program->ErrorText();
  book = OpenBook();
  ASSERT_TRUE(book);
  // Sorted by name: Eve first.
  std::optional<ShownWindow> eve = EditRow(*book, 0, "Eve");
  ASSERT_TRUE(eve) << "no editor for the first row, Eve";
  Retype(*eve, 40, "eve.example:7000");
  X().Press(XK_Return);
  ASSERT_TRUE(X().WaitUntilGone(ItemEditorKind("Eve").title));
  std::optional<ShownWindow> frank = EditRow(*book, 1, "Frank");
  ASSERT_TRUE(frank) << "no editor for the second row, Frank";
  X().ClickContent(*frank, 55, 243);  // "Delete"
  ASSERT_TRUE(X().WaitUntilGone(ItemEditorKind("Frank").title));
  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();

  std::unique_ptr<Application> stored = StoredSettings();
  ASSERT_EQ(stored->addressBook.Count(), 1u);
  EXPECT_EQ(stored->addressBook.At(0)->name.View(), "Eve");
  EXPECT_EQ(stored->addressBook.At(0)->address.View(), "eve.example:7000");

  // And the list of the next start shows it: its editor opens from the first row.
  program = Restart();
  ASSERT_TRUE(WaitFor(MainWindowKind)) << program->ErrorText();
  book = OpenBook();
  ASSERT_TRUE(book);
  EXPECT_TRUE(EditRow(*book, 0, "Eve"));
  X().Press(XK_Escape);
  EXPECT_TRUE(X().WaitUntilGone(ItemEditorKind("Eve").title));
  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
}

}  // namespace
}  // namespace tandrel::testing
