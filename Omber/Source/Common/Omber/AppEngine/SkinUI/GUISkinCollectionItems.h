#pragma once
// The user interface of model collection items: when a "COLLECTION" or
// "FOREACH" element stands among user-interface elements, each item of the
// collection gets a small skin UI of its own (CSkinUICollectionItem: skin
// data and model hanging off the skin UI that holds the collection), built by
// replaying the element's recorded body with the item's variables through a
// fresh element handler. Each item continues the layout where the previous
// one stopped. Items are built for the initial count at the element's end and
// again whenever the count grows; they are removed when it shrinks.
//
// Thread safety: items are built, disconnected and destroyed on the skin's
// thread only. A count change made on another thread queues the work and
// posts it to the skin's thread, where it runs in order; meanwhile the
// collection sees item handles whose items do not exist yet. Not real-time
// safe.
#include <Omber/AppEngine/SkinModelFactory/SkinCollectionBase.h>
#include <Omber/AppEngine/SkinParser/ParserElementHandler.h>
#include <Omber/AppEngine/SkinUI/GUISkinData.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Serialization/MemDataObject.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Omber::AppEngine {

class CSkinUICollectionItem : public virtual DataModel::ICollectionItem {
 public:
  // The parent (not owned) outlives the item.
  CSkinUICollectionItem(ISkinUI& parent, char const* id);
  CSkinUICollectionItem(CSkinUICollectionItem const&) = delete;
  CSkinUICollectionItem& operator=(CSkinUICollectionItem const&) = delete;
  ~CSkinUICollectionItem() override;

  // "<item id>.<name>" in the item's model ("<name>" for an empty id).
  Runtime::IDynamicObject* FindObject(char const* name) const override;
  void Disconnect() override;
  CGUISkinData& GetSkinData() { return skinData_; }
  ISkinModel& GetModel() { return skinData_.GetModel(); }
  // The part of the load budget the item's build drew, held while the item lives.
  void HoldLoadBudget(std::shared_ptr<CSkinLoadBudget> budget) { budget_ = std::move(budget); }

 private:
  std::shared_ptr<CSkinLoadBudget> budget_;
  CGUISkinData skinData_;
  ISkinUI* parent_;
  bool disconnected_ = false;
};

class CSkinUICollectionItemFactory : public virtual ISkinCollectionItemFactory {
 public:
  // Takes ownership of `body`; copies the state and shares the parser state's snapshot.
  CSkinUICollectionItemFactory(ISkinUI& skinUI, IParsedTemplate& body, GUI::IResourcesManager& resources,
                               CSkinUIElementsHandler::CHandlerState const& state,
                               std::shared_ptr<Serialization::CMemDataObject const> parserState);
  CSkinUICollectionItemFactory(CSkinUICollectionItemFactory const&) = delete;
  CSkinUICollectionItemFactory& operator=(CSkinUICollectionItemFactory const&) = delete;
  ~CSkinUICollectionItemFactory() override;

  int GetCount() const override { return static_cast<int>(handles_.size()); }
  void BeforeChangeItems() override;
  void BeginBuildItems(int delta) override;
  bool BuildItem(int index, char const* id, Containers::IConstNamedAttributes const& variables) override;
  bool PreCompileItem(int index, char const* id, Containers::IConstNamedAttributes const& variables) override;
  DataModel::ICollectionItem* RemoveItem(int index) override;
  DataModel::ICollectionItem* Item(int index) override;
  void EndBuildItems(int delta) override;
  void EndChangeItems(bool recompute) override;
  ISkinModel* GetRootModel() override { return &skinUI_.GetModel(); }
  Layout::IGroupLayoutCell* GetParentCell() const;

  // The built item of a slot, or null (the skin's thread only).
  CSkinUICollectionItem* GetBuiltItem(int index) const;

  class CItemHandle;

 private:
  struct CShared;
  // Builds the item of the slot on the skin's thread, now or later.
  bool QueueBuild(int index, char const* id, Containers::IConstNamedAttributes const& variables,
                  bool precompile);
  static bool DoBuild(CShared& shared, std::unique_ptr<CSkinUICollectionItem>& slot, int index,
                      std::string const& id, Containers::CNamedAttributes const& variables, bool precompile);
  // After load: a growth that takes the drawing past the drawing limit is refused with an Error,
  // and the cells it added are hidden (false). With `groupOnly`, the group alone, measured before
  // it recomputes; otherwise the drawing's top and the group.
  static bool CheckGrowth(CShared& shared, Layout::IGroupLayoutCell& group, bool groupOnly);

  ISkinUI& skinUI_;
  std::shared_ptr<CShared> shared_;
  std::vector<CItemHandle*> handles_;
};

}  // namespace Omber::AppEngine
