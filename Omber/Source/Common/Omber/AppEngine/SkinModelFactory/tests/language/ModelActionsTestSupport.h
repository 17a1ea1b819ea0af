/*
 * These fakes stand in for the model and collections that an action is connected to, so a test can
 * drive it by hand and read the results back. Publish wraps an object the test or item keeps in a
 * dynamic object, and each FindObject hands such wrappers out by id. A collection builds its items
 * when its count is set, from name lists it keeps, and tells its listeners before and after.
 * Published objects are not owned by their wrappers, so they have to outlive them.
 */
#pragma once
// What the stock model action tests connect their actions to: a model of hand-made objects by id,
// and a collection whose items hold strings and parameters of given names.
#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/System/tests/support/ManualInvoker.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine::Testing {

// A dynamic object offering `object` (not owned) under the interfaces I...
template <class... I, class T>
std::unique_ptr<Runtime::CDynamicObject> Publish(T& object) {
  // The fold adds one entry per interface, each holding a pointer converted to that interface and
  // filed under its type id. Only the small ownership holders are new; `object` itself is left to
  // the caller.
  auto published = std::make_unique<Runtime::CDynamicObject>();
  (published->AddObject(new Core::TOwnership<I>(&object, Core::kNotOwned), Runtime::TTypeInfo<I>::id), ...);
  return published;
}

inline std::unique_ptr<Runtime::CDynamicObject> PublishString(DataModel::Objects::CCaptureString& string) {
  return Publish<DataModel::ICaptureString, DataModel::IConstCaptureString>(string);
}

inline std::unique_ptr<Runtime::CDynamicObject> PublishParam(DataModel::Objects::CCaptureParam& param) {
  return Publish<DataModel::ICaptureParam, DataModel::IConstCaptureParam>(param);
}

class CFakeItem : public virtual DataModel::ICollectionItem {
 public:
  CFakeItem(std::vector<std::string> const& strings, std::vector<std::string> const& params) {
    for (std::string const& name : strings) {
      auto& string = strings_[name];
      string = std::make_unique<DataModel::Objects::CCaptureString>();
      objects_[name] = PublishString(*string);
    }
    // Runs after the strings, so a name given in both lists is found as the parameter, while
    // String() still reads the string.
    for (std::string const& name : params) {
      auto& param = params_[name];
      param = std::make_unique<DataModel::Objects::CCaptureParam>();
      param->GetWritableInfo().SetMax(1.0);
      objects_[name] = PublishParam(*param);
    }
  }
  void Disconnect() override {}
  // An unknown id gives null. The id becomes a std::string for the lookup, so it must not be null
  // itself.
  Runtime::IDynamicObject* FindObject(char const* id) const override {
    auto const found = objects_.find(id);
    return found != objects_.end() ? found->second.get() : nullptr;
  }
  // at() throws for a name the item was not built with, where operator[] would quietly add an
  // empty entry.
  std::string String(std::string const& name) const { return strings_.at(name)->GetValue(); }
  DataModel::Objects::CCaptureString& StringObject(std::string const& name) { return *strings_.at(name); }
  double Param(std::string const& name) const { return params_.at(name)->GetValue(); }

 private:
  std::map<std::string, std::unique_ptr<DataModel::Objects::CCaptureString>> strings_;
  std::map<std::string, std::unique_ptr<DataModel::Objects::CCaptureParam>> params_;
  // Declared last and so destroyed first: the wrappers go before the strings and parameters they
  // point to.
  std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects_;
};

class CFakeCollection : public virtual DataModel::ICollection {
 public:
  CFakeCollection(std::vector<std::string> strings, std::vector<std::string> params = {})
      : strings_(std::move(strings)), params_(std::move(params)) {}
  int GetCount() const override { return static_cast<int>(items_.size()); }
  Core::TIArgEventProvider<int>& GetCountWillChangeEvent() override { return willChange_; }
  Core::IEventProvider& GetCountChangedEvent() override { return changed_; }
  DataModel::ICollectionItem* Item(int index) override {
    // The range is checked while the index is still signed; a negative one would turn into a huge
    // number in the cast.
    return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
  }
  CFakeItem& At(int index) { return *items_.at(static_cast<std::size_t>(index)); }
  void SetCount(int count) override {
    // Counts every call, also one that leaves the count as it is; such a call notifies both events
    // too.
    ++setCounts;
    // Going from 3 to 1, listeners hear 1 here while all 3 items exist. Items 2 and 1 are then
    // dropped from the back, so item 0 stays the same object, and the changed event follows.
    willChange_.Notify(count);
    while (GetCount() > count) items_.pop_back();
    while (GetCount() < count) items_.push_back(std::make_unique<CFakeItem>(strings_, params_));
    changed_.Notify();
  }
  int setCounts = 0;

 private:
  std::vector<std::string> strings_;
  std::vector<std::string> params_;
  std::vector<std::unique_ptr<CFakeItem>> items_;
  Core::TArgEventProvider<int> willChange_;
  Core::CEventProvider changed_;
};

// The model an action connects to: objects by id, on manual invoker and timers.
class CFakeModel : public virtual IAppModelConnect {
 public:
  Runtime::IDynamicObject* FindObject(char const* id) const override {
    // Records misses as well as hits, in the order asked, so a test can check which ids an action
    // looked up.
    asked.emplace_back(id);
    auto const found = objects_.find(id);
    return found != objects_.end() ? found->second.get() : nullptr;
  }
  System::IThreadInvoker& GetThreadInvoker() const override { return invoker; }
  System::ITimerProvider& GetTimerProvider() const override { return timers; }
  void Add(std::string const& id, std::unique_ptr<Runtime::CDynamicObject> object) {
    objects_[id] = std::move(object);
  }
  // The collection stays the caller's and must live as long as its entry here is used.
  void AddCollection(std::string const& id, DataModel::ICollection& collection) {
    Add(id, Publish<DataModel::ICollection, DataModel::IConstCollection>(collection));
  }

  // Mutable because the const getters hand these out as non-const references.
  mutable System::Testing::CManualInvoker invoker;
  mutable System::Testing::CManualTimerProvider timers;
  mutable std::vector<std::string> asked;

 private:
  std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects_;
};

}  // namespace Omber::AppEngine::Testing
