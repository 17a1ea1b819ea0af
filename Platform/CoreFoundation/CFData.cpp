/*
 * Holds immutable byte buffers behind the C data calls. Each create call builds one __CFData,
 * which either owns its bytes or points at the caller's block; Bytes and Size hide that difference
 * from the getters, comparison and hashing. The getters check the type ID before they read, so
 * null or an object of another type gives zero or null.
 */
#include <Platform/CoreFoundation/CFData.h>
#include <Platform/CoreFoundation/CFObject.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace {
constexpr CFTypeID kDataTypeID = 20;
}

// The bytes are either the object's own vector or, for a data object made
// without a copy, the caller's block (freed with free() unless its
// deallocator is kCFAllocatorNull).
struct __CFData : pf::cf::Object {
  __CFData() : Object(kDataTypeID) {}
  ~__CFData() override {
    if (borrowed && freeBorrowed) std::free(const_cast<UInt8*>(borrowed));
  }
  const UInt8* Bytes() const { return borrowed ? borrowed : reinterpret_cast<const UInt8*>(owned.data()); }
  size_t Size() const { return borrowed ? borrowedSize : owned.size(); }
  std::string_view View() const { return {reinterpret_cast<const char*>(Bytes()), Size()}; }
  bool Equals(const Object& other) const override {
    return other.GetTypeID() == kDataTypeID && static_cast<const __CFData&>(other).View() == View();
  }
  // Equal bytes, equal hashes: a dictionary finds a data key by its hash.
  CFHashCode Hash() const override { return std::hash<std::string_view>()(View()); }
  std::string owned;
  // Null means the bytes are in owned. A zero-length block is never stored here, so an empty
  // object reads as an empty owned string.
  const UInt8* borrowed = nullptr;
  size_t borrowedSize = 0;
  bool freeBorrowed = false;
};

namespace pf::cf {

CFDataRef CreateDataAdopting(std::string&& bytes) {
  auto* data = new __CFData;
  data->owned = std::move(bytes);
  return data;
}

}  // namespace pf::cf

extern "C" {

CFTypeID CFDataGetTypeID(void) {
  return kDataTypeID;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  if (length < 0 || (length > 0 && !bytes)) return nullptr;
  auto* data = new __CFData;
  data->owned.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  return data;
}

CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator) {
  // A refused call leaves the block with the caller, whatever deallocator was given.
  if (length < 0 || (length > 0 && !bytes)) return nullptr;
  auto* data = new __CFData;
  if (length > 0) {
    data->borrowed = bytes;
    data->borrowedSize = static_cast<size_t>(length);
    data->freeBorrowed = bytesDeallocator != kCFAllocatorNull;
  } else if (bytes && bytesDeallocator != kCFAllocatorNull) {
    // Nothing is kept for a zero length, so the destructor would have no pointer to free; the
    // block handed over is freed now.
    std::free(const_cast<UInt8*>(bytes));
  }
  return data;
}

CFIndex CFDataGetLength(CFDataRef data) {
  return data && data->GetTypeID() == kDataTypeID ? static_cast<CFIndex>(data->Size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef data) {
  // An empty std::string still has a non-null data pointer, so the size has to be tested here.
  if (!data || data->GetTypeID() != kDataTypeID || data->Size() == 0) return nullptr;
  return data->Bytes();
}
}
