/*
 * Implements the icon ownership of action infos and the run, enable and command handling of
 * actions. State is updated before the matching event is raised, so a listener that queries the
 * action sees the new value. Both classes pair a raw pointer with an ownership flag, and the two
 * must change together.
 */
#include <Omber/DataModel/Objects/Action.h>

#include <atomic>

namespace Omber::DataModel::Objects {

namespace {
// Shared by all action infos; atomic, so installing it does not race with an info releasing its
// icon on another thread.
std::atomic<CActionInfo::IconDeleter> iconDeleter{nullptr};
}  // namespace

CActionInfo::CActionInfo(const char* name, const char* comment, const Graphics::I2DGraphics* icon,
                         Core::EOwnership ownership)
    : CObjectInfo(name, comment, nullptr), icon_(icon), ownership_(ownership) {}

CActionInfo::~CActionInfo() {
  ReleaseIcon();
}

void CActionInfo::SetIcon(const Graphics::I2DGraphics* icon, Core::EOwnership ownership) {
  // Passing the held icon again keeps it alive and changes only its ownership.
  if (icon != icon_) ReleaseIcon();
  icon_ = icon;
  ownership_ = ownership;
}

void CActionInfo::SetQuietly(const IConstObjectInfo& texts,
                             const Runtime::IClonableNamedObjectsFactory* metadata,
                             Core::EOwnership ownership) {
  _SetObjectInfoWithoutMetadata(texts);
  _SetMetadataPtr(metadata, ownership);
}

void CActionInfo::SetIconDeleter(IconDeleter deleter) {
  iconDeleter.store(deleter);
}

void CActionInfo::ReleaseIcon() {
  if (ownership_ != Core::kOwned || icon_ == nullptr) return;
  // Loaded once, so the pointer tested is the pointer called.
  if (IconDeleter deleter = iconDeleter.load()) deleter(icon_);
  icon_ = nullptr;
  ownership_ = Core::kNotOwned;
}

CAction::CAction(Core::ICommand* command, Core::EOwnership ownership)
    : command_(command), ownership_(ownership) {}

CAction::~CAction() {
  if (ownership_ == Core::kOwned) delete command_;
}

void CAction::Enable(bool enable) {
  if (enable == enabled_) return;
  enabled_ = enable;
  enableChangedEvent_.Notify();
}

void CAction::Execute() {
  if (!enabled_ || command_ == nullptr) return;
  // If the command executes this action again, the depth goes 0, 1, 2, 1, 0 and only the first and
  // last steps notify.
  if (runningDepth_++ == 0) runningChangedEvent_.Notify();
  // Being a destructor, the decrement also happens when the command throws; otherwise the action
  // would stay running.
  struct CDepthGuard {
    CAction& action;
    ~CDepthGuard() {
      if (--action.runningDepth_ == 0) action.runningChangedEvent_.Notify();
    }
  } guard{*this};
  command_->Execute();
}

void CAction::SetCommand(Core::ICommand* command, Core::EOwnership ownership) {
  if (ownership_ == Core::kOwned && command_ != nullptr && command_ != command) delete command_;
  command_ = command;
  ownership_ = ownership;
}

void CAction::Disconnect() {
  if (ownership_ == Core::kOwned) delete command_;
  command_ = nullptr;
  // Keeps the destructor from treating the command as still owned.
  ownership_ = Core::kNotOwned;
}

}  // namespace Omber::DataModel::Objects
