// Stores standard containers (std::vector, std::list, ...) as lists: an int
// attribute item name + "Count", then one attribute per element named by the
// item name followed by the element's index (item0, item1, ... item10).
//
// Elements are bools, numbers, C strings (new[] texts owned by the container)
// or serialisable objects. The adapters refer to their container without
// owning it. One thread at a time; not real-time safe.
#pragma once

#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Serialization/SerializerItems.h>

#include <iterator>
#include <utility>

namespace Omber::Serialization {

template <class TContainer>
class TStdContainerSerializer : public virtual ISerialize {
 public:
  TStdContainerSerializer(TContainer const* container, char const* itemName)
      : container_(container), itemName_(itemName) {}

  // Writes the count, then every element in container order; the AND of all
  // writes.
  bool SerializeTo(IWriteDataStream& stream) const override {
    if (!container_) return false;
    bool result =
        stream.WriteAttribute(Detail::CountKey(itemName_).c_str(), static_cast<int>(container_->size()));
    int index = 0;
    for (auto const& item : *container_) {
      result = Detail::WriteItem(stream, Detail::ItemKey(itemName_, index).c_str(), item) && result;
      ++index;
    }
    return result;
  }

 private:
  TContainer const* container_;
  Core::CCharString itemName_;
};

template <class TItem, class TContainer>
class TStdContainerDeSerializer : public virtual IDeSerialize {
 public:
  // The command, when given, runs on each new element before it is read; it
  // is not owned.
  TStdContainerDeSerializer(TContainer& container, char const* itemName,
                            Core::TIArgCommand<TItem&>* newItemCommand = nullptr)
      : container_(container), itemName_(itemName), newItemCommand_(newItemCommand) {}

  // Reads the count (an incremental stream without it keeps the current
  // size), reads the existing elements in place, erases the elements beyond
  // the count and appends new ones. A new element must be in the stream, in
  // an incremental one too (a difference always holds what is new):
  // appending stops at the first one missing, so a damaged count never makes
  // it append for a huge range of keys. True when everything was read, else
  // the stream's IsIncremental.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    ran_ = true;
    bool const incremental = stream.IsIncremental();
    int count = 0;
    bool result = stream.ReadAttribute(Detail::CountKey(itemName_).c_str(), count);
    if (!result) {
      if (!incremental) return false;
      count = static_cast<int>(container_.size());
    } else if (count < 0) {
      return false;
    }

    int index = 0;
    auto it = container_.begin();
    for (; it != container_.end() && index < count; ++it, ++index)
      result = Detail::ReadItem(stream, Detail::ItemKey(itemName_, index).c_str(), *it) && result;
    if (it != container_.end()) {
      for (auto extra = it; extra != container_.end(); ++extra) Detail::ReleaseItem(*extra);
      container_.erase(it, container_.end());
    }

    for (index = static_cast<int>(container_.size()); index < count; ++index) {
      TItem item{};
      if (newItemCommand_) newItemCommand_->Execute(item);
      bool held = false;
      result = Detail::ReadNewItem(stream, Detail::ItemKey(itemName_, index).c_str(), item, held) && result;
      if (!held) {
        Detail::ReleaseItem(item);
        result = false;
        break;
      }
      if (result || incremental) {
        container_.push_back(std::move(item));
      } else {
        Detail::ReleaseItem(item);
        // Nothing more can be appended on a full stream once a read failed.
        break;
      }
    }
    return result || incremental;
  }

  bool HasRun() const { return ran_; }

 private:
  bool ran_ = false;
  TContainer& container_;
  Core::CCharString itemName_;
  Core::TIArgCommand<TItem&>* newItemCommand_;
};

}  // namespace Omber::Serialization
