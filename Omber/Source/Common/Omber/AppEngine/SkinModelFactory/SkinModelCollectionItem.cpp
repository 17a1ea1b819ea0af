#include <Omber/AppEngine/SkinModelFactory/SkinModelCollectionItem.h>

#include <Omber/AppEngine/SkinModelFactory/SkinLanguageHelper.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/AppEngine/SkinParser/TemplateParser.h>
#include <Omber/CoreUtilities/MemMessageLog.h>

#include <string>

namespace Omber::AppEngine {

namespace {
// The public-state parts a collection item's parser starts with: the root folder and current file.
constexpr int kPathsPart = 1;

// Keeps an item build's messages and hands its Errors on to the root model's log, ended with the
// declaring element's place.
class CItemLog : public Core::IMessageLog {
 public:
  CItemLog(Core::IMessageLog* forward, std::string const& place) : forward_(forward), place_(place) {}
  void LogMessage(EMessageType type, char const* text, int level) override {
    if (type != kError) return;
    ++errors;
    if (forward_ != nullptr) forward_->LogMessage(type, (std::string(text) + place_).c_str(), level);
  }
  int errors = 0;

 private:
  Core::IMessageLog* forward_;
  std::string const& place_;
};
}  // namespace

CSkinModelCollectionItem::CSkinModelCollectionItem(ISkinModel& root, char const* id)
    : root_(root),
      model_(root.GetTimerProvider(), root.GetThreadInvoker(), root.GetCustomPropertiesInitFactory(),
             nullptr),
      id_(id != nullptr ? id : "") {}

CSkinModelCollectionItem::~CSkinModelCollectionItem() {
  CSkinModelCollectionItem::Disconnect();
}

Runtime::IDynamicObject* CSkinModelCollectionItem::FindObject(char const* id) const {
  std::string const own = id != nullptr ? id : "";
  std::string const full = id_.IsEmpty() ? own : std::string(id_.GetChar()) + "." + own;
  return model_.GetObjects().FindObject(full.c_str());
}

void CSkinModelCollectionItem::Disconnect() {
  SkinLanguageHelper::RemoveSubModelObjectsFromModelDictionary(root_, model_);
  model_.Disconnect();
}

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(
    ISkinModel& root, IParsedTemplate& body, std::shared_ptr<Serialization::CMemDataObject const> parserState)
    : root_(root),
      body_(&body),
      parserState_(parserState ? std::move(parserState) : std::make_shared<Serialization::CMemDataObject>()) {
  auto const* const recorded = dynamic_cast<CTemplateNode const*>(body_.get());
  emptyBody_ = recorded != nullptr && recorded->GetChildrenCount() == 0;
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory() {
  for (DataModel::ICollectionItem* const item : items_) delete item;
}

void CSkinModelCollectionItemFactory::BeginBuildItems(int delta) {
  if (delta > 0) items_.resize(items_.size() + static_cast<std::size_t>(delta), nullptr);
  outOfBudget_ = false;
}

void CSkinModelCollectionItemFactory::EndBuildItems(int delta) {
  if (delta >= 0) return;
  std::size_t const drop = std::min(items_.size(), static_cast<std::size_t>(-static_cast<long long>(delta)));
  // Slots are emptied by RemoveItem first; an item still in a dropped slot is deleted here.
  for (std::size_t i = items_.size() - drop; i < items_.size(); ++i) delete items_[i];
  items_.resize(items_.size() - drop);
}

DataModel::ICollectionItem* CSkinModelCollectionItemFactory::RemoveItem(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  DataModel::ICollectionItem* const item = items_[static_cast<std::size_t>(index)];
  items_[static_cast<std::size_t>(index)] = nullptr;
  return item;
}

DataModel::ICollectionItem* CSkinModelCollectionItemFactory::Item(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return items_[static_cast<std::size_t>(index)];
}

bool CSkinModelCollectionItemFactory::BuildItem(int index, char const* id,
                                                Containers::IConstNamedAttributes const& variables) {
  return DoBuildItem(index, id, variables, false);
}

bool CSkinModelCollectionItemFactory::PreCompileItem(int index, char const* id,
                                                     Containers::IConstNamedAttributes const& variables) {
  return DoBuildItem(index, id, variables, true);
}

bool CSkinModelCollectionItemFactory::DoBuildItem(int index, char const* id,
                                                  Containers::IConstNamedAttributes const& variables,
                                                  bool precompile) {
  if (index < 0 || index >= GetCount()) return false;
  auto* const item = new CSkinModelCollectionItem(root_, id);
  DataModel::ICollectionItem*& slot = items_[static_cast<std::size_t>(index)];
  // An item of a body without elements, or one after an item ran out of the load budget, is left
  // empty: its parser and model factory would cost far more than the item, once for each of
  // thousands of items.
  if (emptyBody_ || outOfBudget_) {
    delete slot;
    slot = item;
    return !outOfBudget_;
  }
  CItemLog log(root_.GetObjects().GetMessageLog(), place_);
  bool result = true;
  {
    CSkinParser parser(log);
    parser.SetLoadBudget(loadBudget_, true);
    std::unique_ptr<CSkinParser::CPublicState> state(parser.BuildPublicState(kPathsPart));
    state->DeSerializeFrom(*parserState_);
    CSkinModelFactory factory(log, parser, item->GetModel(), &root_);
    factory.SetCollectionItemLimit(collectionItemLimit_);
    factory.SetCollectionItemBudget(itemBudget_);
    factory.SetReplayPlace(place_);
    factory.InheritCustomActionFactories(customActions_);
    Containers::CNamedAttributes none;
    result &= factory.StartModelImpl(none, precompile);
    // A replay that fails logs its Errors, which fail the item. Once an item ran out of the load
    // budget, the others of the round are not built.
    parser.Replay(*body_, variables);
    outOfBudget_ = parser.GetLoadBudget()->IsStopped();
    result &= factory.EndModel();
    item->HoldLoadBudget(parser.GetLoadBudget());
  }
  delete slot;
  slot = item;
  return result && log.errors == 0;
}

}  // namespace Omber::AppEngine
