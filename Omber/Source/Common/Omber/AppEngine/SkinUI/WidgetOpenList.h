#pragma once
// Open lists: the ordered queue of requests that create a skin's native
// widgets and windows. The element handlers never create native objects
// while a skin is parsed; they queue one request per object, and the list
// runs them when the skin becomes active. Deactivation destroys the native
// objects and marks the requests pending again, so the next activation
// creates them anew. A list can be an entry of another list (a nested skin,
// a skin window), so one Execute opens a whole tree in declaration order.
//
// A request that fails stays pending and is retried by every later Execute.
//
// Thread safety: the thread that builds and shows the skin only; nothing is
// locked. Not real-time safe.
#include <Omber/Core/Command.h>
#include <Omber/GUI/ChildCreate.h>
#include <Omber/GUI/Native/Widget.h>

#include <list>

namespace Omber::AppEngine {

class ISkinWidgetOpenList : public virtual Core::TIReturnCommand<bool> {
 public:
  // The list takes ownership of the request and does not run it.
  virtual void AddOpenRequest(Core::TIReturnCommand<bool>& request) = 0;
  // Appends the list (not owned) as one entry, run at once when this list is
  // enabled; a disabled list appends it as pending without running it.
  virtual void AddAndExecuteOpenRequestList(ISkinWidgetOpenList& list) = 0;
  // Removes the first entry of `list`, if any.
  virtual void RemoveOpenRequestList(ISkinWidgetOpenList const& list) = 0;
  // Marks every entry pending again, down through the sub-lists.
  virtual void ResetExecutedFlag() = 0;
  virtual bool IsEnabled() const = 0;
  // Sets the flag here and on every sub-list present.
  virtual void Enable(bool enable) = 0;
};

class CWidgetOpenList : public virtual ISkinWidgetOpenList {
 public:
  CWidgetOpenList() = default;
  CWidgetOpenList(CWidgetOpenList const&) = delete;
  CWidgetOpenList& operator=(CWidgetOpenList const&) = delete;
  ~CWidgetOpenList() override { Clear(); }

  // Runs every pending entry in order; true when all entries have run
  // successfully by the end. A disabled list runs nothing and answers false.
  bool Execute() override;
  // Runs the first pending entry only (true when there is none).
  bool ExecuteNext();
  void AddOpenRequest(Core::TIReturnCommand<bool>& request) override;
  void AddAndExecuteOpenRequestList(ISkinWidgetOpenList& list) override;
  void RemoveOpenRequestList(ISkinWidgetOpenList const& list) override;
  void ResetExecutedFlag() override;
  bool IsEnabled() const override { return enabled_; }
  void Enable(bool enable) override;
  // Deletes the requests and drops every entry; sub-lists are not deleted.
  void Clear();
  int GetEntryCount() const { return static_cast<int>(entries_.size()); }

 private:
  struct CEntry {
    Core::TIReturnCommand<bool>* request = nullptr;
    ISkinWidgetOpenList* subList = nullptr;
    bool executed = false;
  };
  static bool Run(CEntry& entry);

  std::list<CEntry> entries_;
  bool enabled_ = true;
};

namespace Detail {
// The creation of a widget inside a parent of each kind.
inline bool CreateIn(GUI::CWidget& widget, GUI::ILightWidget& parent) {
  return widget.Create(parent);
}
inline bool CreateIn(GUI::CWidget& widget, GUI::IWidget& parent) {
  return widget.Create(parent);
}
inline bool CreateIn(GUI::CWidget& widget, GUI::IWindow& parent) {
  return widget.Create(parent);
}
}  // namespace Detail

}  // namespace Omber::AppEngine

// Creates a native widget in its parent (T: ILightWidget, IWidget or
// IWindow) and moves it just above the recorded native sibling, or to the
// bottom without one, whether or not the creation succeeded. Owns nothing.
template <class T>
class TOpenWidgetCommand : public virtual Omber::Core::TIReturnCommand<bool> {
 public:
  TOpenWidgetCommand(Omber::GUI::CWidget& widget, T& parent, Omber::GUI::IWidget* above)
      : widget_(widget), parent_(parent), above_(above) {}
  bool Execute() override {
    const bool ok = Omber::AppEngine::Detail::CreateIn(widget_, parent_);
    if (above_ != nullptr) {
      widget_.BringAbove(*above_);
    } else {
      widget_.BringToBottom();
    }
    return ok;
  }

 private:
  Omber::GUI::CWidget& widget_;
  T& parent_;
  Omber::GUI::IWidget* above_;
};

// Creates a child object (a window, a tooltip, a menu) in its parent.
template <class T>
class TOpenWindowCommand : public virtual Omber::Core::TIReturnCommand<bool> {
 public:
  TOpenWindowCommand(Omber::GUI::IChildCreate& child, T& parent) : child_(child), parent_(parent) {}
  bool Execute() override { return child_.Create(parent_); }

 private:
  Omber::GUI::IChildCreate& child_;
  T& parent_;
};
