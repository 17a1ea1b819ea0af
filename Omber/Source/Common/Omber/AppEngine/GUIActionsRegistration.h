#pragma once
// Registers the stock actions that skins use with a model factory, each factory a new object
// owned by the model factory:
//   "LoadObject", "SaveObject", "DisplayObjectLoadDialog", "DisplayObjectSaveDialog",
//   "CopyObject", "PasteObject", "OpenUrl", "OpenDirectory", "DisplayFileOpenDialog",
//   "DisplayFileSaveDialog", "DisplayFolderSelectDialog", "DisplayMessageBox".
// A type name registered already keeps its registration (a custom action of the editor wins).
//
// Thread safety: the thread that builds the model.

#include <Omber/AppEngine/CustomAppModel.h>

namespace Omber::AppEngine::GUIActions {

// The number of factories newly registered.
int RegisterStockActionFactories(ICustomAppModel& model);

}  // namespace Omber::AppEngine::GUIActions
