#include <Platform/CoreFoundation/CFData.h>
#include <Platform/CoreFoundation/CFObject.h>

#include <functional>
#include <string_view>
#include <vector>

namespace {
constexpr CFTypeID kDataTypeID = 20;
}

struct __CFData : pf::cf::Object {
  __CFData() : Object(kDataTypeID) {}
  bool Equals(const Object& other) const override {
    return other.GetTypeID() == kDataTypeID && static_cast<const __CFData&>(other).bytes == bytes;
  }
  // Equal bytes, equal hashes: a dictionary finds a data key by its hash.
  CFHashCode Hash() const override {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  std::vector<UInt8> bytes;
};

extern "C" {

CFTypeID CFDataGetTypeID(void) {
  return kDataTypeID;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  if (length < 0 || (length > 0 && !bytes)) return nullptr;
  auto* data = new __CFData;
  data->bytes.assign(bytes, bytes + length);
  return data;
}

CFIndex CFDataGetLength(CFDataRef data) {
  return data && data->GetTypeID() == kDataTypeID ? static_cast<CFIndex>(data->bytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef data) {
  if (!data || data->GetTypeID() != kDataTypeID || data->bytes.empty()) return nullptr;
  return data->bytes.data();
}
}
