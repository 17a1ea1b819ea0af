#include <Omber/System/Clipboard.h>

#include <Omber/Core/Lock.h>

#include <cstring>

namespace Omber::System {

namespace {

// Keeps the bytes of an entry alive for as long as the access exists.
class CSharedBytesBuffer : public virtual Core::IConstBuffer {
 public:
  explicit CSharedBytesBuffer(std::shared_ptr<std::vector<unsigned char> const> bytes)
      : m_bytes(std::move(bytes)) {}
  void const* GetData() const override { return m_bytes->empty() ? nullptr : m_bytes->data(); }
  unsigned long GetSize() const override { return m_bytes->size(); }

 private:
  std::shared_ptr<std::vector<unsigned char> const> m_bytes;
};

// Walks a copy of the type names taken when it was built.
class CTypeNamesIterator : public virtual Containers::IConstValueIterator<char const*> {
 public:
  explicit CTypeNamesIterator(std::vector<std::string> names) : m_names(std::move(names)) {}
  bool IsNull() const override { return m_index < 0 || m_index >= static_cast<int>(m_names.size()); }
  void Null() override { m_index = -1; }
  void First() override { m_index = 0; }
  void Next() override {
    if (m_index >= 0) ++m_index;
  }
  char const* Item() const override { return IsNull() ? "" : m_names[m_index].c_str(); }

 private:
  std::vector<std::string> m_names;
  int m_index = -1;
};

}  // namespace

bool CMemClipboard::Empty() {
  Core::CLockGuard guard(m_lock);
  m_entries.clear();
  ++m_sequenceNumber;
  return true;
}

bool CMemClipboard::SetDataForType(void const* data, int size, char const* type) {
  if (!type || size < 0 || (!data && size > 0)) return false;
  auto const* begin = static_cast<unsigned char const*>(data);
  auto bytes = std::make_shared<std::vector<unsigned char> const>(begin, begin + size);
  Core::CLockGuard guard(m_lock);
  ++m_sequenceNumber;
  for (auto& entry : m_entries) {
    if (entry.first == type) {
      entry.second = std::move(bytes);
      return true;
    }
  }
  m_entries.emplace_back(type, std::move(bytes));
  return true;
}

bool CMemClipboard::IsTypeAvailable(char const* type) const {
  if (!type) return false;
  Core::CLockGuard guard(m_lock);
  for (auto const& entry : m_entries)
    if (entry.first == type) return true;
  return false;
}

int CMemClipboard::GetSequenceNumber() const {
  Core::CLockGuard guard(m_lock);
  return m_sequenceNumber;
}

Core::IConstBuffer* CMemClipboard::BuildDataAccessForType(char const* type) const {
  if (!type) return nullptr;
  Core::CLockGuard guard(m_lock);
  for (auto const& entry : m_entries)
    if (entry.first == type) return new CSharedBytesBuffer(entry.second);
  return nullptr;
}

Containers::IConstValueIterator<char const*>* CMemClipboard::BuildTypesIterator() const {
  std::vector<std::string> names;
  {
    Core::CLockGuard guard(m_lock);
    names.reserve(m_entries.size());
    for (auto const& entry : m_entries) names.push_back(entry.first);
  }
  return new CTypeNamesIterator(std::move(names));
}

IClipboard& GetSystemClipboard() {
  static CMemClipboard clipboard;
  return clipboard;
}

}  // namespace Omber::System
