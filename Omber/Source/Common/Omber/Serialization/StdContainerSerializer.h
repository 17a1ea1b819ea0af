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
      : m_container(container), m_itemName(itemName) {}

  // Writes the count, then every element in container order; the AND of all
  // writes.
  bool SerializeTo(IWriteDataStream& stream) const override {
    if (!m_container) return false;
    bool result =
        stream.WriteAttribute(Detail::CountKey(m_itemName).c_str(), static_cast<int>(m_container->size()));
    int index = 0;
    for (auto const& item : *m_container) {
      result = Detail::WriteItem(stream, Detail::ItemKey(m_itemName, index).c_str(), item) && result;
      ++index;
    }
    return result;
  }

 private:
  TContainer const* m_container;
  Core::CCharString m_itemName;
};

template <class TItem, class TContainer>
class TStdContainerDeSerializer : public virtual IDeSerialize {
 public:
  // The command, when given, runs on each new element before it is read; it
  // is not owned.
  TStdContainerDeSerializer(TContainer& container, char const* itemName,
                            Core::TIArgCommand<TItem&>* newItemCommand = nullptr)
      : m_container(container), m_itemName(itemName), m_newItemCommand(newItemCommand) {}

  // Reads the count (an incremental stream without it keeps the current
  // size), reads the existing elements in place, erases the elements beyond
  // the count and appends new ones. A new element must be in the stream, in
  // an incremental one too (a difference always holds what is new):
  // appending stops at the first one missing, so a damaged count never makes
  // it append for a huge range of keys. True when everything was read, else
  // the stream's IsIncremental.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    m_ran = true;
    bool const incremental = stream.IsIncremental();
    int count = 0;
    bool result = stream.ReadAttribute(Detail::CountKey(m_itemName).c_str(), count);
    if (!result) {
      if (!incremental) return false;
      count = static_cast<int>(m_container.size());
    } else if (count < 0) {
      return false;
    }

    int index = 0;
    auto it = m_container.begin();
    for (; it != m_container.end() && index < count; ++it, ++index)
      result = Detail::ReadItem(stream, Detail::ItemKey(m_itemName, index).c_str(), *it) && result;
    if (it != m_container.end()) {
      for (auto extra = it; extra != m_container.end(); ++extra) Detail::ReleaseItem(*extra);
      m_container.erase(it, m_container.end());
    }

    for (index = static_cast<int>(m_container.size()); index < count; ++index) {
      TItem item{};
      if (m_newItemCommand) m_newItemCommand->Execute(item);
      bool held = false;
      result = Detail::ReadNewItem(stream, Detail::ItemKey(m_itemName, index).c_str(), item, held) && result;
      if (!held) {
        Detail::ReleaseItem(item);
        result = false;
        break;
      }
      if (result || incremental) {
        m_container.push_back(std::move(item));
      } else {
        Detail::ReleaseItem(item);
        // Nothing more can be appended on a full stream once a read failed.
        break;
      }
    }
    return result || incremental;
  }

  bool HasRun() const { return m_ran; }

 private:
  bool m_ran = false;
  TContainer& m_container;
  Core::CCharString m_itemName;
  Core::TIArgCommand<TItem&>* m_newItemCommand;
};

}  // namespace Omber::Serialization
