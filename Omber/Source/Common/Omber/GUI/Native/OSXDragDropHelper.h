#pragma once
// The Cocoa side of drag and drop for one native widget: the widget's drag
// sources and drop targets (a CDragDropUtility registry), the types its view
// is registered for, the drop target under the mouse during a drag
// (CDropTargetManager), and the dragging sessions it starts from its sources.
//
// As a destination, the view's dragging callbacks come here with the Cocoa
// dragging information; the target under the point is called with a mouse
// event built from it and a clipboard over the dragging pasteboard. As a
// source, a left-button drag of more than 2 pixels from a registered source
// starts a session whose pasteboard item asks the source for its data only
// when a type is read.
//
// Operations: Cocoa's mask generic (4) allows copy, move and link; copy (1),
// link (2) and move (16) allow their own; delete (32) allows move. Answers go
// back as copy 1, move 16, link 2. A session that ends reports copy 1 as
// copy, link 2 as link, move 16 and delete 32 as move, anything else as none.
//
// The data provider of a session forgets its source when the session ends or
// the helper goes away, so a pasteboard read after that finds no data rather
// than a dead source.
//
// Thread safety: main thread only.

#include <Omber/Core/2DGeometry.h>
#include <Omber/GUI/DragDrop.h>

#include <Platform/AppKit/NSDragging.h>

namespace Omber::GUI {

class COSXDragDropHelper {
 public:
  COSXDragDropHelper() = default;
  COSXDragDropHelper(COSXDragDropHelper const&) = delete;
  COSXDragDropHelper& operator=(COSXDragDropHelper const&) = delete;
  ~COSXDragDropHelper();

  // The widget's view (null: none); a new view gets the targets' types.
  void SetGUIObject(objc_object* view);
  objc_object* GetGUIObject() const { return view_; }
  // Registers with the view the pasteboard types of every target's types.
  void RegisterAllTargets();

  bool RegisterDragSource(IDragDropSource& source);
  // A source that goes away is forgotten by a running drag as well.
  bool UnRegisterDragSource(IDragDropSource& source);
  bool RegisterDropTarget(IDragDropTarget& target);
  // The view keeps the types other targets still accept.
  bool UnRegisterDropTarget(IDragDropTarget& target);
  CDragDropUtility const& GetRegistry() const { return registry_; }

  // Records the point; with a source registered and the left button down,
  // the source at the point becomes the drag source. True when there is one.
  bool FindDragSourceOnMouseDown(IMouseEvent const& event);
  void ForgetDragSource() { dragSource_ = nullptr; }
  // Starts a session when the left button is down, the mouse moved more than
  // 2 pixels from the mouse-down point on an axis and the source allows an
  // operation. True when the session started.
  bool DoDragIfDraggable(IMouseEvent const& event);
  // The session ended: the source hears of it and is forgotten.
  void OnEndedWithOperation(DragDropOperation operation);

  // The view's dragging-destination callbacks.
  NSDragOperation OnDraggingEntered(objc_object* view, objc_selector* selector, objc_object* info);
  NSDragOperation OnDraggingUpdated(objc_object* view, objc_selector* selector, objc_object* info);
  void OnDraggingExited(objc_object* view, objc_selector* selector, objc_object* info);
  bool OnPrepareForDragOperation(objc_object* view, objc_selector* selector, objc_object* info);
  bool OnPerformDragOperation(objc_object* view, objc_selector* selector, objc_object* info);

 private:
  enum class ECall { kEnter, kUpdate, kPrepare, kPerform };
  NSDragOperation Destination(ECall call, objc_object* view, objc_selector* selector, objc_object* info);
  void EndSession();

  CDragDropUtility registry_;
  objc_object* view_ = nullptr;
  CDropTargetManager manager_;
  IDragDropSource* dragSource_ = nullptr;
  Core::C2DPoint mouseDown_;
  objc_object* sourceObject_ = nullptr;    // retained during a session
  objc_object* providerObject_ = nullptr;  // retained during a session
};

// The Cocoa mask for allowed operations, and the allowed operations of a
// Cocoa mask.
NSDragOperation CocoaMaskFromOperations(int allowed);
int OperationsFromCocoaMask(NSDragOperation mask);

}  // namespace Omber::GUI
