#pragma once
// Registers the stock actions that skins use with a model factory, as stock actions (a custom
// action of the same name, such as one of the plug-in editor's, wins), each factory a new object
// owned by the model factory:
//   "LoadObject", "SaveObject", "DisplayObjectLoadDialog", "DisplayObjectSaveDialog",
//   "CopyObject", "PasteObject", "OpenUrl", "OpenDirectory", "DisplayFileOpenDialog",
//   "DisplayFileSaveDialog", "DisplayFolderSelectDialog", "DisplayMessageBox".
// A type name registered as a stock action already keeps its registration.
//
// Thread safety: the thread that builds the model.

#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

namespace Omber::AppEngine::GUIActions {

// The number of factories newly registered.
int RegisterStockActionFactories(CSkinModelFactory& factory);

}  // namespace Omber::AppEngine::GUIActions
