#pragma once
// Script proxies of model objects: the small framework objects that skin scripts see as objects of
// the classes of the namespace "Om" (Om::Param, Om::String, Om::Group, ...). A proxy holds pointers
// to one model object and forwards the methods of its script class to it.
//
// Proxies live in blocks of memory that a CASObjectsBuffer owns: one block per object of the
// model tree, the proxy at its start, the handles of the object's members after it. Every script
// handle to any proxy of a buffer holds one reference to the buffer; the buffer and all its
// proxies go when their creator and every handle have released them.
//
// Dead objects: Disconnect (of a proxy or of its buffer) drops the model pointers for good. Every
// operation on a dead proxy sets the script exception "Dead object access" on the context running
// on the calling thread (when there is one), leaves the model alone and goes on with neutral
// values (0.0, "", false, a null handle, or the proxy itself).
//
// Calling forms: every class registers its methods natively, or through the generic-call wrappers
// when the script library was built with AS_MAX_PORTABILITY or when SetGenericCallsForced(true)
// asked for them (the tests run both forms).
//
// Thread safety: none. Proxies and buffers belong to the thread that runs the skin's scripts; the
// reference count is not atomic.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <cstddef>
#include <list>
#include <vector>

namespace AngelScript {
class asITypeInfo;
class CScriptArray;
class CScriptHandle;
}  // namespace AngelScript

namespace Omber::Runtime {
class IDynamicObject;
}

namespace Omber::AppEngineAngelScript {

// The kinds of proxies; a 32-bit value each.
enum EBaseClassType : int {
  kObjectClass = 0,
  kParamClass = 1,
  kConstParamClass = 2,
  kStringClass = 3,
  kConstStringClass = 4,
  kCurveClass = 5,
  kConstCurveClass = 6,
  kSurfaceClass = 7,
  kConstSurfaceClass = 8,
  kPropertyClass = 9,
  kConstPropertyClass = 10,
  kGroupClass = 11,
  kConstGroupClass = 12,
  kActionClass = 13,
  kCollectionClass = 14,
  kEventClass = 15,
};

// The message of every operation on a proxy whose model object is gone.
inline constexpr char const* kDeadObjectAccess = "Dead object access";

// Whether registrations use the generic calling convention: true when the script library's options
// contain "AS_MAX_PORTABILITY" or when forced. Forcing is process-wide and takes effect at the next
// registration (an engine initialised before keeps its form). Any thread, before engines are built.
bool UseGenericCalls();
void SetGenericCallsForced(bool forced);

// Sets `message` as the exception of the script context active on the calling thread, if any.
void SetScriptException(char const* message);

class CASObjectsBuffer;

class CASProxyBase {
 public:
  // Appends itself to the buffer's proxies.
  explicit CASProxyBase(CASObjectsBuffer& buffer);
  CASProxyBase(CASProxyBase const&) = delete;
  CASProxyBase& operator=(CASProxyBase const&) = delete;

  // Drops the model pointers; nothing here.
  virtual void Disconnect() {}
  // Runs the destructor of classes that have one to run (collections, events); nothing here.
  virtual void Destroy() {}

  // The buffer's count (shared by every proxy of the buffer).
  void AddRef();
  void Release();

  // True when `pointer` is null, after setting "Dead object access" on the active context.
  bool ASThrowIfNull(void const* pointer) const;

  EBaseClassType GetKind() const { return kind_; }
  CASObjectsBuffer& GetBuffer() const { return buffer_; }

  static char const* GetASClassName() { return "Object"; }
  // Registers "Object" (null name: behaviours only) or the given class with the Object part and
  // the cast to Om::Object@, in `nameSpace`. False only for a null engine.
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

  // Adds one reference to the proxy's buffer and returns the proxy: every implicit handle cast.
  template <class T>
  static T* RefCast(T* proxy) {
    if (proxy != nullptr) proxy->AddRef();
    return proxy;
  }

 protected:
  // Proxies are never deleted one by one: their buffer owns their memory.
  ~CASProxyBase() = default;

  EBaseClassType kind_ = kObjectClass;
  CASObjectsBuffer& buffer_;
};

// The memory of one tree of proxies with its one reference count.
class CASObjectsBuffer {
 public:
  // Count 1, no root, not initialized, room for `blockSlots` blocks.
  explicit CASObjectsBuffer(unsigned long blockSlots);
  CASObjectsBuffer(CASObjectsBuffer const&) = delete;
  CASObjectsBuffer& operator=(CASObjectsBuffer const&) = delete;
  // Disconnects every proxy, then destroys every proxy, then frees the blocks.
  ~CASObjectsBuffer();

  // Frees every block owned, then reserves room for `n` blocks.
  void Allocate(unsigned long n);
  // The buffer owns the block (allocated with new[]) from now on.
  void AddBuffer(unsigned char* block);
  // Only proxy constructors call it.
  void AddProxy(CASProxyBase& proxy) { proxies_.push_back(&proxy); }

  void AddRef() { ++count_; }
  // The last release deletes the buffer.
  void Release();
  int GetCount() const { return count_; }

  void Initialize() { initialized_ = true; }
  bool IsInitialized() const { return initialized_; }
  void SetRootObject(unsigned char* root) { root_ = root; }
  unsigned char* GetRootObject() { return root_; }
  unsigned char const* GetRootObject() const { return root_; }

  // Disconnects every proxy, in construction order; they stay in the buffer.
  void Disconnect();

  std::size_t GetProxyCount() const { return proxies_.size(); }
  std::size_t GetBlockCount() const { return blocks_.size(); }

 private:
  void FreeBlocks();

  std::list<CASProxyBase*> proxies_;
  int count_ = 1;
  std::vector<unsigned char*> blocks_;
  unsigned char* root_ = nullptr;
  bool initialized_ = false;
};

// The kind of a model object: the first of the proxy interfaces it answers, in the order of the
// kinds 1 to 15; 0 for null or none.
EBaseClassType GetBaseClassType(Runtime::IDynamicObject* object);
// The size of the proxy class of a kind (of CASProxyBase outside 1 to 15).
std::size_t GetASProxyObjectSizeForType(int kind);
// The script class name of a kind ("Object" outside 1 to 15).
char const* GetASClassNameForType(int kind);

}  // namespace Omber::AppEngineAngelScript
