#include <Omber/System/Clipboard.h>

#include <Omber/Core/Lock.h>

#include <cstring>

namespace Omber::System {

namespace {

// Keeps the bytes of an entry alive for as long as the access exists.
class CSharedBytesBuffer : public virtual Core::IConstBuffer {
 public:
  explicit CSharedBytesBuffer(std::shared_ptr<std::vector<unsigned char> const> bytes)
      : bytes_(std::move(bytes)) {}
  void const* GetData() const override { return bytes_->empty() ? nullptr : bytes_->data(); }
  unsigned long GetSize() const override { return bytes_->size(); }

 private:
  std::shared_ptr<std::vector<unsigned char> const> bytes_;
};

// Walks a copy of the type names taken when it was built.
class CTypeNamesIterator : public virtual Containers::IConstValueIterator<char const*> {
 public:
  explicit CTypeNamesIterator(std::vector<std::string> names) : names_(std::move(names)) {}
  bool IsNull() const override { return index_ < 0 || index_ >= static_cast<int>(names_.size()); }
  void Null() override { index_ = -1; }
  void First() override { index_ = 0; }
  void Next() override {
    if (index_ >= 0) ++index_;
  }
  char const* Item() const override { return IsNull() ? "" : names_[index_].c_str(); }

 private:
  std::vector<std::string> names_;
  int index_ = -1;
};

}  // namespace

bool CMemClipboard::Empty() {
  Core::CLockGuard guard(lock_);
  entries_.clear();
  ++sequenceNumber_;
  return true;
}

bool CMemClipboard::SetDataForType(void const* data, int size, char const* type) {
  if (!type || size < 0 || (!data && size > 0)) return false;
  auto const* begin = static_cast<unsigned char const*>(data);
  auto bytes = std::make_shared<std::vector<unsigned char> const>(begin, begin + size);
  Core::CLockGuard guard(lock_);
  ++sequenceNumber_;
  for (auto& entry : entries_) {
    if (entry.first == type) {
      entry.second = std::move(bytes);
      return true;
    }
  }
  entries_.emplace_back(type, std::move(bytes));
  return true;
}

bool CMemClipboard::IsTypeAvailable(char const* type) const {
  if (!type) return false;
  Core::CLockGuard guard(lock_);
  for (auto const& entry : entries_)
    if (entry.first == type) return true;
  return false;
}

int CMemClipboard::GetSequenceNumber() const {
  Core::CLockGuard guard(lock_);
  return sequenceNumber_;
}

Core::IConstBuffer* CMemClipboard::BuildDataAccessForType(char const* type) const {
  if (!type) return nullptr;
  Core::CLockGuard guard(lock_);
  for (auto const& entry : entries_)
    if (entry.first == type) return new CSharedBytesBuffer(entry.second);
  return nullptr;
}

Containers::IConstValueIterator<char const*>* CMemClipboard::BuildTypesIterator() const {
  std::vector<std::string> names;
  {
    Core::CLockGuard guard(lock_);
    names.reserve(entries_.size());
    for (auto const& entry : entries_) names.push_back(entry.first);
  }
  return new CTypeNamesIterator(std::move(names));
}

IClipboard& GetSystemClipboard() {
  static CMemClipboard clipboard;
  return clipboard;
}

}  // namespace Omber::System
