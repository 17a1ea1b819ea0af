#pragma once
// Inside pfsystem only: the C++ base of every CF object.

#include <Platform/CoreFoundation/CFBase.h>

#include <atomic>
#include <string>

typedef const struct __CFData* CFDataRef;

namespace pf::cf {

enum : CFTypeID {
  kBooleanTypeID = 21,
  kStringTypeID = 7,
  kArrayTypeID = 19,
  kNumberTypeID = 22,
  kDictionaryTypeID = 18,
  kURLTypeID = 29,
  kBundleTypeID = 31,
  kRunLoopTypeID = 43,
  kRunLoopTimerTypeID = 46,
  kRunLoopSourceTypeID = 44,
  kFileDescriptorTypeID = 50,
};

class Object {
 public:
  explicit Object(CFTypeID type, bool immortal = false) : type_(type), immortal_(immortal) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  CFTypeID GetTypeID() const { return type_; }
  void Retain() {
    if (!immortal_) count_.fetch_add(1, std::memory_order_relaxed);
  }
  // True when this was the last reference and the object must be destroyed.
  virtual bool Release() { return !immortal_ && count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  CFIndex GetRetainCount() const { return count_.load(std::memory_order_relaxed); }
  virtual bool Equals(const Object& other) const { return this == &other; }
  virtual CFHashCode Hash() const { return reinterpret_cast<CFHashCode>(this); }

 protected:
  std::atomic<CFIndex> count_{1};

 private:
  const CFTypeID type_;
  const bool immortal_;
};

inline const Object* AsObject(CFTypeRef cf) {
  return static_cast<const Object*>(cf);
}
inline Object* AsMutableObject(CFTypeRef cf) {
  return const_cast<Object*>(AsObject(cf));
}

// A data object that takes the string's bytes over without copying them.
CFDataRef CreateDataAdopting(std::string&& bytes);

}  // namespace pf::cf
