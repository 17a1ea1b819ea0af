/*
 * Creates one factory for each stock action type name and offers it to the model factory, which
 * takes ownership whether it accepts the factory or not.
 */
#include <Omber/AppEngine/GUIActions/GUIActionsClipboard.h>
#include <Omber/AppEngine/GUIActions/GUIActionsFileDialogs.h>
#include <Omber/AppEngine/GUIActions/GUIActionsMessageBox.h>
#include <Omber/AppEngine/GUIActions/GUIActionsObjectDialogs.h>
#include <Omber/AppEngine/GUIActions/GUIActionsObjectFile.h>
#include <Omber/AppEngine/GUIActions/GUIActionsOpen.h>
#include <Omber/AppEngine/GUIActions/GUIActionsRegistration.h>

#include <utility>

namespace Omber::AppEngine::GUIActions {

int RegisterStockActionFactories(CSkinModelFactory& modelFactory) {
  // A new stock action needs one row here. The raw pointers have no owner until the loop hands
  // them over, so an early return in between would leak them.
  std::pair<char const*, ICustomActionFactory*> const factories[] = {
      {"LoadObject", new CLoadObjectActionFactory},
      {"SaveObject", new CSaveObjectActionFactory},
      {"DisplayObjectLoadDialog", new CLaunchObjectLoadDialogActionFactory},
      {"DisplayObjectSaveDialog", new CLaunchObjectSaveDialogActionFactory},
      {"CopyObject", new CCopyObjectActionFactory},
      {"PasteObject", new CPasteObjectActionFactory},
      {"OpenUrl", new COpenURLActionFactory},
      {"OpenDirectory", new COpenDirectoryActionFactory},
      {"DisplayFileOpenDialog", new CLaunchFileOpenDialogActionFactory},
      {"DisplayFileSaveDialog", new CLaunchFileSaveDialogActionFactory},
      {"DisplayFolderSelectDialog", new CLaunchFolderSelectDialogActionFactory},
      {"DisplayMessageBox", new CShowMessageBoxActionFactory},
  };
  // Names that already have a stock action are not counted, so a second call on the same model
  // factory returns 0.
  int registered = 0;
  // The model factory deletes an owned factory that it refuses.
  for (auto const& [name, factory] : factories)
    registered += modelFactory.RegisterStockActionFactory(name, *factory, Core::kOwned) ? 1 : 0;
  return registered;
}

}  // namespace Omber::AppEngine::GUIActions
