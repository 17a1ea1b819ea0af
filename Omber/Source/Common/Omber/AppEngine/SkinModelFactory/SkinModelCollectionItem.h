#pragma once
// The items of a model collection: each item is a small skin model built from the collection
// element's recorded body with the item's own variables ("<item>_id", "<item>_index"...). Its
// objects carry qualified ids (the body names them "$item_id$.level") and are published in the
// root model for as long as the item lives.
//
// Messages: an item is built with a parser and a model factory of its own, against the root
// folder and current file of the parser that declared the collection. The Errors of an item's
// build go to the root model's log (its objects dictionary's) and fail PreCompileItem and
// BuildItem; the item is kept in both cases.
//
// Thread safety: the root model's thread.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModelFactory/SkinCollectionBase.h>
#include <Omber/AppEngine/SkinParser/ParserElementHandler.h>
#include <Omber/AppEngine/SkinParser/SkinLoadBudget.h>
#include <Omber/Core/CharString.h>
#include <Omber/Serialization/DataStream.h>
#include <Omber/Serialization/MemDataObject.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {

class CSkinCollectionItemBudget;

class CSkinModelCollectionItem : public virtual DataModel::ICollectionItem {
 public:
  // The item's model runs on the root model's timers and invoker; the root (not owned) outlives
  // the item.
  CSkinModelCollectionItem(ISkinModel& root, char const* id);
  // Disconnects first.
  ~CSkinModelCollectionItem() override;
  CSkinModelCollectionItem(CSkinModelCollectionItem const&) = delete;
  CSkinModelCollectionItem& operator=(CSkinModelCollectionItem const&) = delete;

  // The object "<item id>.<id>" of the item's model ("<id>" alone for an empty item id).
  Runtime::IDynamicObject* FindObject(char const* id) const override;
  // Removes the item's objects from the root model, then disconnects the item's model.
  void Disconnect() override;
  CSkinModel& GetModel() { return model_; }
  char const* GetId() const { return id_.GetChar(); }
  // The part of the load budget the item's build drew, held while the item lives.
  void HoldLoadBudget(std::shared_ptr<CSkinLoadBudget> budget) { budget_ = std::move(budget); }

 private:
  ISkinModel& root_;
  CSkinModel model_;
  Core::CCharString id_;
  std::shared_ptr<CSkinLoadBudget> budget_;
};

class CSkinModelCollectionItemFactory : public virtual ISkinCollectionItemFactory {
 public:
  // Takes ownership of `body`; shares the snapshot of the parser state (the declaring parser's
  // public state with its paths only).
  CSkinModelCollectionItemFactory(ISkinModel& root, IParsedTemplate& body,
                                  std::shared_ptr<Serialization::CMemDataObject const> parserState);
  ~CSkinModelCollectionItemFactory() override;
  CSkinModelCollectionItemFactory(CSkinModelCollectionItemFactory const&) = delete;
  CSkinModelCollectionItemFactory& operator=(CSkinModelCollectionItemFactory const&) = delete;

  int GetCount() const override { return static_cast<int>(items_.size()); }
  void BeforeChangeItems() override {}
  void BeginBuildItems(int delta) override;
  bool BuildItem(int index, char const* id, Containers::IConstNamedAttributes const& variables) override;
  bool PreCompileItem(int index, char const* id, Containers::IConstNamedAttributes const& variables) override;
  DataModel::ICollectionItem* RemoveItem(int index) override;
  DataModel::ICollectionItem* Item(int index) override;
  void EndBuildItems(int delta) override;
  void EndChangeItems(bool) override {}
  ISkinModel* GetRootModel() override { return &root_; }
  // The item limit and the item budget of the collections the items declare in turn.
  void SetCollectionItemLimit(int limit) { collectionItemLimit_ = limit; }
  void SetCollectionItemBudget(std::shared_ptr<CSkinCollectionItemBudget> budget) {
    itemBudget_ = std::move(budget);
  }
  // The load budget of the declaring parse: each item's build draws from a part of it, which the
  // item holds until it goes (null: budgets of their own).
  void SetLoadBudget(std::shared_ptr<CSkinLoadBudget> budget) { loadBudget_ = std::move(budget); }
  // The place of the declaring element, which ends the Errors of item builds (items are built
  // long after the parse, from the recorded body, which has no place of its own).
  void SetPlace(std::string place) { place_ = std::move(place); }
  // The custom action types the items' models build (those of the declaring model).
  void SetCustomActionFactories(CCustomActionFactories factories) { customActions_ = std::move(factories); }

 private:
  bool DoBuildItem(int index, char const* id, Containers::IConstNamedAttributes const& variables,
                   bool precompile);

  std::vector<DataModel::ICollectionItem*> items_;
  ISkinModel& root_;
  std::unique_ptr<IParsedTemplate> body_;
  // The body records no element: its items are empty models, built without a parser.
  bool emptyBody_ = false;
  std::shared_ptr<Serialization::CMemDataObject const> parserState_;
  int collectionItemLimit_ = 4096;
  std::shared_ptr<CSkinCollectionItemBudget> itemBudget_;
  std::shared_ptr<CSkinLoadBudget> loadBudget_;
  bool outOfBudget_ = false;
  std::string place_;
  CCustomActionFactories customActions_;
};

}  // namespace Omber::AppEngine
