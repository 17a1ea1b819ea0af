// The COLLECTION and FOREACH elements of the model language: each records its body, builds its
// collection at once and hands it the model's item factory at its end tag.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModelFactory/SkinCollection.h>
#include <Omber/AppEngine/SkinModelFactory/SkinCollectionBase.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelCollectionItem.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;
using Core::IMessageLog;
namespace CharUtils = CoreUtilities::CharUtils;

namespace {

// The root folder and current file of the declaring parser: what an item's parser resolves
// paths against.
constexpr int kPathsPart = 1;

// Turns a callable into a command object, so that a lambda can be queued with AddCountCommand. The
// callable is stored by value, but whatever it captures by pointer must still exist when the
// command runs.
template <class F>
class TFunctionCommand : public virtual Core::ICommand {
 public:
  explicit TFunctionCommand(F function) : function_(std::move(function)) {}
  void Execute() override { function_(); }

 private:
  F function_;
};

// The same wrapper for commands that report success: the callable's bool becomes the result of
// Execute, which is how a source lookup queued by StartForEach tells that it failed.
template <class F>
class TFunctionReturnCommand : public virtual Core::TIReturnCommand<bool> {
 public:
  explicit TFunctionReturnCommand(F function) : function_(std::move(function)) {}
  bool Execute() override { return function_(); }

 private:
  F function_;
};

using CCountParam = DataModel::TCaptureValueWrapper<CSkinCollection, DataModel::Objects::IConstParamInfo,
                                                    DataModel::Objects::CParamInfo, int, int>;
using CConstCountParam =
    DataModel::TConstCaptureValueWrapper<CSkinCollectionBase, DataModel::Objects::IConstParamInfo,
                                         DataModel::Objects::CParamInfo, int>;

// A for-each collection without an id: reachable by no one, owned by the model as a
// disconnectable.
class CDisconnectableCollection : public virtual Core::IDisconnect {
 public:
  // Takes ownership although it receives a reference: the collection must have been created with
  // new, because the unique_ptr deletes it together with this wrapper. Disconnect is only
  // forwarded and deletes nothing.
  explicit CDisconnectableCollection(CForEachSkinCollection& collection) : collection_(&collection) {}
  void Disconnect() override { collection_->Disconnect(); }

 private:
  std::unique_ptr<CForEachSkinCollection> collection_;
};

}  // namespace

// The log of the target model's dictionary when a Warning is written: while an element starts the
// dictionary reports through this factory's log, which ends with the collection long before.
std::function<IMessageLog*()> CSkinModelFactory::DictionaryLog() const {
  // Only the dictionary pointer is captured, not this factory, and the log is asked for again on
  // each call. The returned function therefore follows a change of log, but the dictionary has to
  // outlive it.
  IAppObjectsDictionary* const objects = &GetTargetModel().GetObjects();
  return [objects] { return objects->GetMessageLog(); };
}

// Falls back to the stored replayPlace_ when the parser reports an empty place, so messages about
// the element can still name one.
std::string CSkinModelFactory::ElementPlace() const {
  std::string place = parser_.GetPlace();
  return place.empty() ? replayPlace_ : place;
}

// Returns false with no current collection when the id is empty or the model refuses the
// collection. A failure after that point only clears the result: the collection stays registered
// and current, and its count is still queued.
bool CSkinModelFactory::StartCollection(IConstNamedAttributes const& attributes) {
  // Recording starts before any check, so it is already running on the failing paths as well;
  // BuildModelItemFactory is what stops it.
  parser_.StartRecordTags(nullptr);
  // Cleared first, so that an early return cannot leave the collection of a preceding element as
  // the current one.
  SetCurrentCollection(nullptr);
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) {
    placeLog_.LogMessage(IMessageLog::kError, "Cannot create collection, id field is empty.", 0);
    return false;
  }
  auto* const collection = new CSkinCollection(id);
  // Limit, budget, place, log and item name are all set before the collection is added to the
  // model and before a count is queued, so nothing can reach it half configured.
  collection->SetItemLimit(collectionItemLimit_);
  collection->SetItemBudget(itemBudget_);
  collection->SetElement("COLLECTION", ElementPlace());
  collection->SetMessageLog(DictionaryLog());
  if (char const* const itemName = attributes.GetAttribute("item_name")) collection->SetItemName(itemName);
  bool result = model_.AddCollection(id, *collection, nullptr, Core::kOwned);
  if (!result) return false;
  SetCurrentCollection(collection);
  // The count is an object of its own beside the collection: id "voices" gives "voices.count".
  // Exposing the element announces both names, while "persistent" registers the collection's id
  // alone.
  std::string const countId = std::string(id) + ".count";
  if (NamedAttributesUtils::IsAttributeTrue(attributes, "persistent")) AddPersistentObject(id);
  if (NamedAttributesUtils::IsAttributeTrue(attributes, "exposed")) {
    exposedModelExposure_->AddObjectToExpect(id);
    exposedModelExposure_->AddObjectToExpect(countId.c_str());
  }
  // A negative minimum becomes 0. The count is first raised to the minimum and then cut to the
  // maximum, so the maximum wins a conflict: min_count 4 and count 2 start with 4 items, but with
  // max_count 3 they start with 3.
  int const minCount = std::max(NamedAttributesUtils::GetIntAttribute(attributes, "min_count", 0), 0);
  int const maxCount = NamedAttributesUtils::GetIntAttribute(attributes, "max_count", INT_MAX);
  int const initialCount =
      std::min(maxCount, std::max(NamedAttributesUtils::GetIntAttribute(attributes, "count", 0), minCount));
  if (modelExposure_->IsObjectExpected(countId.c_str())) {
    auto param =
        std::make_unique<CCountParam>(*collection, &CSkinCollection::GetCount, &CSkinCollection::SetCount,
                                      &collection->GetCountChangedEvent(), nullptr);
    DataModel::Objects::CParamInfo& info = param->GetWritableInfo();
    // The parameter's range is also cut to the item limit: without max_count and with a limit of
    // 100, its maximum is 100 rather than INT_MAX.
    info.SetInfo(DataModel::Objects::CParamInfo(
        DataModel::Objects::kParamTypeInteger, static_cast<double>(minCount),
        static_cast<double>(std::min(maxCount, collectionItemLimit_)),
        static_cast<double>(std::min(initialCount, collectionItemLimit_)), countId.c_str()));
    // Runs after SetInfo because attributes such as "count.max" or "count.default" replace the
    // values just set, which serve as their fallbacks.
    result &= SetupExposedParamInfo(info, attributes, "count");
    // A restored state sets the count before the items' own values, which need their items.
    DataModel::Objects::CMTSharedMetadata metadata;
    // Metadata that the attributes have already put on the info, such as a lock, is added to the
    // new set first, because SetMetadata below installs this set in its place.
    if (info.GetMetadata() != nullptr) metadata.AddCustomFactory(*info.GetMetadata());
    // AddConstParameter may return null, in which case no priority value is set. The value 1.0 is
    // the "On" of the two-word list.
    if (DataModel::Objects::CMTCaptureParam* const priority = metadata.AddConstParameter(
            "persistence_priority", DataModel::Objects::CParamInfo(
                                        DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 1.0, "Priority",
                                        nullptr, nullptr, new DataModel::Objects::CEnumToText("Off;On", 0))))
      priority->SetValue(1.0);
    info.SetMetadata(&metadata);
    // The info reference points into the parameter, so everything about it is settled before
    // release hands the parameter to the model.
    result &= model_.AddWrappedParam(countId.c_str(), *param.release(), modelExposure_, Core::kOwned);
  }
  AddCollectionToPreCompile(*collection);
  // Queued rather than applied here, because the item factory is built from the body and exists
  // only at the end tag. The command holds a plain pointer to the collection, which the model
  // owns.
  AddCountCommand(*new TFunctionCommand([collection, initialCount] { collection->SetCount(initialCount); }));
  return result;
}

// Works like StartCollection, except that the sources are mandatory and the id is optional.
// Without an id there is no count object, and "exposed" is not looked at.
bool CSkinModelFactory::StartForEach(IConstNamedAttributes const& attributes) {
  parser_.StartRecordTags(nullptr);
  SetCurrentForEachCollection(nullptr);
  char const* const sources = attributes.GetAttribute("collection_id");
  if (CharUtils::IsEmpty(sources)) {
    placeLog_.LogMessage(IMessageLog::kError,
                         "Cannot create \"foreach\" collection, collection_id field is empty.", 0);
    return false;
  }
  char const* const id = attributes.GetAttribute("id");
  auto* const collection = new CForEachSkinCollection(id);
  collection->SetItemLimit(collectionItemLimit_);
  collection->SetItemBudget(itemBudget_);
  collection->SetElement("FOREACH", ElementPlace());
  collection->SetMessageLog(DictionaryLog());
  if (char const* const itemName = attributes.GetAttribute("item_name")) collection->SetItemName(itemName);
  bool result = true;
  if (!CharUtils::IsEmpty(id)) {
    // The model owns the collection in both branches: here under its id as a read-only collection,
    // below through the disconnectable wrapper.
    if (!model_.AddConstCollection(id, *collection, nullptr, Core::kOwned)) return false;
  } else {
    model_.AttachIDisconnect(*new CDisconnectableCollection(*collection), Core::kOwned);
  }
  SetCurrentForEachCollection(collection);
  if (!CharUtils::IsEmpty(id)) {
    std::string const countId = std::string(id) + ".count";
    if (NamedAttributesUtils::IsAttributeTrue(attributes, "exposed"))
      exposedModelExposure_->AddObjectToExpect(countId.c_str());
    if (modelExposure_->IsObjectExpected(countId.c_str())) {
      // The count has a getter but no setter, since it follows from the sources. No source has
      // been attached yet, so the default is the count of a collection still without them.
      auto param = std::make_unique<CConstCountParam>(*collection, &CSkinCollectionBase::GetCount,
                                                      &collection->GetCountChangedEvent(), nullptr);
      param->GetWritableInfo().SetInfo(DataModel::Objects::CParamInfo(
          DataModel::Objects::kParamTypeInteger, 0.0, static_cast<double>(INT_MAX),
          static_cast<double>(collection->GetCount()), countId.c_str()));
      result &= model_.AddConstParam(countId.c_str(), *param.release(), modelExposure_, Core::kOwned);
    }
  }
  std::string const list = sources;
  std::size_t start = 0;
  // Empty pieces are skipped: "a;;b" queues lookups for "a" and "b" only. The comparison includes
  // the list's size, so a trailing separator yields one last empty piece, and start then moves
  // past the end.
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string const source = list.substr(start, end - start);
    start = end + 1;
    if (source.empty()) continue;
    // The lookup runs at the end of the model: its messages name the FOREACH element's place.
    AddPreLinkCommand(*new TFunctionReturnCommand([this, collection, source, place = parser_.GetPlace()] {
      // The lookup happens when the command runs, so a source declared after this element can be
      // found too. Source and place are copied into the command; the factory and the collection
      // are held by pointer and must still exist.
      Runtime::IDynamicObject* const object = objects_->FindObject(source.c_str());
      auto* const found = object != nullptr ? static_cast<DataModel::IConstCollection*>(object->CastTo(
                                                  Runtime::TTypeInfo<DataModel::IConstCollection>::id))
                                            : nullptr;
      // Reached both when no object has that id and when the object is not a collection; the
      // message tells the two cases apart.
      if (found == nullptr) {
        log_.LogMessage(
            IMessageLog::kError,
            (source +
             (object == nullptr ? ": Unknown identifier (object does not exist)."
                                : ": Unknown read only collection identifier (wrong object type).") +
             place)
                .c_str(),
            0);
        return false;
      }
      collection->AddForEach(source.c_str(), *found);
      return true;
    }));
  }
  AddCollectionToPreCompile(*collection);
  return result;
}

// Turns the recorded body into the factory that creates the items. It returns null when the parser
// yields no recording, and the end methods pass that null on.
ISkinCollectionItemFactory* CSkinModelFactory::BuildModelItemFactory() {
  std::unique_ptr<IParsedTemplate> body(parser_.StopRecordTags(nullptr));
  if (!body) return nullptr;
  // Releasing the body hands it to the item factory. The snapshot is restricted to the paths part,
  // so an item's parser receives only that portion of the declaring parser's state.
  auto* const items = new CSkinModelCollectionItemFactory(GetTargetModel(), *body.release(),
                                                          parser_.GetStateSnapshot(kPathsPart));
  // Items get the limits and budgets of this factory, so they are built under the same bounds as
  // the element that declares them.
  items->SetCollectionItemLimit(collectionItemLimit_);
  items->SetCollectionItemBudget(itemBudget_);
  items->SetLoadBudget(parser_.GetLoadBudget());
  items->SetPlace(ElementPlace());
  items->SetCustomActionFactories(GetCustomActionFactories());
  return items;
}

// Stops the recording and passes the result to the overload that takes an item factory, which has
// to accept null for an element without a recorded body.
bool CSkinModelFactory::EndCollection() {
  return EndCollection(BuildModelItemFactory());
}

bool CSkinModelFactory::EndForEach() {
  return EndForEach(BuildModelItemFactory());
}

}  // namespace Omber::AppEngine
