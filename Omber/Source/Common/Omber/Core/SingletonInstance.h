#pragma once
// A handle on one object shared by the whole module (the process, for code
// linked once), per pair (T, Tag). The object is built by the first handle
// that asks for it and deleted when the last handle that asked for it is
// destroyed; the next handle afterwards builds a fresh one.
//
//   class CLoopHandle : public TSingletonInstance<CMessageLoopThread, CMyTag, CCriticalSection> {
//     CMessageLoopThread* BuildObject() override { ... }
//   };
//
// L is the lock type (Lock() and UnLock(); the framework uses
// Omber::System::CCriticalSection).
//
// Thread safety: GetObject and handle destruction may run on any thread; they
// are serialised on the per-(T, Tag) lock, and BuildObject and the deletion of
// the shared object run under it. One handle is used by one thread at a time.
// Real-time safety: GetObject on a handle that already has the object only
// reads a field; the first call locks and may build the object.
// Life cycle: the shared record is created by the first handle constructed
// and destroyed when the module unloads, after every handle with static
// storage that was built before it.

#include <cstdint>

namespace Omber::Core {

template <class T, class Tag, class L>
class TSingletonInstance {
 public:
  TSingletonInstance() {
    // Creating the record here orders its destruction after that of any
    // handle with static storage duration.
    GetShared();
  }
  TSingletonInstance(const TSingletonInstance&) = delete;
  TSingletonInstance& operator=(const TSingletonInstance&) = delete;

  // Gives the handle's reference back; the last one deletes the object.
  virtual ~TSingletonInstance() {
    if (object_ == nullptr) return;
    Shared& shared = GetShared();
    Guard guard(shared.lock);
    if (--shared.count == 0) {
      delete shared.object;
      shared.object = nullptr;
    }
    object_ = nullptr;
  }

  // The shared object; the first call on this handle takes a reference on it
  // (building it when no other handle holds one). Later calls return it at
  // once. Returns null only when BuildObject returned null; such a handle
  // holds no reference and asks again on its next call.
  T* GetObject() {
    if (object_ != nullptr) return object_;
    Shared& shared = GetShared();
    Guard guard(shared.lock);
    if (shared.count == 0) {
      T* built = BuildObject();
      if (built == nullptr) return nullptr;
      shared.object = built;
    }
    ++shared.count;
    object_ = shared.object;
    return object_;
  }

 protected:
  // Makes the shared object; called under the shared lock.
  virtual T* BuildObject() = 0;

 private:
  struct Shared {
    T* object = nullptr;
    std::int32_t count = 0;  // handles that hold the object
    L lock;
  };

  class Guard {
   public:
    explicit Guard(L& lock) : lock_(lock) { lock_.Lock(); }
    ~Guard() { lock_.UnLock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    L& lock_;
  };

  // Thread-safe creation on first use; one record per (T, Tag, L).
  static Shared& GetShared() {
    static Shared shared;
    return shared;
  }

  T* object_ = nullptr;
};

}  // namespace Omber::Core
