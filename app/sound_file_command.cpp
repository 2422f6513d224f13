#include "app/sound_file_command.h"

#include "app/commands.h"
#include "app/sound_sending.h"
#include "base/pstring.h"
#include "ui/chooser/file_chooser.h"
#include "ui/window/platform_window.h"

namespace tandrel {

void ChooseSoundFile(Application& app) {
  if (RaiseSendingOrChooser(app) || !WindowLayerStarted()) return;
  const PString prompt = PString::From(SoundChooserPrompt);
  app.windows.fileChooser.reset(
      ChooseFile(nullptr, nullptr, CmdSendChosenFile, SoundChooserOpenFlags, prompt.Ref(), 0));
}

void SendChosenSoundFile(Application& app) {
  FileChooserOwner chooser = std::move(app.windows.fileChooser);
  if (!chooser) return;
  PString name;
  OwnedFile file = ChosenFile(chooser.get(), &name, nullptr, nullptr);
  if (!file) return;
  SendChosenFile(app, std::move(file), name);
}

}  // namespace tandrel
