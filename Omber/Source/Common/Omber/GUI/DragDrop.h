#pragma once
// Drag and drop between framework objects: a drag source offers data under
// type names and tells which operations it allows; a drop target accepts
// data of certain type names and says which operation a drop would perform.
// Data is written and read through a clipboard (System::IClipboard), during
// a drag the one over the drag pasteboard.
//
// Sources and targets are registered with a widget (CDragDropUtility keeps
// them); CDropTargetManager follows the target under the mouse during a
// drag; CDragDropSourceBase and CDragDropTargetBase are the ready-made
// source and target that carry their data through registered providers and
// receivers. DragDropOperationFromKeys picks an operation from the modifier
// keys.
//
// Registries never own what they hold: unregister each source, target,
// provider, receiver and callback before destroying it.
//
// Thread safety: the thread that runs the native widgets only; no locks.

#include <Omber/Containers/Iterator.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/GUI/Events.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/System/Clipboard.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Omber::GUI {

// Operations; sets of operations (allowed operations) are masks of them.
enum DragDropOperation : int {
  kDragDropNone = 0,
  kDragDropCopy = 1,
  kDragDropMove = 2,
  kDragDropLink = 4,
};

using TypesIterator = Containers::IConstValueIterator<char const*>;

class IClipboardDataProvider {
 public:
  // A new iterator over the type names it can write (the caller deletes it),
  // or null.
  virtual TypesIterator* BuildTypesIterator() const = 0;
  virtual bool SaveDataForType(System::IClipboard& clipboard, char const* type) const = 0;
  virtual ~IClipboardDataProvider() = default;
};

class IClipboardDataReceiver {
 public:
  virtual TypesIterator* BuildTypesIterator() const = 0;
  // Whether the clipboard holds data the receiver can load.
  virtual bool IsCompatible(System::IClipboard& clipboard) const = 0;
  virtual bool LoadData(System::IClipboard& clipboard) = 0;
  virtual ~IClipboardDataReceiver() = default;
};

class IDragDropSource : public virtual IClipboardDataProvider {
 public:
  // Points are in the widget's coordinates.
  virtual bool ContainsPoint(Core::C2DPoint const& point) const = 0;
  // The picture dragged under the mouse (may be null) and where it sits.
  virtual Graphics::I2DGraphics* GetItemGraphics() const = 0;
  virtual Core::C2DPoint GetItemPosition() const = 0;
  virtual bool IsTypeAvailable(char const* type) const = 0;
  // The operations allowed for this drag; 0 refuses it.
  virtual int DragStarted(IMouseEvent const& event) = 0;
  virtual void DragUpdate(DragDropOperation operation) = 0;
  virtual void DragEnded(DragDropOperation operation) = 0;
};

class IDragDropTarget {
 public:
  virtual bool ContainsPoint(Core::C2DPoint const& point) const = 0;
  virtual TypesIterator* BuildSupportedTypesIterator() const = 0;
  virtual DragDropOperation DragEnter(System::IClipboard& clipboard, IMouseEvent const& event,
                                      int allowed) = 0;
  virtual DragDropOperation DragMoved(System::IClipboard& clipboard, IMouseEvent const& event,
                                      int allowed) = 0;
  virtual void DragLeave() = 0;
  virtual DragDropOperation DropStarted(System::IClipboard& clipboard, IMouseEvent const& event,
                                        int allowed) = 0;
  virtual DragDropOperation Drop(System::IClipboard& clipboard, IMouseEvent const& event, int allowed) = 0;
  virtual ~IDragDropTarget() = default;
};

// A new iterator over copies of the names (the caller deletes it).
TypesIterator* BuildNamesIterator(std::vector<std::string> names);

// Copy when allowed and Alt is down; else link when allowed and Ctrl is down;
// else the first allowed of move, copy and link; else none.
DragDropOperation DragDropOperationFromKeys(IMouseEvent const& event, int allowed);

// The sources and targets registered with a widget, in registration order.
class CDragDropUtility {
 public:
  bool RegisterDragSource(IDragDropSource& source);
  // Removes the first entry; false when there is none.
  bool UnRegisterDragSource(IDragDropSource& source);
  bool RegisterDropTarget(IDragDropTarget& target);
  bool UnRegisterDropTarget(IDragDropTarget& target);
  // The most recently registered one that contains the point, or null.
  IDragDropSource* GetDragSourceAt(Core::C2DPoint const& point) const;
  IDragDropTarget* GetDropTargetAt(Core::C2DPoint const& point) const;
  bool HasDragSources() const { return !sources_.empty(); }
  std::vector<IDragDropTarget*> const& GetDropTargets() const { return targets_; }

 private:
  std::vector<IDragDropSource*> sources_;
  std::vector<IDragDropTarget*> targets_;
};

// Follows the drop target under the mouse: entering another target makes the
// previous one leave.
class CDropTargetManager {
 public:
  DragDropOperation HandleDragEnterForTarget(IDragDropTarget* target, System::IClipboard& clipboard,
                                             IMouseEvent const& event, int allowed);
  DragDropOperation HandleDragMovedForTarget(IDragDropTarget* target, System::IClipboard& clipboard,
                                             IMouseEvent const& event, int allowed);
  void HandleDragLeave();
  // A result of 0 forgets the target.
  DragDropOperation HandleDropStartedForTarget(IDragDropTarget* target, System::IClipboard& clipboard,
                                               IMouseEvent const& event, int allowed);
  // Always forgets the target.
  DragDropOperation HandleDropForTarget(IDragDropTarget* target, System::IClipboard& clipboard,
                                        IMouseEvent const& event, int allowed);
  IDragDropTarget* GetCurrentTarget() const { return current_; }
  // Forgets the target without telling it (it is going away).
  void ForgetTarget(IDragDropTarget const* target) {
    if (current_ == target) current_ = nullptr;
  }

 private:
  // Makes the target current; a different previous one leaves first.
  void Enter(IDragDropTarget* target);

  IDragDropTarget* current_ = nullptr;
};

// A source for the whole widget (while enabled) whose data comes from
// providers registered by type.
class CDragDropSourceBase : public Core::CEnable, public virtual IDragDropSource {
 public:
  CDragDropSourceBase() = default;
  CDragDropSourceBase(CDragDropSourceBase const&) = delete;
  CDragDropSourceBase& operator=(CDragDropSourceBase const&) = delete;

  bool ContainsPoint(Core::C2DPoint const& point) const override;
  Graphics::I2DGraphics* GetItemGraphics() const override { return itemGraphics_; }
  Core::C2DPoint GetItemPosition() const override { return {}; }
  TypesIterator* BuildTypesIterator() const override;
  bool IsTypeAvailable(char const* type) const override;
  // The provider registered for the type writes it; false without one.
  bool SaveDataForType(System::IClipboard& clipboard, char const* type) const override;
  // Current operation 0, dragging on; returns the allowed operations.
  int DragStarted(IMouseEvent const& event) override;
  void DragUpdate(DragDropOperation operation) override;
  // Runs the cleanup callbacks after an allowed move; then dragging off and
  // current operation 0.
  void DragEnded(DragDropOperation operation) override;

  // The provider's types not yet registered go to it (the first provider of
  // a type wins); true when at least one type was added.
  bool RegisterDataProvider(IClipboardDataProvider& provider);
  bool UnregisterDataProvider(IClipboardDataProvider const& provider);
  void RegisterCleanupCallback(Core::ICommand& callback);
  void UnregisterCleanupCallback(Core::ICommand& callback);
  void SetItemGraphics(Graphics::I2DGraphics* graphics) { itemGraphics_ = graphics; }
  // Copy and move (3) unless set.
  void SetAllowedOperations(int operations) { allowedOperations_ = operations; }
  int GetAllowedOperations() const { return allowedOperations_; }
  bool IsDragging() const { return dragging_; }
  Core::IEventProvider& GetDraggingChangedEvent() { return draggingChanged_; }
  DragDropOperation GetCurrentOperation() const { return currentOperation_; }
  Core::IEventProvider& GetCurrentOperationChangedEvent() { return currentOperationChanged_; }

 private:
  void SetCurrentOperation(DragDropOperation operation);
  void SetDragging(bool dragging);

  std::map<std::string, IClipboardDataProvider*> providers_;
  std::vector<Core::ICommand*> cleanupCallbacks_;
  DragDropOperation currentOperation_ = kDragDropNone;
  bool dragging_ = false;
  Core::CEventProvider draggingChanged_;
  Core::CEventProvider currentOperationChanged_;
  Graphics::I2DGraphics* itemGraphics_ = nullptr;
  int allowedOperations_ = kDragDropCopy | kDragDropMove;
};

// A target for the whole widget (while enabled) whose data goes to receivers
// registered with the operations they accept.
class CDragDropTargetBase : public Core::CEnable, public virtual IDragDropTarget {
 public:
  CDragDropTargetBase() = default;
  CDragDropTargetBase(CDragDropTargetBase const&) = delete;
  CDragDropTargetBase& operator=(CDragDropTargetBase const&) = delete;

  bool ContainsPoint(Core::C2DPoint const& point) const override;
  TypesIterator* BuildSupportedTypesIterator() const override;
  // The operation the keys choose among those allowed that a compatible
  // receiver accepts; a non-zero result starts the dropping state.
  DragDropOperation DragEnter(System::IClipboard& clipboard, IMouseEvent const& event, int allowed) override;
  DragDropOperation DragMoved(System::IClipboard& clipboard, IMouseEvent const& event, int allowed) override;
  DragDropOperation DropStarted(System::IClipboard& clipboard, IMouseEvent const& event,
                                int allowed) override;
  void DragLeave() override;
  // Every compatible receiver loads the data, in registration order. The
  // result is the operation negotiated at the last enter or move (as the
  // receivers narrowed it), or, without one, the one the keys choose among
  // those allowed that a compatible receiver accepts; 0 when no receiver
  // loaded anything. So a target that accepts only copies never answers
  // move, and a source never deletes an original that was only copied.
  DragDropOperation Drop(System::IClipboard& clipboard, IMouseEvent const& event, int allowed) override;

  bool RegisterDataReceiver(IClipboardDataReceiver& receiver, int operations);
  // False when the receiver is not registered; otherwise removes its first
  // entry and rebuilds the supported types.
  bool UnregisterDataReceiver(IClipboardDataReceiver& receiver);
  // The operations of the receivers compatible with the clipboard, masked
  // with allowed.
  int CheckCompatibility(System::IClipboard& clipboard, int allowed) const;
  bool IsDropping() const { return dropping_; }
  Core::IEventProvider& GetDroppingChangedEvent() { return droppingChanged_; }
  DragDropOperation GetCurrentOperation() const { return currentOperation_; }
  Core::IEventProvider& GetCurrentOperationChangedEvent() { return currentOperationChanged_; }

 private:
  DragDropOperation Negotiate(System::IClipboard& clipboard, IMouseEvent const& event, int allowed);
  void SetCurrentOperation(DragDropOperation operation);
  void SetDropping(bool dropping);
  void RebuildSupportedTypes();

  std::vector<std::pair<IClipboardDataReceiver*, int>> receivers_;
  std::set<std::string> supportedTypes_;
  DragDropOperation currentOperation_ = kDragDropNone;
  bool dropping_ = false;
  Core::CEventProvider droppingChanged_;
  Core::CEventProvider currentOperationChanged_;
};

}  // namespace Omber::GUI
