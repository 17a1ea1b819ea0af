#pragma once
// Drag and drop of model values between skin widgets, and files dropped on
// them.
//
// A widget element with "drag_source_ids" becomes a drag source that offers
// the values of those model objects; one with "drop_target_ids" becomes a
// drop target that takes such values into its own objects and, with
// "drop_file_types", loads an object from a dropped file and reports the
// file's path and name in string objects. The common widget step builds the
// source and target (CModelDragSourceCapture, CModelDropTargetCapture) at
// once; their wiring to the model waits for the model to be built: the
// connection commands below run in the model build's link step.
//
// Lists are separated by ";" and walked in parallel: the n-th entry of every
// list belongs to the n-th id (a shorter list has no entry for later ids).
// A drag or a drop is one user gesture of the skin from its start to its end
// (the source and target are the skin's user capture controls), so the model
// groups what it changes into one undo step.
//
// A dropped file is loaded only when it is a regular file of at most 64 MiB
// (the object file bound): a FIFO or a device would block the GUI thread.
//
// Thread safety: the thread that loads and shows the skin.
#include <Omber/AppEngine/GUIActions/GUIActionsClipboard.h>
#include <Omber/AppEngine/GUIActions/GUIActionsObjectFile.h>
#include <Omber/Core/Capture.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/DragDrop.h>
#include <Omber/GUI/WidgetBase.h>
#include <Omber/System/RootFilePathList.h>

namespace Omber::AppEngine {

class CSkinUIElementsHandler;
class ISkinModel;

// A drag source whose drag is a capture: it begins when the drag starts (and
// ends at once when no operation is allowed) and ends with the drag.
class CModelDragSourceCapture : public GUI::CDragDropSourceBase, public Core::CCapture {
 public:
  int DragStarted(GUI::IMouseEvent const& event) override;
  void DragEnded(GUI::DragDropOperation operation) override;
};

// A drop target whose drag over it and drop are a capture. The capture is a
// flag: beginning again changes nothing, the first end closes it.
class CModelDropTargetCapture : public Core::CCapture, public GUI::CDragDropTargetBase {
 public:
  GUI::DragDropOperation DragEnter(System::IClipboard& clipboard, GUI::IMouseEvent const& event,
                                   int allowed) override;
  void DragLeave() override;
  GUI::DragDropOperation DropStarted(System::IClipboard& clipboard, GUI::IMouseEvent const& event,
                                     int allowed) override;
  GUI::DragDropOperation Drop(System::IClipboard& clipboard, GUI::IMouseEvent const& event,
                              int allowed) override;
};

// Loads a model object from a dropped file (the clipboard's file path) and
// reports the file's path and name in string objects.
class CObjectFileDataReceiver : public virtual GUI::IClipboardDataReceiver {
 public:
  CObjectFileDataReceiver();
  CObjectFileDataReceiver(CObjectFileDataReceiver const&) = delete;
  CObjectFileDataReceiver& operator=(CObjectFileDataReceiver const&) = delete;

  // One type: the system file-path format.
  GUI::TypesIterator* BuildTypesIterator() const override;
  // A file path whose extension ("." and what follows the last dot, as "*"
  // followed by it, compared with case) is one entry of the "," list of file
  // types; any path when the list is empty or "*.*".
  bool IsCompatible(System::IClipboard& clipboard) const override;
  // Loads the object from the file; then sets the path string (relative to
  // the first root that holds the file, absolute when none does) and the
  // name string (no folder, no extension). False, changing nothing, when the
  // file is not a regular file of at most 64 MiB or does not load.
  bool LoadData(System::IClipboard& clipboard) override;
  // Not owned; null disconnects.
  void ConnectFilePathString(DataModel::ICaptureString* string) { filePath_ = string; }
  void ConnectFileNameString(DataModel::ICaptureString* string) { fileName_ = string; }

  GUIActions::CObjectFileLoader loader;
  Core::CCharString fileTypes;
  System::CRootFilePathList rootPaths;

 private:
  Core::CCharString typeName_;
  DataModel::ICaptureString* filePath_ = nullptr;
  DataModel::ICaptureString* fileName_ = nullptr;
};

// Connects a drag source to the objects of "drag_source_ids": one data
// provider per serialisable object, with its applicative type and the drag
// context, and a clean-up that empties the object after a move; then
// registers the source with the widget. Of several objects of the same
// clipboard type (two parameters with the same applicative type) only the
// first is offered. False when an id is unknown, an object cannot be
// written, or the list is empty; the rest is still done.
class CDragSourcesConnect : public virtual Core::TIReturnCommand<bool> {
 public:
  CDragSourcesConnect(GUI::CDragDropSourceBase& source, CSkinUIElementsHandler& handler,
                      GUI::IWidgetBase& widget);
  bool Execute() override;

  Core::CCharString ids;
  Core::CCharString applicativeTypes;
  Core::CCharString context;

 private:
  GUI::CDragDropSourceBase& source_;
  CSkinUIElementsHandler& handler_;
  GUI::IWidgetBase& widget_;
};

// Connects a drop target to the objects of "drop_target_ids": one data
// receiver per readable object (copy and move), and, where the object has
// file types, a file receiver (copy only) with its name and path strings and
// root folders; then registers the target with the widget. False as above.
class CDropTargetsConnect : public virtual Core::TIReturnCommand<bool> {
 public:
  CDropTargetsConnect(GUI::CDragDropTargetBase& target, CSkinUIElementsHandler& handler,
                      GUI::IWidgetBase& widget);
  bool Execute() override;

  Core::CCharString ids;
  Core::CCharString fileTypes;
  Core::CCharString applicativeTypes;
  Core::CCharString context;
  Core::CCharString fileNameStringIds;
  Core::CCharString filePathStringIds;
  Core::CCharString rootPaths;

 private:
  GUI::CDragDropTargetBase& target_;
  CSkinUIElementsHandler& handler_;
  GUI::IWidgetBase& widget_;
};

}  // namespace Omber::AppEngine
