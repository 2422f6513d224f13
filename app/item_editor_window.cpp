#include "app/item_editor_window.h"

#include <string>

#include "app/commands.h"
#include "ui/controls/label.h"
#include "ui/controls/push_button.h"
#include "ui/text/password_field.h"
#include "ui/text/text_field.h"

namespace tandrel {

WindowOwner<ItemEditor> CreateItemEditorWindow(std::string_view title) {
  auto editor = CreateDialogWindow<ItemEditor>(400, 266, WindowCloseBox | DialogPlacement, std::string(title),
                                               CmdCancelItemEditor);
  ContainerView& root = DialogRoot(*editor);
  root.returnCommand = CmdSaveItem;
  root.escapeCommand = CmdCancelItemEditor;
  CreateFixedLabel(&root, {10, 15, 85, 31}, "Name:");
  editor->name = CreateTextField(&root, {140, 10, 390, 36}, OptionVisible, 0, 0, 0);
  CreateFixedLabel(&root, {10, 45, 85, 61}, "Address:");
  editor->address = CreateTextField(&root, {140, 40, 390, 66}, OptionVisible, 0, 0, 0);
  CreateFixedLabel(&root, {10, 75, 140, 91}, "Outgoing Login:");
  editor->outgoingLogin = CreateTextField(&root, {140, 70, 390, 96}, OptionVisible, 0, 0, 0);
  CreateFixedLabel(&root, {10, 105, 140, 121}, "Incoming Login:");
  editor->incomingLogin = CreateTextField(&root, {140, 100, 390, 126}, OptionVisible, 0, 0, 0);
  CreateFixedLabel(&root, {10, 135, 100, 151}, "Password:");
  editor->password = CreatePasswordField(&root, {140, 130, 390, 156}, OptionVisible);
  editor->stored.Attach(editor->password);
  CreateFixedLabel(&root, {10, 165, 100, 181}, "Comments:");
  editor->comments = CreateTextField(&root, {140, 160, 390, 218}, OptionVisible, 0, 0, 0);
  CreateTitledButton(&root, {294, 230, 390, 256}, OptionVisible | OptionDefaultButton, CmdSaveItem, "Save");
  CreateTitledButton(&root, {180, 233, 270, 253}, OptionVisible, CmdCancelItemEditor, "Cancel");
  CreateTitledButton(&root, {10, 233, 100, 253}, OptionVisible, CmdDeleteEditedItem, "Delete");
  root.SetFocusChild(editor->name);
  return editor;
}

}  // namespace tandrel
