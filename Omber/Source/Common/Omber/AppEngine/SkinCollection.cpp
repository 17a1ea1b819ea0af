#include <Omber/AppEngine/SkinCollection.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

namespace Omber::AppEngine {

CSkinCollectionBase::CSkinCollectionBase(char const* id) : id_(id != nullptr ? id : ""), itemName_("item") {}

CSkinCollectionBase::~CSkinCollectionBase() {
  count_ = 0;
  _BuildItems();
  delete factory_;
}

void CSkinCollectionBase::Initialize(ISkinCollectionItemFactory& factory) {
  if (factory_ != &factory) delete factory_;
  factory_ = &factory;
  _BuildItems();
}

DataModel::ICollectionItem* CSkinCollectionBase::Item(int index) {
  if (factory_ == nullptr || index < 0 || index >= factory_->GetCount()) return nullptr;
  return factory_->Item(index);
}

void CSkinCollectionBase::_StoreCount(int count) {
  if (count < 0) count = 0;
  if (count > itemLimit_) {
    if (log_ != nullptr)
      log_->LogMessage(Core::IMessageLog::kWarning,
                       (std::string(id_.GetChar()) + ": collection count " + std::to_string(count) +
                        " is above the limit of " + std::to_string(itemLimit_) + " items; " +
                        std::to_string(itemLimit_) + " items are built.")
                           .c_str(),
                       0);
    count = itemLimit_;
  }
  count_ = count;
}

void CSkinCollectionBase::_BeginChange() {
  if (changing_) return;
  changing_ = true;
  factory_->BeforeChangeItems();
}

void CSkinCollectionBase::_EndChange(bool update) {
  factory_->EndChangeItems(update);
  changing_ = false;
}

void CSkinCollectionBase::_DisconnectItems(int from, int to) {
  for (int i = from; i < to; ++i)
    if (DataModel::ICollectionItem* const item = factory_->Item(i)) item->Disconnect();
}

void CSkinCollectionBase::_BuildItems() {
  if (factory_ == nullptr) return;
  int const current = factory_->GetCount();
  int const count = count_;
  if (current == count) return;
  countWillChangeEvent_.Notify(count);
  _BeginChange();
  factory_->BeginBuildItems(count - current);
  if (count < current) {
    _DisconnectItems(count, current);
    for (int i = count; i < current; ++i) delete factory_->RemoveItem(i);
  } else {
    std::string const prefix = std::string(id_.GetChar()) + "[";
    std::string const idName = std::string(itemName_.GetChar()) + "_id";
    std::string const indexName = std::string(itemName_.GetChar()) + "_index";
    for (int i = current; i < count; ++i) {
      std::string const itemId = prefix + std::to_string(i) + "]";
      Containers::CNamedAttributes variables;
      variables.SetAttribute(idName.c_str(), itemId.c_str());
      variables.SetAttribute(indexName.c_str(), std::to_string(i).c_str());
      _SetAdditionalVariables(variables, i);
      factory_->BuildItem(i, itemId.c_str(), variables);
    }
  }
  factory_->EndBuildItems(count - current);
  _EndChange(true);
  countChangedEvent_.Notify();
}

bool CSkinCollectionBase::PreCompile() {
  if (precompiled_) return true;
  precompiled_ = true;
  bool const dependencies = _PreCompileDependencies();
  if (factory_ == nullptr) return dependencies;
  std::string const itemId = std::string(id_.GetChar()) + "[]";
  Containers::CNamedAttributes variables;
  variables.SetAttribute((std::string(itemName_.GetChar()) + "_id").c_str(), itemId.c_str());
  variables.SetAttribute((std::string(itemName_.GetChar()) + "_index").c_str(), "-1");
  _SetAdditionalVariables(variables, -1);
  factory_->BeforeChangeItems();
  factory_->BeginBuildItems(1);
  bool const item = factory_->PreCompileItem(0, itemId.c_str(), variables);
  factory_->EndBuildItems(1);
  factory_->EndChangeItems(false);
  return dependencies && item;
}

void CSkinCollectionBase::DiconnectPreCompiledItem() {
  if (!precompiled_ || factory_ == nullptr || factory_->GetCount() < 1) return;
  if (DataModel::ICollectionItem* const item = factory_->Item(0)) item->Disconnect();
}

void CSkinCollectionBase::CleanPreCompiledItem() {
  if (precompiled_ && factory_ != nullptr && factory_->GetCount() > 0) {
    factory_->BeforeChangeItems();
    factory_->BeginBuildItems(-1);
    delete factory_->RemoveItem(0);
    factory_->EndBuildItems(-1);
    factory_->EndChangeItems(true);
  }
  precompiled_ = false;
}

void CSkinCollectionBase::Disconnect() {
  if (factory_ == nullptr) return;
  _BeginChange();
  _DisconnectItems(0, factory_->GetCount());
  // The collection stays in its change: a disconnected collection announces no further update.
  factory_->EndChangeItems(true);
}

void CSkinCollectionBase::_SetAdditionalVariables(Containers::CNamedAttributes&, int) {}

void CSkinCollection::SetCount(int count) {
  _StoreCount(count);
  _BuildItems();
}

// --- for-each ---------------------------------------------------------------

CForEachSkinCollection::CForEachSkinCollection(char const* id)
    : CSkinCollectionBase(id),
      beforeCountCommand_(this, &CForEachSkinCollection::OnBeforeCount),
      countCommand_(this, &CForEachSkinCollection::OnCount) {}

CForEachSkinCollection::~CForEachSkinCollection() {
  CForEachSkinCollection::Disconnect();
}

void CForEachSkinCollection::AddForEach(char const* name, DataModel::IConstCollection& source) {
  sources_.push_back({name != nullptr ? name : "", &source});
  source.GetCountChangedEvent().AddListener(countCommand_);
  source.GetCountWillChangeEvent().AddListener(beforeCountCommand_);
  _StoreCount(ComputeCount());
  _BuildItems();
}

int CForEachSkinCollection::ComputeCount() const {
  int count = INT_MAX;
  bool any = false;
  for (CSource const& source : sources_) {
    if (source.collection == nullptr) continue;
    count = std::min(count, source.collection->GetCount());
    any = true;
  }
  return any ? std::max(count, 0) : 0;
}

void CForEachSkinCollection::Disconnect() {
  CSkinCollectionBase::Disconnect();
  for (CSource const& source : sources_) {
    source.collection->GetCountChangedEvent().RemoveListener(countCommand_);
    source.collection->GetCountWillChangeEvent().RemoveListener(beforeCountCommand_);
  }
  sources_.clear();
}

void CForEachSkinCollection::_SetAdditionalVariables(Containers::CNamedAttributes& variables, int index) {
  std::string const suffix = "_" + std::string(GetItemName()) + "_id";
  std::string const position = index >= 0 ? std::to_string(index) : "";
  for (CSource const& source : sources_)
    variables.SetAttribute((source.name + suffix).c_str(), (source.name + "[" + position + "]").c_str());
}

bool CForEachSkinCollection::_PreCompileDependencies() {
  bool result = true;
  for (CSource const& source : sources_)
    if (auto* const base = dynamic_cast<CSkinCollectionBase*>(source.collection))
      result &= base->PreCompile();
  return result;
}

void CForEachSkinCollection::OnBeforeCount(int count) {
  ISkinCollectionItemFactory* const factory = _GetFactory();
  if (factory == nullptr) return;
  bool const opened = !_IsChanging();
  _BeginChange();
  // Items that will lose their source are disconnected before the source's items go.
  if (GetCount() > count) _DisconnectItems(std::max(count, 0), std::min(GetCount(), factory->GetCount()));
  if (opened) _EndChange(false);
}

void CForEachSkinCollection::OnCount() {
  _StoreCount(ComputeCount());
  _BuildItems();
}

}  // namespace Omber::AppEngine
