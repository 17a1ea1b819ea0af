#pragma once

// TVectorMapper<I, V>: a vector whose item i is an item picked from another
// vector. It keeps one entry {source vector, index} per item in a dynamic
// vector whose count and contents its owner sets. The sources are not owned
// and must outlive the mapper.

#include <Omber/Containers/Vector.h>
#include <Omber/Core/DynamicVector.h>

namespace Omber::Containers {

template <class I, class V = IVector<I>>
class TVectorMapper : public IVector<I> {
 public:
  struct CDataMapItem {
    V* source = nullptr;
    int index = 0;
  };
  using Entries = Core::TDynamicVector<CDataMapItem, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  TVectorMapper() = default;
  TVectorMapper(const TVectorMapper&) = default;
  TVectorMapper& operator=(const TVectorMapper&) = default;

  int GetCount() const override { return entries_.GetCount(); }
  // No range check; the entry's source must be set.
  const I& Item(int index) const override {
    const CDataMapItem& entry = entries_[index];
    return static_cast<const V&>(*entry.source).Item(entry.index);
  }
  I& Item(int index) override {
    const CDataMapItem& entry = entries_[index];
    return entry.source->Item(entry.index);
  }

  Entries& GetEntries() { return entries_; }
  const Entries& GetEntries() const { return entries_; }
  // Sets entry `index` (which must be below the count).
  void SetEntry(int index, V& source, int sourceIndex) {
    entries_[index] = CDataMapItem{&source, sourceIndex};
  }

 private:
  Entries entries_;
};

}  // namespace Omber::Containers
