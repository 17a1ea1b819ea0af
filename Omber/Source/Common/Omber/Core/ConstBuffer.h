// Read-only access to a block of bytes handed out by a provider (a clipboard
// entry, a pasteboard's data). The access keeps its bytes alive until it is
// destroyed, whatever happens to the provider meanwhile.
#pragma once

namespace Omber::Core {

class IConstBuffer {
 public:
  // The bytes (null when there are none) and their count.
  virtual void const* GetData() const = 0;
  virtual unsigned long GetSize() const = 0;
  virtual ~IConstBuffer() = default;
};

}  // namespace Omber::Core
