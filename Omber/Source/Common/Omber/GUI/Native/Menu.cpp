#include <Omber/GUI/Native/Menu.h>
#include <Omber/GUI/Native/NativeTargets.h>
#include <Omber/System/OSXAutoReleasePool.h>

namespace Omber::GUI {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// A CF string of a UTF-8 text (null gives ""), released by the holder.
class CNativeString {
 public:
  explicit CNativeString(const char* text)
      : string_(CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8)) {}
  ~CNativeString() { CFRelease(string_); }
  CNativeString(const CNativeString&) = delete;
  CNativeString& operator=(const CNativeString&) = delete;
  CFStringRef Get() const { return string_; }

 private:
  CFStringRef string_;
};

}  // namespace

// ---- CMenuBase::CItemData ----------------------------------------------------

CMenuBase::CItemData::CItemData(CMenuBase& menu, int index, DataModel::Objects::IConstAction* action,
                                IMenu* subMenu, Core::EOwnership ownership)
    : action_(action, ownership),
      subMenu_(subMenu, ownership),
      enableChangedCommand_(this, &CItemData::OnEnableChanged),
      index_(index),
      menu_(menu) {
  if (action) action->GetEnableChangedEvent().AddListener(enableChangedCommand_);
  if (subMenu) subMenu->GetItemSelectedEvent().AddListener(menu.subMenuCommand_);
  connected_ = true;
}

CMenuBase::CItemData::~CItemData() {
  if (connected_) Disconnect();
  // The ownerships delete an owned sub-menu and action.
}

void CMenuBase::CItemData::Disconnect() {
  if (action_.pointer) action_.pointer->GetEnableChangedEvent().RemoveListener(enableChangedCommand_);
  if (subMenu_.pointer) subMenu_.pointer->GetItemSelectedEvent().RemoveListener(menu_.subMenuCommand_);
  connected_ = false;
}

void CMenuBase::CItemData::OnEnableChanged() {
  if (action_.pointer) menu_.EnableItem(index_, action_.pointer->IsEnabled());
}

// ---- CMenuBase ---------------------------------------------------------------

CMenuBase::CMenuBase(const char* name)
    : selectionCommand_(this, &CMenuBase::OnNativeItemSelected),
      subMenuCommand_(this, &CMenuBase::OnSubMenuItemSelected) {
  System::COSXAutoReleasePool pool;
  CNativeString title(name);
  menu_ = objc::Send<id, CFStringRef>(objc::Send<id>(pf::appkit::MenuClass(), Sel("alloc")),
                                      Sel("initWithTitle:"), title.Get());
  objc::Send<void, BOOL>(menu_, Sel("setAutoenablesItems:"), NO);
  itemTarget_ = Private::COSXMenuItemTarget::CreateInstance(&selectionCommand_, menu_);
}

CMenuBase::~CMenuBase() {
  Clear(false);
  objc::Send<void>(menu_, Sel("release"));
  if (itemTarget_) objc::Send<void>(itemTarget_, Sel("release"));
}

const char* CMenuBase::GetName() const {
  auto title = objc::Send<CFStringRef>(menu_, Sel("title"));
  const char* text = title ? CFStringGetCStringPtr(title, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

int CMenuBase::AddItem(DataModel::Objects::IConstAction& action, Core::EOwnership ownership,
                       const char* key) {
  {
    System::COSXAutoReleasePool pool;
    CNativeString title(action.GetInfo().GetName());
    CNativeString keyEquivalent(key);
    id item = objc::Send<id, CFStringRef, SEL, CFStringRef>(
        objc::Send<id>(pf::appkit::MenuItemClass(), Sel("alloc")), Sel("initWithTitle:action:keyEquivalent:"),
        title.Get(), Sel("menuItemSelected:"), keyEquivalent.Get());
    objc::Send<void, id>(item, Sel("setTarget:"), itemTarget_);
    objc::Send<void, id>(menu_, Sel("addItem:"), item);
    objc::Send<void>(item, Sel("release"));
  }
  const int index = static_cast<int>(itemData_.size());
  itemData_.push_back(new CItemData(*this, index, &action, nullptr, ownership));
  EnableItem(index, action.IsEnabled());
  return index;
}

int CMenuBase::AddItem(const char* title, const char* key) {
  System::COSXAutoReleasePool pool;
  CNativeString text(title);
  CNativeString keyEquivalent(key);
  id item = objc::Send<id, CFStringRef, SEL, CFStringRef>(
      objc::Send<id>(pf::appkit::MenuItemClass(), Sel("alloc")), Sel("initWithTitle:action:keyEquivalent:"),
      text.Get(), Sel("menuItemSelected:"), keyEquivalent.Get());
  objc::Send<void, id>(item, Sel("setTarget:"), itemTarget_);
  objc::Send<void, id>(menu_, Sel("addItem:"), item);
  objc::Send<void>(item, Sel("release"));
  itemData_.push_back(nullptr);
  return static_cast<int>(itemData_.size()) - 1;
}

int CMenuBase::AddSeparator() {
  System::COSXAutoReleasePool pool;
  objc::Send<void, id>(menu_, Sel("addItem:"),
                       objc::Send<id>(pf::appkit::MenuItemClass(), Sel("separatorItem")));
  itemData_.push_back(nullptr);
  return static_cast<int>(itemData_.size()) - 1;
}

int CMenuBase::AddSubMenuItem(IMenu& menu, Core::EOwnership ownership) {
  {
    System::COSXAutoReleasePool pool;
    CNativeString title(menu.GetName());
    CNativeString noKey("");
    id item = objc::Send<id, CFStringRef, SEL, CFStringRef>(
        objc::Send<id>(pf::appkit::MenuItemClass(), Sel("alloc")), Sel("initWithTitle:action:keyEquivalent:"),
        title.Get(), nullptr, noKey.Get());
    objc::Send<void, id>(item, Sel("setSubmenu:"), menu.GetOSRef());
    objc::Send<void, id>(menu_, Sel("addItem:"), item);
    objc::Send<void>(item, Sel("release"));
  }
  const int index = static_cast<int>(itemData_.size());
  itemData_.push_back(new CItemData(*this, index, nullptr, &menu, ownership));
  return index;
}

void CMenuBase::Clear(bool recursive) {
  // The entries leave the list before they are deleted, so that a sub-menu
  // being deleted never reaches a half-cleared parent.
  std::vector<CItemData*> entries;
  entries.swap(itemData_);
  for (CItemData* entry : entries) {
    if (!entry) continue;
    if (recursive && entry->GetSubMenu()) entry->GetSubMenu()->Clear(true);
    delete entry;
  }
  objc::Send<void>(menu_, Sel("removeAllItems"));
}

void CMenuBase::Disconnect(bool recursive) {
  for (CItemData* entry : itemData_) {
    if (!entry) continue;
    if (recursive && entry->GetSubMenu()) entry->GetSubMenu()->Disconnect(true);
    entry->Disconnect();
  }
}

int CMenuBase::GetItemsCount() const {
  return static_cast<int>(objc::Send<NSInteger>(menu_, Sel("numberOfItems")));
}

void CMenuBase::CheckItem(int index, bool check) {
  if (index < 0) return;
  if (id item = objc::Send<id, NSInteger>(menu_, Sel("itemAtIndex:"), index))
    objc::Send<void, NSControlStateValue>(item, Sel("setState:"),
                                          check ? NSControlStateValueOn : NSControlStateValueOff);
}

void CMenuBase::EnableItem(int index, bool enable) {
  if (index < 0) return;
  if (id item = objc::Send<id, NSInteger>(menu_, Sel("itemAtIndex:"), index))
    objc::Send<void, BOOL>(item, Sel("setEnabled:"), enable ? YES : NO);
}

Core::ICommand* CMenuBase::GetItemCommand(int index) const {
  if (index < 0 || index >= static_cast<int>(itemData_.size())) return nullptr;
  const CItemData* entry = itemData_[index];
  return entry ? entry->GetAction() : nullptr;
}

void CMenuBase::OnNativeItemSelected(int index) {
  OnItemSelected(index);
  itemSelectedEvent_.Notify();
}

void CMenuBase::OnSubMenuItemSelected() {
  itemSelectedEvent_.Notify();
}

// ---- CMenu -------------------------------------------------------------------

void CMenu::OnItemSelected(int index) {
  if (Core::ICommand* command = GetItemCommand(index)) command->Execute();
}

}  // namespace Omber::GUI
