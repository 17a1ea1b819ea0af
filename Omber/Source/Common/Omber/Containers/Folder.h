#pragma once

// Named trees of items: preset and skin menus are built from them.
//
// IFolder<Item>: a name, a vector of items and a vector of sub-folders.
// Folder<Item, ItemImpl>: its value implementation: a name, a growable array
// of sub-folders (Folder values) and one of items (ItemImpl values seen as
// Item). Assignment copies the whole tree.
//
// Thread safety: none.

#include <Omber/Containers/Collection.h>
#include <Omber/Containers/Vector.h>
#include <Omber/Core/CharString.h>

namespace Omber::Containers {

template <class Item>
class IFolder {
 public:
  virtual const char* GetName() const = 0;
  virtual IVector<Item>& GetItems() = 0;
  virtual IVector<IFolder<Item>>& GetSubFolders() = 0;
  virtual ~IFolder() = default;
};

template <class Item, class ItemImpl = Item>
class Folder : public IFolder<Item> {
 public:
  using Items = CoreUtilities::TDynamicCollection<ItemImpl, Item, IVector<Item>>;
  using SubFolders = CoreUtilities::TDynamicCollection<Folder, IFolder<Item>, IVector<IFolder<Item>>>;

  // A null name gives "".
  explicit Folder(const char* name = nullptr) : name_(name ? name : "") {}
  Folder(const Folder&) = default;
  Folder& operator=(const Folder&) = default;

  const char* GetName() const override { return name_.GetChar(); }
  void SetName(const char* newName) { name_ = newName ? newName : ""; }
  IVector<Item>& GetItems() override { return items_; }
  IVector<IFolder<Item>>& GetSubFolders() override { return subFolders_; }

  // The concrete collections, for building the tree.
  Items& GetItemsCollection() { return items_; }
  SubFolders& GetSubFoldersCollection() { return subFolders_; }
  const Items& GetItemsCollection() const { return items_; }
  const SubFolders& GetSubFoldersCollection() const { return subFolders_; }

 private:
  Core::CCharString name_;
  SubFolders subFolders_;
  Items items_;
};

}  // namespace Omber::Containers
