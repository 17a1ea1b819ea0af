#pragma once
// Actions: things the user can trigger. An action is a command with an info
// (name, comment, icon), an enabled state and a running state, each
// observable; buttons and menus execute it and show its state.
//
//   IConstActionInfo     GetIcon
//   IActionInfo          SetIcon
//   IConstAction         IsEnabled, GetEnableChangedEvent, Execute, IsRunning,
//                        GetRunningChangedEvent, GetInfo
//   IAction              Enable
//   IConstActionWrapper  Disconnect
//
// CAction wraps a command: Execute runs it while the action is enabled, and
// the action is running while Execute is in progress (nested calls count
// once: running-changed is notified when the outermost call starts and when
// it ends).
//
// Icons: the data model does not know the graphics classes. An info that
// owns its icon hands it, when done with it, to the icon deleter that the
// graphics layer installs with SetIconDeleter; without one an owned icon is
// left alone.
//
// Thread safety: one thread (the editor's or the model's); actions of
// another thread are reached through a thread proxy. Real-time safety: none.

#include <Omber/Core/Command.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/ObjectInfo.h>

namespace Omber::Graphics {
class I2DGraphics;
}  // namespace Omber::Graphics

namespace Omber::DataModel::Objects {

class IConstActionInfo : public virtual IConstObjectInfo {
 public:
  // Null when there is none.
  virtual const Graphics::I2DGraphics* GetIcon() const = 0;
};

class IActionInfo : public virtual IConstActionInfo, public virtual IObjectInfo {
 public:
  virtual void SetIcon(const Graphics::I2DGraphics* icon, Core::EOwnership ownership) = 0;
};

class IConstAction : public virtual Core::IConstEnable, public virtual Core::ICommand {
 public:
  virtual bool IsRunning() const = 0;
  virtual Core::IEventProvider& GetRunningChangedEvent() = 0;
  virtual IActionInfo& GetInfo() = 0;
};

class IAction : public virtual IConstAction, public virtual Core::IEnable {};

class IConstActionWrapper : public virtual IAction, public virtual Core::IDisconnect {};

class CActionInfo : public CObjectInfo, public virtual IActionInfo {
 public:
  using IconDeleter = void (*)(const Graphics::I2DGraphics* icon);

  // No metadata; the icon is held with the given ownership.
  explicit CActionInfo(const char* name = nullptr, const char* comment = nullptr,
                       const Graphics::I2DGraphics* icon = nullptr,
                       Core::EOwnership ownership = Core::kNotOwned);
  ~CActionInfo() override;
  CActionInfo(const CActionInfo&) = delete;
  CActionInfo& operator=(const CActionInfo&) = delete;

  const Graphics::I2DGraphics* GetIcon() const override { return icon_; }
  // Releases the current icon when owned and different from the new one;
  // raises no event.
  void SetIcon(const Graphics::I2DGraphics* icon, Core::EOwnership ownership) override;

  // Installed once by the graphics layer; null removes it.
  static void SetIconDeleter(IconDeleter deleter);

  // For proxies: takes name and comment of the texts and adopts the metadata
  // object with the given ownership, without notifying; NotifyInfoChanged
  // then announces the whole change once.
  void SetQuietly(const IConstObjectInfo& texts, const Runtime::IClonableNamedObjectsFactory* metadata,
                  Core::EOwnership ownership);
  void NotifyInfoChanged() { _NotifyInfoChanged(); }

 private:
  void ReleaseIcon();

  const Graphics::I2DGraphics* icon_ = nullptr;
  Core::EOwnership ownership_ = Core::kNotOwned;
};

class CAction : public virtual IConstActionWrapper {
 public:
  // The command may be null. Enabled, not running, an info without name.
  explicit CAction(Core::ICommand* command = nullptr, Core::EOwnership ownership = Core::kNotOwned);
  ~CAction() override;
  CAction(const CAction&) = delete;
  CAction& operator=(const CAction&) = delete;

  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  bool IsRunning() const override { return runningDepth_ != 0; }
  Core::IEventProvider& GetRunningChangedEvent() override { return runningChangedEvent_; }
  IActionInfo& GetInfo() override { return info_; }
  CActionInfo& GetActionInfo() { return info_; }
  // Notifies only on a change.
  void Enable(bool enable) override;
  // Nothing while disabled or without a command.
  void Execute() override;
  // Deletes the current command when owned, not null and not the new one.
  void SetCommand(Core::ICommand* command, Core::EOwnership ownership);
  // Deletes an owned command and holds none: Execute does nothing from now on.
  void Disconnect() override;

 private:
  CActionInfo info_;
  Core::ICommand* command_ = nullptr;
  Core::EOwnership ownership_ = Core::kNotOwned;
  Core::CEventProvider enableChangedEvent_;
  Core::CEventProvider runningChangedEvent_;
  bool enabled_ = true;
  int runningDepth_ = 0;
};

}  // namespace Omber::DataModel::Objects
