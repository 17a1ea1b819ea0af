#pragma once
// A vector of dirty flags that lists the flags set since a reader last took
// them: setting a clean flag that is not listed yet appends its index, so
// that TakeDirty visits only those, in the order they were first set, and a
// reader's cost follows the number of changes, not the number of flags. A
// flag cleared through UnDirty stays listed (at most once) until the next
// take, which skips it.
//
// Thread safety: one thread at a time (the owner's lock). SetDirty, UnDirty
// and TakeDirty are real-time safe: the list's room, one entry per flag, is
// made by SetCount.

#include <Omber/Containers/Vector.h>
#include <Omber/Core/Dirty.h>

#include <memory>
#include <vector>

namespace Omber::Containers {

class CDirtyFlagList : public IVector<Core::IDirty> {
 public:
  class CFlag : public Core::IDirty {
   public:
    bool IsDirty() const override { return dirty_; }
    void UnDirty() override { dirty_ = false; }
    void SetDirty() override {
      dirty_ = true;
      if (listed_) return;
      listed_ = true;
      owner_->listed_.push_back(index_);
    }

   private:
    friend class CDirtyFlagList;
    CDirtyFlagList* owner_ = nullptr;
    int index_ = 0;
    bool dirty_ = false;
    bool listed_ = false;
  };

  CDirtyFlagList() = default;
  explicit CDirtyFlagList(int count) { SetCount(count); }
  CDirtyFlagList(const CDirtyFlagList&) = delete;
  CDirtyFlagList& operator=(const CDirtyFlagList&) = delete;

  // Allocates: not on the audio thread. The first flags keep their states
  // (and their places in the list); new flags are clean.
  void SetCount(int count) {
    if (count < 0) count = 0;
    std::unique_ptr<CFlag[]> flags(new CFlag[static_cast<size_t>(count)]);
    std::vector<int> listed;
    listed.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      flags[i].owner_ = this;
      flags[i].index_ = i;
    }
    for (int i : listed_) {
      if (i >= count) continue;
      flags[i].listed_ = true;
      listed.push_back(i);
    }
    for (int i = 0; i < count && i < count_; ++i) flags[i].dirty_ = flags_[i].dirty_;
    flags_ = std::move(flags);
    listed_ = std::move(listed);
    count_ = count;
  }
  int GetCount() const override { return count_; }
  const Core::IDirty& Item(int index) const override { return flags_[index]; }
  Core::IDirty& Item(int index) override { return flags_[index]; }
  CFlag& operator[](int index) { return flags_[index]; }
  const CFlag& operator[](int index) const { return flags_[index]; }

  // Calls visit(index) for every listed flag that is still dirty, clearing
  // it first, and empties the list. `visit` sets no flag of this list.
  template <class F>
  void TakeDirty(F&& visit) {
    for (int i : listed_) {
      CFlag& flag = flags_[i];
      flag.listed_ = false;
      if (!flag.dirty_) continue;
      flag.dirty_ = false;
      visit(i);
    }
    listed_.clear();
  }

 private:
  std::unique_ptr<CFlag[]> flags_;
  int count_ = 0;
  std::vector<int> listed_;
};

}  // namespace Omber::Containers
