#include "app/item_editor_window.h"

#include <string>

#include "app/commands.h"
#include "ui/controls/label.h"
#include "ui/controls/push_button.h"
#include "ui/text/password_field.h"
#include "ui/text/text_field.h"

namespace tandrel {

namespace {

constexpr uint8_t NameText[] = "\x05" "Name:";
constexpr uint8_t AddressText[] = "\x08" "Address:";
constexpr uint8_t OutgoingText[] = "\x0F" "Outgoing Login:";
constexpr uint8_t IncomingText[] = "\x0F" "Incoming Login:";
constexpr uint8_t PasswordText[] = "\x09" "Password:";
constexpr uint8_t CommentsText[] = "\x09" "Comments:";
constexpr uint8_t SaveTitle[] = "Save";
constexpr uint8_t CancelTitle[] = "Cancel";
constexpr uint8_t DeleteTitle[] = "Delete";

}  // namespace

WindowOwner<ItemEditor> CreateItemEditorWindow(std::string_view title) {
  auto editor = CreateDialogWindow<ItemEditor>(400, 266, WindowCloseBox | DialogPlacement, std::string(title),
                                               CmdCancelItemEditor);
  ContainerView& root = DialogRoot(*editor);
  root.returnCommand = CmdSaveItem;
  root.escapeCommand = CmdCancelItemEditor;
  CreateConstLabel(&root, {10, 15, 85, 31}, OptionVisible, NameText, 0, 0);
  editor->name = CreateTextField(&root, {140, 10, 390, 36}, OptionVisible, 0, 0, 0);
  CreateConstLabel(&root, {10, 45, 85, 61}, OptionVisible, AddressText, 0, 0);
  editor->address = CreateTextField(&root, {140, 40, 390, 66}, OptionVisible, 0, 0, 0);
  CreateConstLabel(&root, {10, 75, 140, 91}, OptionVisible, OutgoingText, 0, 0);
  editor->outgoingLogin = CreateTextField(&root, {140, 70, 390, 96}, OptionVisible, 0, 0, 0);
  CreateConstLabel(&root, {10, 105, 140, 121}, OptionVisible, IncomingText, 0, 0);
  editor->incomingLogin = CreateTextField(&root, {140, 100, 390, 126}, OptionVisible, 0, 0, 0);
  CreateConstLabel(&root, {10, 135, 100, 151}, OptionVisible, PasswordText, 0, 0);
  editor->password = CreatePasswordField(&root, {140, 130, 390, 156}, OptionVisible);
  editor->stored.Attach(editor->password);
  CreateConstLabel(&root, {10, 165, 100, 181}, OptionVisible, CommentsText, 0, 0);
  editor->comments = CreateTextField(&root, {140, 160, 390, 218}, OptionVisible, 0, 0, 0);
  CreatePushButton(&root, {294, 230, 390, 256}, OptionVisible | OptionDefaultButton, CmdSaveItem, SaveTitle,
                   sizeof SaveTitle - 1, 0, 0);
  CreatePushButton(&root, {180, 233, 270, 253}, OptionVisible, CmdCancelItemEditor, CancelTitle,
                   sizeof CancelTitle - 1, 0, 0);
  CreatePushButton(&root, {10, 233, 100, 253}, OptionVisible, CmdDeleteEditedItem, DeleteTitle,
                   sizeof DeleteTitle - 1, 0, 0);
  root.SetFocusChild(editor->name);
  return editor;
}

}  // namespace tandrel
