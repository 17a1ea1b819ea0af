/*
 * Keeps the item slots of a collection in step with the count asked for. Setting the count and
 * handing over a factory both end in one build step, which compares the factory's slots with the
 * count and adds or removes items at the tail. Slot 0 can hold a prototype during pre-compilation,
 * which is disconnected and then removed through a separate pair of calls.
 */
#include <Omber/AppEngine/SkinModelFactory/SkinCollectionBase.h>

#include <memory>
#include <string>

namespace Omber::AppEngine {

CSkinCollectionBase::CSkinCollectionBase(char const* id) : id_(id != nullptr ? id : "") {}

CSkinCollectionBase::~CSkinCollectionBase() {
  // With a count of zero the build step takes its shrink path while factory_ is still alive, so
  // the items are gone before the factory is deleted with the members.
  count_ = 0;
  _BuildItems();
}

DataModel::ICollectionItem* CSkinCollectionBase::Item(int index) {
  // The bound is the factory's slot count, not count_: a count of 3 set before Initialize still
  // yields null here.
  if (!factory_ || index < 0 || index >= factory_->GetCount()) return nullptr;
  return factory_->Item(index);
}

void CSkinCollectionBase::Initialize(ISkinCollectionItemFactory& factory) {
  factory_.reset(&factory);
  _BuildItems();
}

void CSkinCollectionBase::_SetCount(int count) {
  count_ = count;
  _BuildItems();
}

bool CSkinCollectionBase::_BeginChange() {
  // A change that is already open is not opened again, so BeforeChangeItems is not repeated until
  // _EndChange clears the flag.
  if (changing_ || !factory_) return false;
  changing_ = true;
  factory_->BeforeChangeItems();
  return true;
}

void CSkinCollectionBase::_EndChange(bool update) {
  if (factory_) factory_->EndChangeItems(update);
  changing_ = false;
}

void CSkinCollectionBase::SetItemVariables(Containers::CNamedAttributes& variables, char const* itemId,
                                           int index) {
  variables.SetAttribute((itemName_ + "_id").c_str(), itemId);
  variables.SetAttribute((itemName_ + "_index").c_str(), std::to_string(index).c_str());
  _SetAdditionalVariables(variables, index);
}

void CSkinCollectionBase::_BuildItems() {
  if (!factory_) return;
  int const current = factory_->GetCount();
  int const count = count_;
  if (current == count) return;
  countWillChange_.Notify(count);
  _BeginChange();
  factory_->BeginBuildItems(count - current);
  if (count < current) {
    // The leaving items are disconnected in a pass of their own, so none is deleted while another
    // leaving item is still connected.
    for (int index = count; index < current; ++index)
      if (DataModel::ICollectionItem* item = factory_->Item(index)) item->Disconnect();
    for (int index = count; index < current; ++index) delete factory_->RemoveItem(index);
  } else {
    for (int index = current; index < count; ++index) {
      // Growing "list" from 1 to 3 passes a delta of 2 and builds "list[1]" and "list[2]";
      // existing items are untouched.
      std::string const itemId = id_ + "[" + std::to_string(index) + "]";
      Containers::CNamedAttributes variables;
      SetItemVariables(variables, itemId.c_str(), index);
      factory_->BuildItem(index, itemId.c_str(), variables);
    }
  }
  factory_->EndBuildItems(count - current);
  _EndChange(true);
  countChanged_.Notify();
}

bool CSkinCollectionBase::PreCompile() {
  if (preCompiled_) return true;
  // Set before the dependencies run, so a collection reached again through them returns at once
  // instead of recursing.
  preCompiled_ = true;
  bool result = _PreCompileDependencies();
  if (!factory_) return result;
  std::string const itemId = id_ + "[]";
  Containers::CNamedAttributes variables;
  // The variables carry index -1, yet the prototype occupies slot 0 of the factory, which is where
  // the two cleanup methods look for it.
  SetItemVariables(variables, itemId.c_str(), -1);
  factory_->BeforeChangeItems();
  factory_->BeginBuildItems(1);
  result &= factory_->PreCompileItem(0, itemId.c_str(), variables);
  factory_->EndBuildItems(1);
  factory_->EndChangeItems(false);
  return result;
}

void CSkinCollectionBase::DiconnectPreCompiledItem() {
  if (!preCompiled_ || !factory_ || factory_->GetCount() < 1) return;
  if (DataModel::ICollectionItem* item = factory_->Item(0)) item->Disconnect();
}

void CSkinCollectionBase::CleanPreCompiledItem() {
  if (preCompiled_ && factory_ && factory_->GetCount() > 0) {
    factory_->BeforeChangeItems();
    factory_->BeginBuildItems(-1);
    delete factory_->RemoveItem(0);
    factory_->EndBuildItems(-1);
    factory_->EndChangeItems(true);
  }
  preCompiled_ = false;
}

void CSkinCollectionBase::Disconnect() {
  if (!factory_) return;
  _BeginChange();
  for (int index = 0; index < factory_->GetCount(); ++index)
    if (DataModel::ICollectionItem* item = factory_->Item(index)) item->Disconnect();
  factory_->EndChangeItems(true);
}

void CSkinCollectionBase::_SetAdditionalVariables(Containers::CNamedAttributes&, int) {}

bool CSkinCollectionBase::_PreCompileDependencies() {
  return true;
}

}  // namespace Omber::AppEngine
