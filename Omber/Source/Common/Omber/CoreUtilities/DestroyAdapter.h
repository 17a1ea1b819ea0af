#pragma once

// TDestroyAdapter<T>: lets an owner that deletes IDestroy objects own an
// object of any class. Deleting the adapter deletes the held object (through
// its virtual destructor, when it has one); a null pointer is allowed.

#include <Omber/Core/Ownership.h>

namespace Omber::CoreUtilities {

template <class T>
class TDestroyAdapter : public virtual Core::IDestroy {
 public:
  explicit TDestroyAdapter(T* object) : object_(object) {}
  ~TDestroyAdapter() override { delete object_; }
  TDestroyAdapter(const TDestroyAdapter&) = delete;
  TDestroyAdapter& operator=(const TDestroyAdapter&) = delete;

  T* GetObject() const { return object_; }

 private:
  T* object_;
};

}  // namespace Omber::CoreUtilities
