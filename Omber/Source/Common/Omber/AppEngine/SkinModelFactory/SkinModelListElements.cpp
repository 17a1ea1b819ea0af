// The elements that build custom properties, property selectors and groups, and the lists that
// mark objects declared elsewhere as persistent or exposed.
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <Omber/AppEngine/SkinModel/ConnectCommand.h>
#include <Omber/AppEngine/SkinModelFactory/ModelCommands.h>
#include <Omber/Core/CharString.h>
#include <Omber/CoreUtilities/CharStringTokenizer.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/DataModel/CaptureObjectSelector.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/ObjectsGroup.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;
using Core::IMessageLog;
namespace CharUtils = CoreUtilities::CharUtils;
namespace Objects = DataModel::Objects;

namespace {

using CPropertySelector = DataModel::TConstCaptureObjectSelector<DataModel::IConstCaptureCustomProperty,
                                                                 Objects::CCustomPropertyInfo>;

// The ";" separated items of a list attribute, in order; empty items are kept when `keepEmpty`.
std::vector<std::string> Split(char const* list, bool keepEmpty) {
  // A null list gives no items, but an empty one holds a single empty item when empties are kept.
  // "a;;b" gives "a", "", "b" with keepEmpty and "a", "b" without; "a;" ends with an empty item
  // when they are kept.
  std::vector<std::string> items;
  if (list == nullptr) return items;
  std::string const text(list);
  std::size_t start = 0;
  for (;;) {
    std::size_t const end = text.find(';', start);
    std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (keepEmpty || !item.empty()) items.push_back(std::move(item));
    // Tested after the push, so that the text behind the last separator is not lost.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

// Adds the object of an id, of any kind, to a group at linking time.
class CAddToGroupCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  // The strings are held by value because the command runs at linking, long after the element's
  // attributes were read. The dictionary and the group are held by reference and must still exist
  // then.
  CAddToGroupCommand(IAppObjectsDictionary const& dictionary, DataModel::IObjectsGroup& group, std::string id,
                     std::string alias)
      : dictionary_(dictionary), group_(group), id_(std::move(id)), alias_(std::move(alias)) {}
  bool Execute() override {
    // The lookup waits for linking so that a group can name members declared after it.
    Runtime::IDynamicObject* const object = dictionary_.FindObject(id_.c_str());
    if (object == nullptr) {
      // The dictionary may have no log; the command fails all the same, only silently.
      if (Core::IMessageLog* log = dictionary_.GetMessageLog())
        log->LogMessage(IMessageLog::kError, (id_ + ": Unknown identifier (object does not exist).").c_str(),
                        0);
      return false;
    }
    // The group knows the object by its alias, which the caller sets to the id itself when none
    // was given.
    return group_.AddObject(alias_.c_str(), *object);
  }

 private:
  IAppObjectsDictionary const& dictionary_;
  DataModel::IObjectsGroup& group_;
  std::string id_;
  std::string alias_;
};

// The listener's Connect, queued as a link command.
class CConnectListenerCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  explicit CConnectListenerCommand(CGroupModelListener& listener) : listener_(listener) {}
  bool Execute() override { return listener_.Connect(); }

 private:
  // Not owned: the model owns the listener and must keep it until the link commands have run.
  CGroupModelListener& listener_;
};

}  // namespace

bool CSkinModelFactory::StartProperty(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create property, id field is empty.", 0);
    return false;
  }
  // A property that nothing refers to is skipped, and this counts as success.
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const property = new Objects::CCaptureCustomProperty(model_.GetCustomPropertiesInitFactory());
  // A failure here does not stop the add below: the property still joins the model, which takes it
  // over, and the element returns false at the end.
  bool const result = SetupObjectInfo(property->GetWritableInfo(), attributes, nullptr);
  // A failed add (an id used twice) fails the element.
  if (!model_.AddCustomProperty(id, *property, modelExposure_, Core::kOwned)) return false;
  ManagePersistencyAndExposition(id, attributes);
  return result;
}

bool CSkinModelFactory::StartConstCustomPropertySelector(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create property selector, id field is empty.", 0);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const selector = new CPropertySelector();
  // The model takes ownership first, so the early returns below leave the selector in the model
  // and must not delete it.
  if (!model_.AddConstCustomProperty(id, *selector, modelExposure_, Core::kOwned)) return false;
  // Attached for disconnection only. The model already owns the selector through the add above,
  // and a second owner would delete it twice.
  model_.AttachIDisconnect(*selector, Core::kNotOwned);
  // Empty items are dropped, so the size of this list is the number of candidates and can set the
  // index range below.
  std::vector<std::string> const ids = Split(attributes.GetAttribute("object_ids"), false);
  if (ids.empty()) {
    placeLog_.LogMessage(IMessageLog::kError,
                         "Cannot create property selector, custom_prop_ids field is empty.", 0);
    return false;
  }
  // The candidates are queued in the order they are listed and are looked up only at linking.
  for (std::string const& candidate : ids)
    AddLinkCommand(*new TConnectCommand<CPropertySelector, DataModel::IConstCaptureCustomProperty>(
        *objects_, *selector, &CPropertySelector::AddConstObject, candidate.c_str()));
  std::string const indexId = std::string(id) + ".selected_index";
  if (!modelExposure_->IsObjectExpected(indexId.c_str())) return true;
  using CIndexParam = DataModel::TCaptureValueWrapper<CPropertySelector, Objects::IConstParamInfo,
                                                      Objects::CParamInfo, int, int>;
  // The index has no storage of its own: it reads and writes the selector. The selector's change
  // event is passed along so that a change of the selected value can be seen through the
  // parameter.
  auto param = std::make_unique<CIndexParam>(*selector, &CPropertySelector::GetSelectedObjectIndex,
                                             &CPropertySelector::SelectObject,
                                             &selector->GetValueChangedEvent(), nullptr);
  Objects::CParamInfo& info = param->GetWritableInfo();
  info.SetName(indexId.c_str());
  bool result = SetupExposedObjectInfo(info, attributes, "selected_index");
  info.SetType(Objects::kParamTypeInteger);
  info.SetMin(-1.0);
  // The range follows the listed ids, not those found later: "a;;b;c" has three candidates, so the
  // index runs from -1 to 2.
  info.SetMax(static_cast<double>(ids.size()) - 1.0);
  info.SetDefault(0.0);
  result &= model_.AddWrappedParam(indexId.c_str(), *param.release(), modelExposure_, Core::kOwned);
  return result;
}

bool CSkinModelFactory::StartGroup(IConstNamedAttributes const& attributes) {
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create group, id field is empty.", 0);
    return false;
  }
  if (!modelExposure_->IsObjectExpected(id)) return true;
  auto* const group = new DataModel::CObjectsGroup();
  bool result = SetupObjectInfo(group->GetInfo(), attributes, nullptr);
  // Added first: the members' commands refer to the group, which a failed add deletes.
  if (!model_.AddGroup(id, *group, modelExposure_, Core::kOwned)) return false;
  // Empty items are kept in both lists because members and aliases pair up by position. With
  // "a;;c" and "x;y;z", c must get z; dropping the empty member would give it y.
  std::vector<std::string> const members = Split(attributes.GetAttribute("object_ids"), true);
  std::vector<std::string> const aliases = Split(attributes.GetAttribute("object_aliases"), true);
  for (std::size_t i = 0; i < members.size(); ++i) {
    std::string const& member = members[i];
    if (member.empty()) continue;
    // The alias list may be shorter than the member list or missing; the members beyond its end go
    // by their own ids.
    bool hasAlias = i < aliases.size();
    // An empty alias fails the element, but the member is still added under its own id and the
    // loop goes on to the rest. An empty member is skipped before this test, so its alias is never
    // checked.
    if (hasAlias && aliases[i].empty()) {
      placeLog_.LogMessage(IMessageLog::kError, "Cannot create group with empty alias.", 0);
      result = false;
      hasAlias = false;
    }
    // A plain id is one object, found once at linking. An id with a star is a pattern and gets a
    // listener instead.
    if (member.find('*') == std::string::npos) {
      AddLinkCommand(*new CAddToGroupCommand(*objects_, *group, member, hasAlias ? aliases[i] : member));
      continue;
    }
    // Null tells the listener that the pattern has no alias, whereas a plain member falls back to
    // its own id.
    auto* const listener =
        new CGroupModelListener(*objects_, *group, member.c_str(), hasAlias ? aliases[i].c_str() : nullptr);
    // Attached before the command is queued, so that the model owns the listener to which the
    // command only refers.
    model_.AttachIDisconnect(*listener, Core::kOwned);
    AddLinkCommand(*new CConnectListenerCommand(*listener));
  }
  ManagePersistencyAndExposition(id, attributes);
  return result;
}

bool CSkinModelFactory::StartPersistList(IConstNamedAttributes const& attributes) {
  char const* ids = attributes.GetAttribute("param_ids");
  // object_ids is read only when param_ids is absent; a param_ids that is present but empty marks
  // nothing.
  if (ids == nullptr) ids = attributes.GetAttribute("object_ids");
  for (std::string const& item : Split(ids, false)) AddPersistentObject(item.c_str());
  return true;
}

bool CSkinModelFactory::StartExposedList(IConstNamedAttributes const& attributes) {
  // The ids are only recorded as expected: nothing checks here that such objects exist, and an
  // empty or missing list is a success.
  for (std::string const& item : Split(attributes.GetAttribute("object_ids"), false))
    exposedModelExposure_->AddObjectToExpect(item.c_str());
  return true;
}

}  // namespace Omber::AppEngine
