// The system clipboard as the framework sees it: named entries of bytes, each
// under a free-form type name (UTF-8 text). The object clipboard stores
// framework objects through it; copy, paste and drag-and-drop code use it
// directly.
//
// For now the process-wide clipboard is an in-process one (CMemClipboard): it
// keeps its entries in memory and is shared by everything in the process that
// reaches it through GetSystemClipboard. The GUI layer binds the interface to
// the desktop's clipboard.
#pragma once

#include <Omber/Containers/Iterator.h>
#include <Omber/Core/ConstBuffer.h>
#include <Omber/System/CriticalSection.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omber::System {

class IClipboard {
 public:
  // Removes every entry.
  virtual bool Empty() = 0;
  // Stores `size` bytes under the type name, replacing an entry of that name
  // and leaving the other entries alone.
  virtual bool SetDataForType(void const* data, int size, char const* type) = 0;
  // False for a null name.
  virtual bool IsTypeAvailable(char const* type) const = 0;
  // Changes whenever the contents change.
  virtual int GetSequenceNumber() const = 0;
  // A new access to the entry's bytes, owned by the caller, or null.
  virtual Core::IConstBuffer* BuildDataAccessForType(char const* type) const = 0;
  // A new iterator over the entries' type names, owned by the caller, or null.
  // It shows the names as they were when it was built.
  virtual Containers::IConstValueIterator<char const*>* BuildTypesIterator() const = 0;
  virtual ~IClipboard() = default;
};

// A clipboard kept in memory: entries in the order in which their names were
// first stored. Any thread (every operation is locked); not real-time safe.
class CMemClipboard : public virtual IClipboard {
 public:
  CMemClipboard() = default;
  CMemClipboard(CMemClipboard const&) = delete;
  CMemClipboard& operator=(CMemClipboard const&) = delete;

  bool Empty() override;
  // False for a null name, a negative size, or null data with a positive size.
  bool SetDataForType(void const* data, int size, char const* type) override;
  bool IsTypeAvailable(char const* type) const override;
  int GetSequenceNumber() const override;
  Core::IConstBuffer* BuildDataAccessForType(char const* type) const override;
  Containers::IConstValueIterator<char const*>* BuildTypesIterator() const override;

 private:
  using Bytes = std::shared_ptr<std::vector<unsigned char> const>;

  mutable CCriticalSection lock_;
  std::vector<std::pair<std::string, Bytes>> entries_;
  int sequenceNumber_ = 0;
};

// The process-wide clipboard, created on first use (thread-safe) and destroyed
// at process exit.
IClipboard& GetSystemClipboard();

}  // namespace Omber::System
