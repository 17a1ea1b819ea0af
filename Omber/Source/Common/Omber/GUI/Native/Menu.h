#pragma once
// Menus over Cocoa's NSMenu: the editor's pop-up menus (plug-in, presets,
// skins, directory menus, hosted plug-ins).
//
// An item is an action item (its title is the action's name, it follows the
// action's enabled state and runs the action when picked), a plain item (a
// title only), a separator or a sub-menu item. Every adding call returns the
// new item's index, its position in the native menu: separators and sub-menu
// items count. There is no removal of single items, so indexes stay valid
// until Clear.
//
// Picking an item runs OnItemSelected (CMenu: the action's command), then
// notifies the item-selected event; plain items and separators run nothing but
// still notify. A pick in a sub-menu is handled by the sub-menu, whose event
// the parent listens to and passes on: a listener on the top menu hears every
// pick of the tree, after the command ran.
//
// Ownership: actions and sub-menus added with kOwned are deleted with their
// item; a menu that does not own them must be cleared, disconnected or
// destroyed before they are.
//
// Thread safety: main (GUI) thread only; action enabled-state changes must
// arrive on that thread.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/Objects/Action.h>

#include <Platform/AppKit/NSMenu.h>
#include <Platform/CoreFoundation/CoreFoundation.h>

#include <vector>

namespace Omber::GUI {

class IMenu {
 public:
  virtual const char* GetName() const = 0;
  // Returns the index of the new item. A null key gives no key equivalent.
  virtual int AddItem(DataModel::Objects::IConstAction& action, Core::EOwnership ownership,
                      const char* key) = 0;
  virtual int AddItem(const char* title, const char* key) = 0;
  virtual int AddSeparator() = 0;
  virtual int AddSubMenuItem(IMenu& menu, Core::EOwnership ownership) = 0;
  // Deletes every item (owned actions and sub-menus with them); recursive
  // clears each sub-menu first.
  virtual void Clear(bool recursive) = 0;
  // Stops following the actions and sub-menus; the items stay.
  virtual void Disconnect(bool recursive) = 0;
  virtual int GetItemsCount() const = 0;
  // Out-of-range indexes are ignored.
  virtual void CheckItem(int index, bool check) = 0;
  virtual void EnableItem(int index, bool enable) = 0;
  virtual Core::IEventProvider& GetItemSelectedEvent() = 0;
  virtual NSMenu* GetOSRef() = 0;
  virtual ~IMenu() = default;
};

class CMenuBase : public virtual IMenu {
 public:
  explicit CMenuBase(const char* name);
  ~CMenuBase() override;
  CMenuBase(const CMenuBase&) = delete;
  CMenuBase& operator=(const CMenuBase&) = delete;

  const char* GetName() const override;
  int AddItem(DataModel::Objects::IConstAction& action, Core::EOwnership ownership, const char* key) override;
  int AddItem(const char* title, const char* key) override;
  int AddSeparator() override;
  int AddSubMenuItem(IMenu& menu, Core::EOwnership ownership) override;
  void Clear(bool recursive) override;
  void Disconnect(bool recursive) override;
  int GetItemsCount() const override;
  void CheckItem(int index, bool check) override;
  void EnableItem(int index, bool enable) override;
  Core::IEventProvider& GetItemSelectedEvent() override { return itemSelectedEvent_; }
  NSMenu* GetOSRef() override { return menu_; }

  // The command of the action of that item; null outside the items, for
  // plain items, separators and sub-menu items.
  Core::ICommand* GetItemCommand(int index) const;

 protected:
  // Called when an item of this menu is picked, before the event.
  virtual void OnItemSelected(int index) = 0;

 private:
  class CItemData {
   public:
    CItemData(CMenuBase& menu, int index, DataModel::Objects::IConstAction* action, IMenu* subMenu,
              Core::EOwnership ownership);
    ~CItemData();
    CItemData(const CItemData&) = delete;
    CItemData& operator=(const CItemData&) = delete;

    void Disconnect();
    DataModel::Objects::IConstAction* GetAction() const { return action_.pointer; }
    IMenu* GetSubMenu() const { return subMenu_.pointer; }

   private:
    void OnEnableChanged();

    Core::TOwnership<DataModel::Objects::IConstAction> action_;
    Core::TOwnership<IMenu> subMenu_;
    Core::TCommand<CItemData> enableChangedCommand_;
    int index_;
    CMenuBase& menu_;
    bool connected_ = false;
  };

  void OnNativeItemSelected(int index);
  void OnSubMenuItemSelected();

  Core::CEventProvider itemSelectedEvent_;
  NSMenu* menu_ = nullptr;
  Core::TArgCommand<CMenuBase, int> selectionCommand_;
  objc_object* itemTarget_ = nullptr;
  std::vector<CItemData*> itemData_;
  Core::TCommand<CMenuBase> subMenuCommand_;
};

// A menu that runs the command of the picked action item.
class CMenu : public CMenuBase {
 public:
  explicit CMenu(const char* name) : CMenuBase(name) {}

 protected:
  void OnItemSelected(int index) override;
};

}  // namespace Omber::GUI
