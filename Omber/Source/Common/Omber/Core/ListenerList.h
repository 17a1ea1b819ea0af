#pragma once
// The listener list shared by the event providers: a doubly linked list of
// {command, busy} items in insertion order.
//
// While a notification pass runs, removed items are only marked and stay
// linked until the outermost pass ends; a pass (or an outer pass of a nested
// notification) that still designates such an item can therefore read its
// links and flags safely. Marked items are invisible: they are skipped by
// First and Live, not found by FindFirst and not counted.
//
// A listener may also destroy the list with its provider (it deletes the
// provider's owner): the running passes learn it through the list's lifetime
// and end without touching the list again.
//
// Not thread-safe; the providers that use it say how they are called.

#include <Omber/Core/Lifetime.h>

#include <memory>
#include <unordered_map>

namespace Omber::Core::Detail {

template <class C>
class TListenerList {
 public:
  struct Item {
    C* command = nullptr;
    bool busy = false;
    bool removed = false;
    Item* prev = nullptr;
    Item* next = nullptr;
    // The listed items of the same command, in list order (kept while the
    // index exists).
    Item* prevSame = nullptr;
    Item* nextSame = nullptr;
  };

  TListenerList() = default;
  TListenerList(const TListenerList&) = delete;
  TListenerList& operator=(const TListenerList&) = delete;
  ~TListenerList() {
    for (Item* item = first_; item != nullptr;) {
      Item* following = item->next;
      delete item;
      item = following;
    }
  }

  // The item itself when it is listed, else the first listed item after it;
  // null at the end of the list.
  static Item* Live(Item* item) {
    while (item != nullptr && item->removed) item = item->next;
    return item;
  }

  Item* First() const { return Live(first_); }

  const CLifetime& GetLifetime() const { return lifetime_; }

  void Append(C* command) {
    Item* item = new Item;
    item->command = command;
    item->prev = last_;
    if (last_ != nullptr) {
      last_->next = item;
    } else {
      first_ = item;
    }
    last_ = item;
    ++count_;
    if (index_ != nullptr) {
      Index(item);
    } else if (count_ > kIndexFrom) {
      BuildIndex();
    }
  }

  Item* FindFirst(const C* command) const {
    if (index_ != nullptr) {
      const auto found = index_->find(command);
      return found == index_->end() ? nullptr : found->second.first;
    }
    for (Item* item = First(); item != nullptr; item = Live(item->next)) {
      if (item->command == command) return item;
    }
    return nullptr;
  }

  // Takes a listed item out of the list: freed at once when no pass runs,
  // otherwise marked and freed when the outermost pass ends.
  void Remove(Item* item) {
    --count_;
    if (index_ != nullptr) Unindex(item);
    if (passes_ > 0) {
      item->removed = true;
      item->command = nullptr;
      hasRemoved_ = true;
      return;
    }
    Unlink(item);
  }

  int GetCount() const { return count_; }

  void BeginPass() { ++passes_; }
  void EndPass() {
    if (--passes_ == 0 && hasRemoved_) {
      hasRemoved_ = false;
      for (Item* item = first_; item != nullptr;) {
        Item* following = item->next;
        if (item->removed) Unlink(item);
        item = following;
      }
    }
  }

 private:
  // Lists up to this many items are searched from the front.
  static constexpr int kIndexFrom = 8;

  struct Chain {
    Item* first = nullptr;
    Item* last = nullptr;
  };
  using CIndex = std::unordered_map<const C*, Chain>;

  void BuildIndex() {
    index_ = std::make_unique<CIndex>();
    for (Item* item = First(); item != nullptr; item = Live(item->next)) Index(item);
  }

  // Appends a listed item to its command's chain.
  void Index(Item* item) {
    Chain& chain = (*index_)[item->command];
    item->prevSame = chain.last;
    item->nextSame = nullptr;
    if (chain.last != nullptr) {
      chain.last->nextSame = item;
    } else {
      chain.first = item;
    }
    chain.last = item;
  }

  // Takes a listed item out of its command's chain.
  void Unindex(Item* item) {
    const auto found = index_->find(item->command);
    if (found == index_->end()) return;
    Chain& chain = found->second;
    if (item->prevSame != nullptr) {
      item->prevSame->nextSame = item->nextSame;
    } else {
      chain.first = item->nextSame;
    }
    if (item->nextSame != nullptr) {
      item->nextSame->prevSame = item->prevSame;
    } else {
      chain.last = item->prevSame;
    }
    item->prevSame = item->nextSame = nullptr;
    if (chain.first == nullptr) index_->erase(found);
  }

  void Unlink(Item* item) {
    if (item->prev != nullptr) {
      item->prev->next = item->next;
    } else {
      first_ = item->next;
    }
    if (item->next != nullptr) {
      item->next->prev = item->prev;
    } else {
      last_ = item->prev;
    }
    delete item;
  }

  Item* first_ = nullptr;
  Item* last_ = nullptr;
  int count_ = 0;  // listed items
  int passes_ = 0;
  bool hasRemoved_ = false;
  // From a command to its listed items; built once the list grows past
  // kIndexFrom items (null before).
  std::unique_ptr<CIndex> index_;
  CLifetime lifetime_;
};

// Counts a notification pass for the lifetime of the scope, also when a
// listener throws, and watches the list: a pass asks ListDestroyed after each
// listener and then returns at once.
template <class C>
class TPassScope {
 public:
  explicit TPassScope(TListenerList<C>& list) : list_(list), watch_(list.GetLifetime()) { list_.BeginPass(); }
  ~TPassScope() {
    if (!watch_.Ended()) list_.EndPass();
  }
  TPassScope(const TPassScope&) = delete;
  TPassScope& operator=(const TPassScope&) = delete;

  bool ListDestroyed() const { return watch_.Ended(); }

 private:
  TListenerList<C>& list_;
  CLifetimeWatch watch_;
};

}  // namespace Omber::Core::Detail
