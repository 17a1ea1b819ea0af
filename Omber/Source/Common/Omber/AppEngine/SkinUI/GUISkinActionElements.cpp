// Skin elements that run the skin model's actions and show menus: the
// invisible action button, popup menus with their items, separators and
// sub-menus, and the file select menu.
//
// Menu entries are recorded while the document is parsed and filled in the
// model's link step, in document order, so that an entry names actions and
// parameters declared anywhere in the file and a parent entry has made its
// sub-menu before the entries nested in it fill it.
#include <Omber/AppEngine/GUIActions/DirectoryMenuBuilder.h>
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/ConnectCommand.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamElements.h>
#include <Omber/DataModel/GUIWidgets/InvisibleWidgets.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/GUI/ChildCreate.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/PopupMenu.h>

#include <algorithm>
#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;
namespace Objects = DataModel::Objects;
namespace Widgets = DataModel::GUIWidgets;

namespace {

// An absent id and an empty one both come back as null, so callers need a single test before they
// build names such as "<id>.Popup"; id="" therefore publishes nothing.
char const* ElementId(IConstNamedAttributes const& attributes) {
  char const* id = attributes.GetAttribute("id");
  return id != nullptr && *id != '\0' ? id : nullptr;
}

// Turns a null attribute into an empty string, because a std::string must not be built from null.
// The link step then tests empty(), so an absent action_id and action_id="" take the same branch.
std::string Text(char const* text) {
  return text != nullptr ? text : "";
}

// The object behind a popup menu: shows it over the native widget of the
// place it was declared in, at the mouse cursor, the choice bracketed as
// one user gesture.
class CPopupMenuWidget : public virtual GUI::IChildCreate, public virtual Core::IDisconnect {
 public:
  // Each Create overload records its own kind of parent and clears the other two, so at most one
  // of the three pointers is set and Popup never uses a place left over from an earlier call.
  bool Create(GUI::ILightWidget& parent) override {
    light_ = &parent;
    widget_ = nullptr;
    window_ = nullptr;
    return true;
  }
  bool Create(GUI::IWidget& parent) override {
    light_ = nullptr;
    widget_ = &parent;
    window_ = nullptr;
    return true;
  }
  bool Create(GUI::IWindow& parent) override {
    light_ = nullptr;
    widget_ = nullptr;
    window_ = &parent;
    return true;
  }
  // Closes down the menu only; the parent pointers and the capture are left as they are.
  void Disconnect() override { menu_.Disconnect(true); }

  void Popup() {
    // The gesture is opened before the place is looked up and closed after the menu call, on every
    // path. With no parent recorded, or a parent that yields no widget, the pair still runs but no
    // menu is shown.
    capture_.BeginCapture();
    GUI::IWidget* over = widget_;
    // A light widget or a window is not used directly: the menu needs a GUI::IWidget, both to open
    // over and for the OS reference the cursor position is read with. So the light widget's parent
    // widget or the window's content widget stands in.
    if (over == nullptr && light_ != nullptr) over = light_->GetParentWidget();
    if (over == nullptr && window_ != nullptr) over = window_->GetContentWidget();
    if (over != nullptr) menu_.Popup(*over, GUI::OSUtils::GetMouseCursorPosition(over->GetOSRef()));
    capture_.EndCapture();
  }

  GUI::CPopupMenu& GetMenu() { return menu_; }
  Core::CCapture& GetCapture() { return capture_; }

 private:
  GUI::CPopupMenu menu_;
  Core::CCapture capture_;
  GUI::ILightWidget* light_ = nullptr;
  GUI::IWidget* widget_ = nullptr;
  GUI::IWindow* window_ = nullptr;
};

// Keeps a menu item's check mark equal to a parameter being other than 0.
class CMenuItemCheckListener : public virtual Core::ICommand, public virtual Core::IDisconnect {
 public:
  CMenuItemCheckListener(DataModel::IConstCaptureParam& param, GUI::IMenu& menu, int index)
      : param_(&param), menu_(&menu), index_(index) {
    // Registers first, then calls Execute once by hand, since the event reports only later changes
    // and the check mark must already match the current value.
    param_->GetValueChangedEvent().AddListener(*this);
    Execute();
  }
  // Disconnect may already have run through the model. It clears param_, so this second call
  // removes nothing and touches neither the parameter nor the menu.
  ~CMenuItemCheckListener() override { Disconnect(); }
  void Execute() override {
    // Any value other than exactly 0 checks the item: 1 and 0.5 both do, 0 clears it. index_ is
    // the position returned when the item was added, so it stays right only while no item is
    // inserted or removed before it.
    if (param_ != nullptr && menu_ != nullptr) menu_->CheckItem(index_, param_->GetValue() != 0.0);
  }
  void Disconnect() override {
    if (param_ != nullptr) param_->GetValueChangedEvent().RemoveListener(*this);
    param_ = nullptr;
    menu_ = nullptr;
  }

 private:
  // Neither pointer is owned. Both go null in Disconnect, which has to happen while the parameter
  // still exists, because the listener is removed from its event there.
  DataModel::IConstCaptureParam* param_;
  GUI::IMenu* menu_;
  int index_;
};

// A popup menu of its own: the model owns it, the current parent opens it,
// its gestures count as the user's; "<id>.Popup" shows it.
CPopupMenuWidget* MakePopupMenu(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes,
                                bool& result) {
  auto* popup = new CPopupMenuWidget();
  CSkinModelFactory& factory = handler.GetModelFactory();
  // The model takes ownership at once, so the pointer returned to callers is a borrowed one and
  // must not be deleted by them.
  factory.GetModel().AttachIDisconnect(*popup, Core::kOwned);
  handler.RequestChildOpen(*popup);
  handler.GetSkinUI().RegisterUserCaptureControl(popup->GetCapture());
  char const* id = ElementId(attributes);
  // Without an id the menu still works and still opens with its parent; it only gets no named
  // action.
  if (id == nullptr) return popup;
  const std::string name = std::string(id) + ".Popup";
  ISkinModelExposure& exposure = factory.GetModelExposure();
  // The action is made only when the exposure expects that name. For id "files" the name asked for
  // is "files.Popup"; if it is not expected, no action object is allocated.
  if (exposure.IsObjectExpected(name.c_str())) {
    auto* action = new Objects::CAction(new Core::TCommand<CPopupMenuWidget>(popup, &CPopupMenuWidget::Popup),
                                        Core::kOwned);
    action->GetActionInfo().SetName(Text(attributes.GetAttribute("name")).c_str());
    // The call stands to the left of && so that it runs even when result is already false; an
    // earlier failure is kept but does not skip the registration.
    result =
        factory.GetModel().AddConstActionWrapper(name.c_str(), *action, &exposure, Core::kOwned) && result;
  }
  return popup;
}

// Having no id, or an event name that is not expected, counts as success: false is left for a
// registration that was tried and failed.
bool PublishItemSelected(CSkinModelFactory& factory, IConstNamedAttributes const& attributes,
                         GUI::IMenu& menu) {
  char const* id = ElementId(attributes);
  if (id == nullptr) return true;
  const std::string name = std::string(id) + ".item_selected";
  ISkinModelExposure& exposure = factory.GetModelExposure();
  if (!exposure.IsObjectExpected(name.c_str())) return true;
  // The event belongs to the menu, hence kNotOwned: the model must not delete it, and the menu has
  // to outlive its use through the model.
  return factory.GetModel().AddEvent(name.c_str(), menu.GetItemSelectedEvent(), &exposure, Core::kNotOwned);
}

}  // namespace

// ---------------------------------------------------------------- menu entries

std::vector<std::pair<char const*, CSkinUIElementsHandler::StartMethod>>
CSkinUIElementsHandler::ActionElementStarts() {
  using H = CSkinUIElementsHandler;
  return {
      {"INVISIBLE_ACTION_BUTTON", &H::StartInvisibleActionButton},
      {"POPUP_MENU", &H::StartPopupMenu},
      {"MENU_ITEM", &H::StartMenuItem},
      {"MENU_SEPARATOR", &H::StartMenuSeparator},
      {"FILE_SELECT_MENU", &H::StartFileSelectMenu},
  };
}

std::vector<std::pair<char const*, CSkinUIElementsHandler::StartMethod>>
CSkinUIElementsHandler::ActionElementPrePasses() {
  using H = CSkinUIElementsHandler;
  // Only elements that refer to other objects by id appear here. The start handlers of POPUP_MENU
  // and MENU_SEPARATOR read no such reference.
  return {
      {"INVISIBLE_ACTION_BUTTON", &H::PreProActionWidget},
      {"MENU_ITEM", &H::PreProMenuItem},
      {"FILE_SELECT_MENU", &H::PreProFileSelectMenu},
  };
}

// One menu entry waiting for the link step (owned by the link list).
class CSkinUIElementsHandler::CMenuItemConnect : public virtual Core::TIReturnCommand<bool> {
 public:
  CMenuItemConnect(GUI::IMenu* parentMenu, CMenuItemConnect* parentEntry, CSkinModelFactory& factory)
      : parentMenu_(parentMenu), parentEntry_(parentEntry), factory_(factory) {}
  ~CMenuItemConnect() override {
    // Deletes the sub-menu only if no menu has taken it over, as when Execute never ran or found
    // no parent menu. After a successful link the flag is false and the parent menu does the
    // deleting.
    if (ownsSubMenu_) delete subMenu_;
  }

  GUI::IMenu* GetSubMenu() const { return subMenu_; }
  // This entry holds a sub-menu: `menu` (may be null: made at link time)
  // replaces any it held.
  void SetIsSubMenu(GUI::IMenu* menu) {
    // Stays set even when menu is null: the flag alone decides the branch in Execute, and a null
    // sub-menu is created there.
    isSubMenu_ = true;
    if (ownsSubMenu_ && subMenu_ != menu) delete subMenu_;
    subMenu_ = menu;
    ownsSubMenu_ = menu != nullptr;
  }

  bool Execute() override {
    // The parent's sub-menu is read now, not when the entry was made, because a parent MENU_ITEM
    // creates it in its own Execute. For item B nested in item A, A must be linked first and must
    // still exist when B runs.
    GUI::IMenu* menu = parentEntry_ != nullptr ? parentEntry_->GetSubMenu() : parentMenu_;
    // An entry with no menu to go to, such as one nested in a refused item, is dropped without a
    // second error; the refused item has already logged one.
    if (menu == nullptr) return true;
    bool result = true;
    int index = -1;
    IConstAppObjectsDictionary const& objects = factory_.GetTargetModel().GetObjects();
    // Tested before the action, so an item that has nested entries opens a sub-menu and its
    // action_id is not looked up.
    if (isSubMenu_) {
      if (subMenu_ == nullptr) subMenu_ = new GUI::CMenu(name.c_str());
      // The menu owns it now; the entries nested in this one still fill it.
      index = menu->AddSubMenuItem(*subMenu_, Core::kOwned);
      ownsSubMenu_ = false;
    } else if (!actionId.empty()) {
      if (auto* action = objects.FindTObject<Objects::IConstAction>(actionId.c_str(), true)) {
        index = menu->AddItem(*action, Core::kNotOwned, nullptr);
      } else {
        // The failed lookup still adds a visible line, which keeps the menu usable and gives a
        // valid position for a check mark, while result reports the failure.
        index = menu->AddItem("Action Not Found", nullptr);
        result = false;
      }
    } else if (separator) {
      index = menu->AddSeparator();
    } else {
      index = menu->AddItem(name.c_str(), nullptr);
    }
    if (!checkedParamId.empty()) {
      auto* param = objects.FindTObject<DataModel::IConstCaptureParam>(checkedParamId.c_str(), true);
      // The item itself is already in the menu at this point; a missing parameter fails the link
      // but leaves the item there, unchecked.
      if (index == -1 || param == nullptr) return false;
      // The model owns the listener, so it outlives this entry and goes on following the parameter
      // after the link step.
      factory_.GetModel().AttachIDisconnect(*new CMenuItemCheckListener(*param, *menu, index), Core::kOwned);
    }
    return result;
  }

  std::string name;
  std::string actionId;
  std::string checkedParamId;
  bool separator = false;

 private:
  // At most one of parentMenu_ and parentEntry_ is set: the menu for a top-level entry, the entry
  // for a nested one. Neither is owned.
  GUI::IMenu* parentMenu_;
  CMenuItemConnect* parentEntry_;
  CSkinModelFactory& factory_;
  GUI::IMenu* subMenu_ = nullptr;
  bool ownsSubMenu_ = false;
  bool isSubMenu_ = false;
};

bool CSkinUIElementsHandler::StartPopupMenu(IConstNamedAttributes const& attributes) {
  // Menus do not nest, so one pointer is enough for the open menu, while openPopupMenus_ remembers
  // for each start tag whether it set that pointer.
  if (currentPopupMenu_ != nullptr) {
    Log(Core::IMessageLog::kError, "Cannot instantiate a popup menu within another");
    // A neutral entry: the end of the refused menu leaves the enclosing one open.
    openPopupMenus_.push_back(false);
    return false;
  }
  bool result = true;
  CPopupMenuWidget* popup = MakePopupMenu(*this, attributes, result);
  currentPopupMenu_ = &popup->GetMenu();
  openPopupMenus_.push_back(true);
  return PublishItemSelected(modelFactory_, attributes, popup->GetMenu()) && result;
}

bool CSkinUIElementsHandler::EndPopupMenu() {
  if (openPopupMenus_.empty()) return true;
  const bool opened = openPopupMenus_.back();
  openPopupMenus_.pop_back();
  // With a refused menu inside an open one the stack is true, false. The first end tag pops false
  // and keeps the current menu, the second pops true and clears it.
  if (opened) currentPopupMenu_ = nullptr;
  return true;
}

CSkinUIElementsHandler::CMenuItemConnect* CSkinUIElementsHandler::NewMenuEntry() {
  CMenuItemConnect* parent = openMenuItems_.empty() ? nullptr : openMenuItems_.back();
  // The first nested entry is what turns its parent into a sub-menu. Later ones repeat the call
  // harmlessly, since the parent holds no menu of its own until the link step.
  if (parent != nullptr) parent->SetIsSubMenu(nullptr);
  // A nested entry gets a null menu so that it can reach its target only through the parent entry.
  return new CMenuItemConnect(parent != nullptr ? nullptr : currentPopupMenu_, parent, modelFactory_);
}

bool CSkinUIElementsHandler::StartMenuItem(IConstNamedAttributes const& attributes) {
  if (currentPopupMenu_ == nullptr && openMenuItems_.empty()) {
    Log(Core::IMessageLog::kError, "Cannot instantiate a menu item outside of a menu");
    // Keeps the end tag's pop balanced.
    openMenuItems_.push_back(nullptr);
    return false;
  }
  CMenuItemConnect* entry = NewMenuEntry();
  entry->name = Text(attributes.GetAttribute("name"));
  entry->actionId = Text(attributes.GetAttribute("action_id"));
  entry->checkedParamId = Text(attributes.GetAttribute("checked_param_id"));
  // Entries are queued at their start tag, so a parent comes before its children in the link order
  // that Execute depends on.
  modelFactory_.AddLinkCommand(*entry);
  // The stack only borrows the entry. It must be pushed after NewMenuEntry, which would otherwise
  // take the entry as its own parent.
  openMenuItems_.push_back(entry);
  return true;
}

bool CSkinUIElementsHandler::EndMenuItem() {
  if (!openMenuItems_.empty()) openMenuItems_.pop_back();
  return true;
}

bool CSkinUIElementsHandler::StartMenuSeparator(IConstNamedAttributes const&) {
  if (currentPopupMenu_ == nullptr && openMenuItems_.empty()) {
    Log(Core::IMessageLog::kError, "Cannot instantiate a menu item outside of a menu");
    return false;
  }
  // A separator is not pushed on openMenuItems_, so it can never become a parent and needs no end
  // handler. Like any entry, it turns an enclosing item into a sub-menu.
  CMenuItemConnect* entry = NewMenuEntry();
  entry->separator = true;
  modelFactory_.AddLinkCommand(*entry);
  return true;
}

bool CSkinUIElementsHandler::PreProMenuItem(IConstNamedAttributes const& attributes) {
  PreProConnection(attributes, "checked_param_id", nullptr);
  return PreProActionWidget(attributes);
}

// ---------------------------------------------------------------- "FILE_SELECT_MENU"

bool CSkinUIElementsHandler::StartFileSelectMenu(IConstNamedAttributes const& attributes) {
  bool result = true;
  GUI::CMenuBase* menu = nullptr;
  // Outside any menu the element becomes a popup menu of its own; inside one it becomes a sub-menu
  // entry. Neither currentPopupMenu_ nor openMenuItems_ is changed, so it takes no nested entries.
  if (currentPopupMenu_ == nullptr && openMenuItems_.empty()) {
    menu = &MakePopupMenu(*this, attributes, result)->GetMenu();
  } else {
    auto* subMenu = new GUI::CMenu(Text(attributes.GetAttribute("name")).c_str());
    CMenuItemConnect* entry = NewMenuEntry();
    // The sub-menu is handed over ready made, unlike that of a MENU_ITEM, because the builder
    // below needs a menu to fill before the link step. The entry owns it until then.
    entry->SetIsSubMenu(subMenu);
    entry->name = Text(attributes.GetAttribute("name"));
    entry->checkedParamId = Text(attributes.GetAttribute("checked_param_id"));
    modelFactory_.AddLinkCommand(*entry);
    menu = subMenu;
  }
  auto* builder = new CDirectoryMenuBuilder(*menu);
  SetupDirectoryMenuBuilderPaths(*builder, attributes);
  builder->SetFileAccess(modelFactory_.BuildFileAccess(),
                         ElementId(attributes) != nullptr ? ElementId(attributes) : "FILE_SELECT_MENU");
  ISkinModel& model = modelFactory_.GetModel();
  model.AttachIDisconnect(*builder, Core::kOwned);
  IConstAppObjectsDictionary const& objects = GetObjectsDictionary();
  // The target objects may be declared further on in the document, so the builder is connected to
  // them by link commands instead of a lookup here.
  if (char const* id = attributes.GetAttribute("file_path_string_id"))
    modelFactory_.AddLinkCommand(*new TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureString>(
        objects, *builder, &CDirectoryMenuBuilder::SetTargetPath, id));
  if (char const* id = attributes.GetAttribute("file_name_string_id"))
    modelFactory_.AddLinkCommand(*new TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureString>(
        objects, *builder, &CDirectoryMenuBuilder::SetTargetName, id));
  if (char const* id = attributes.GetAttribute("root_path_index_param_id"))
    modelFactory_.AddLinkCommand(*new TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureParam>(
        objects, *builder, &CDirectoryMenuBuilder::SetRootPathIndex, id));
  if (char const* id = ElementId(attributes)) {
    ISkinModelExposure& exposure = modelFactory_.GetModelExposure();
    const std::string refresh = std::string(id) + ".Refresh";
    // The action and the index parameter are made independently, each only if its own name is
    // expected; for id "files" these are "files.Refresh" and "files.selected_file_index".
    if (exposure.IsObjectExpected(refresh.c_str())) {
      auto* action = new Objects::CAction(
          new Core::TCommand<CDirectoryMenuBuilder>(builder, &CDirectoryMenuBuilder::Refresh), Core::kOwned);
      action->GetActionInfo().SetName("Refresh");
      result = model.AddConstActionWrapper(refresh.c_str(), *action, &exposure, Core::kOwned) && result;
    }
    const std::string selection = std::string(id) + ".selected_file_index";
    if (exposure.IsObjectExpected(selection.c_str())) {
      auto* index = new Objects::CCaptureParam();
      Objects::CParamInfo& info = index->GetWritableInfo();
      info.SetName("Selection");
      info.SetType(Objects::kParamTypeInteger);
      // Minimum, maximum, default and value all start at -1, an empty range, as no folder has been
      // scanned yet.
      info.SetMin(-1.0);
      info.SetMax(-1.0);
      info.SetDefault(-1.0);
      index->SetValue(-1.0);
      // Set before the scan below, so that the first Refresh already runs with the index target in
      // place.
      builder->SetTargetIndex(index);
      result = model.AddParam(selection.c_str(), *index, &exposure, Core::kOwned) && result;
    }
    result = PublishItemSelected(modelFactory_, attributes, *menu) && result;
  }
  // The scan is the default: only an attribute that reads as false turns it off. The refusal log
  // is attached just for this scan and detached afterwards, so later refreshes do not write to it.
  if (!Utils::IsAttributeFalse(attributes, "scan_on_load")) {
    builder->SetRefusalLog(&modelFactory_.GetMessageLog());
    builder->Refresh();
    builder->SetRefusalLog(nullptr);
    // Reaching the entry limit is only a warning; the menu keeps what it has and result is not
    // changed.
    if (builder->WasTruncated())
      Log(Core::IMessageLog::kWarning,
          ("FILE_SELECT_MENU, more than " + std::to_string(CDirectoryMenuBuilder::kMaxEntries) +
           " entries in its folders: the menu stops there")
              .c_str());
  }
  return result;
}

bool CSkinUIElementsHandler::PreProFileSelectMenu(IConstNamedAttributes const& attributes) {
  PreProConnection(attributes, "file_path_string_id", nullptr);
  PreProConnection(attributes, "file_name_string_id", nullptr);
  // Also linked, so kept too: without them the link step would not find them.
  PreProConnection(attributes, "root_path_index_param_id", nullptr);
  PreProConnection(attributes, "checked_param_id", nullptr);
  return true;
}

// ---------------------------------------------------------------- "INVISIBLE_ACTION_BUTTON"

bool CSkinUIElementsHandler::StartInvisibleActionButton(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto widget = NewWidget<Widgets::CGUIInvisibleActionButton>();
  // Each click action is connected only when its attribute is present, so a button without one
  // queues no lookup that would have nothing to find.
  if (attributes.GetAttribute("action_id") != nullptr || attributes.GetAttribute("action") != nullptr)
    ConnectCaptureObject<Objects::IConstAction>("action_id", widget->GetActionControl(), attributes, nullptr);
  if (attributes.GetAttribute("right_click_action_id") != nullptr)
    ConnectCaptureObject<Objects::IConstAction>("right_click_action_id", widget->GetRightClickActionControl(),
                                                attributes, nullptr);
  bool result = ExposePushAttribute(widget->GetPushableState(), attributes);
  widget->GetUserControl().SetExecuteOnMouseDown(Utils::IsAttributeTrue(attributes, "execute_on_mouse_down"));
  result =
      modelFactory_.SetupAndRegisterIEnable(widget->GetUserControl(), attributes, "default_keys_") && result;
  result = AddAttributeSizedLightWidgetCell(widget.Hand(), attributes, true) && result;
  // Comes after the enable setup of the control, so the widget starts with the state the control
  // ended up with.
  widget->Enable(widget->GetActionControl().IsEnabled());
  skinUI_.RegisterUserCaptureControl(widget->GetActionControl());
  return result;
}

// Forgets the open menus without deleting anything: the entries belong to the link list and the
// popup menus to the model.
void CSkinUIElementsHandler::ResetMenus() {
  currentPopupMenu_ = nullptr;
  openPopupMenus_.clear();
  openMenuItems_.clear();
}

}  // namespace Omber::AppEngine
