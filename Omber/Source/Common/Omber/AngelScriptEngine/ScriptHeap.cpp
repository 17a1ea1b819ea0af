#include <Omber/AngelScriptEngine/ScriptHeap.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace Omber::AngelScriptEngine {
namespace {

// In front of every block: the charge it was taken from (null: uncharged)
// and the bytes taken, header included. Its size keeps the block aligned as
// malloc's own blocks are.
using SCharge = CScriptHeap::SCharge;

struct alignas(alignof(std::max_align_t)) SHeader {
  SCharge* charge;
  // The bytes taken, header included, and what the block counts against its
  // charge's caps (nothing when uncharged): `count` live objects, or, with
  // `handles` set, `count` handles and `object` live objects (a script
  // object and its handle members). Only the process heap's copy reads
  // headers.
  std::uint64_t taken : 42;
  std::uint64_t object : 1;
  std::uint64_t handles : 1;
  std::uint64_t count : 20;
};

// Past this a block is refused whatever its charge says (a header counts up
// to it).
constexpr std::size_t kLargestBlock = (std::size_t{1} << 42) - 1;

// What a block counts against its charge's caps: live objects, handles, or
// one object with its handles.
struct SCount {
  long long objects = 0;
  long long handles = 0;
};

// The amount that takes or gives a count through a charge's functions. A
// count past any cap is taken as that much (the charge refuses it).
long long CountAmount(SCount count) {
  constexpr long long kCeiling = 1LL << 30;
  return -(std::clamp(count.objects, 0LL, kCeiling) + (std::clamp(count.handles, 0LL, kCeiling) << 32));
}

// The process heap's functions, the same for every copy of this library
// (the first copy's): append only, so that a later copy can use an earlier
// one's.
struct SProcessHeap {
  std::size_t size;
  void* (*allocate)(std::size_t size);
  void* (*allocateArray)(std::size_t size);
  void (*free)(void* block);
  SCharge* (*getCurrent)();
  void (*setCurrent)(SCharge* charge);
  void (*translateException)(AngelScript::asIScriptContext* context);
  void (*forgetArrayInProgress)();
  long long (*servedPastCeiling)();
  void* (*allocateObject)(std::size_t size);
};

// The current charge of the thread, in the process heap's copy only.
thread_local SCharge* t_current = nullptr;

// The bytes served uncharged after their charge refused them, ever.
std::atomic<long long> g_servedPastCeiling{0};

// Takes `size` bytes with a header, counted as `count`; null when the
// charge refuses them (and `refusable`) or the system has no memory.
// `refused` tells which.
void* Take(std::size_t size, bool refusable, bool& refused, SCount count = {}) {
  refused = false;
  if (size > kLargestBlock - sizeof(SHeader)) {
    refused = true;
    return nullptr;
  }
  const std::size_t taken = size + sizeof(SHeader);
  const long long objects = CountAmount(count);
  SCharge* charge = t_current;
  if (charge != nullptr) {
    bool taking = objects == 0 || charge->functions->take(charge, objects);
    if (taking && !charge->functions->take(charge, static_cast<long long>(taken))) {
      if (objects != 0) charge->functions->give(charge, objects);
      taking = false;
    }
    if (taking) {
      charge->functions->retain(charge);
    } else {
      refused = true;
      if (refusable) return nullptr;
      charge = nullptr;
      g_servedPastCeiling.fetch_add(static_cast<long long>(taken), std::memory_order_relaxed);
    }
  }
  void* block = std::malloc(taken);
  if (block == nullptr) {
    if (charge != nullptr) {
      charge->functions->give(charge, static_cast<long long>(taken));
      if (objects != 0) charge->functions->give(charge, objects);
      charge->functions->release(charge);
    }
    return nullptr;
  }
  auto* header = static_cast<SHeader*>(block);
  header->charge = charge;
  header->taken = taken;
  const bool counted = charge != nullptr && objects != 0;
  const bool handles = counted && count.handles != 0;
  header->object = handles && count.objects != 0 ? 1 : 0;
  header->handles = handles ? 1 : 0;
  header->count = counted ? static_cast<std::uint64_t>(handles ? count.handles : count.objects) : 0;
  return header + 1;
}

// Marks the charge refused and makes the active context stop: an exception
// when a native function is being called (SetException accepts it only
// then), else an abort at its next suspension point.
void StopScript() {
  AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext();
  if (context == nullptr || context->GetState() != AngelScript::asEXECUTION_ACTIVE) return;
  if (context->SetException("Out of memory") < 0) context->Abort();
}

void* OwnAllocate(std::size_t size);
void* OwnAllocateArray(std::size_t size);
void* OwnAllocateObject(std::size_t size);
void OwnFree(void* block);
void OwnTranslateException(AngelScript::asIScriptContext* context);
void OwnForgetArrayInProgress();

const SProcessHeap kOwnHeap = {
    sizeof(SProcessHeap),
    &OwnAllocate,
    &OwnAllocateArray,
    &OwnFree,
    [] { return t_current; },
    [](SCharge* charge) { t_current = charge; },
    &OwnTranslateException,
    &OwnForgetArrayInProgress,
    [] { return g_servedPastCeiling.load(std::memory_order_relaxed); },
    &OwnAllocateObject,
};

// The script library and the blocks keep pointers into this copy's code for
// the life of the process, so the module that holds it is marked never to
// be unloaded.
void KeepModuleLoaded() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&kOwnHeap), &info) == 0 || info.dli_fname == nullptr) return;
  // Only marks the module that is already loaded; the handle's reference
  // is kept on purpose.
  dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// The heap of this copy's script library: each program and module links a
// copy of the script library of its own, kept local to it, so each copy of
// this library installs its own functions there.
const SProcessHeap* FindProcessHeap() {
  KeepModuleLoaded();
  AngelScript::asSetGlobalMemoryFunctions(kOwnHeap.allocate, kOwnHeap.free);
  AngelScript::CScriptArray::SetMemoryFunctions(kOwnHeap.allocateArray, kOwnHeap.free);
  return &kOwnHeap;
}

const SProcessHeap& ProcessHeap() {
  static const SProcessHeap* const heap = FindProcessHeap();
  return *heap;
}

// Found when the module is loaded, before any engine of it exists.
[[maybe_unused]] const bool g_installedAtLoad = (CScriptHeap::Install(), true);

}  // namespace

void CScriptHeap::Install() {
  ProcessHeap();
}

bool CScriptHeap::IsProcessHeap() {
  return &ProcessHeap() == &kOwnHeap;
}

// Charges -------------------------------------------------------------------

// A positive amount is bytes; a negative one counts live objects (its low
// 32 bits) and handles (the bits above).
namespace {
bool TakeCounted(std::atomic<long>& live, long count, long limit) {
  if (live.fetch_add(count, std::memory_order_relaxed) + count <= limit) return true;
  live.fetch_sub(count, std::memory_order_relaxed);
  return false;
}
}  // namespace

const CScriptHeap::SChargeFunctions CScriptHeap::CCharge::kFunctions = {
    [](SCharge* base, long long bytes) {
      auto* charge = static_cast<CCharge*>(base);
      if (bytes >= 0) {
        if (charge->account_->Take(bytes)) return true;
        charge->countRefused_.store(false, std::memory_order_release);
        return false;
      }
      const auto objects = static_cast<long>(-bytes & 0xFFFFFFFFLL);
      const auto handles = static_cast<long>(-bytes >> 32);
      if (!TakeCounted(charge->objects_, objects, kLiveObjectLimit)) {
        charge->countRefused_.store(true, std::memory_order_release);
        return false;
      }
      if (!TakeCounted(charge->handles_, handles, kHandleLimit)) {
        charge->objects_.fetch_sub(objects, std::memory_order_relaxed);
        charge->countRefused_.store(true, std::memory_order_release);
        return false;
      }
      return true;
    },
    [](SCharge* base, long long bytes) {
      auto* charge = static_cast<CCharge*>(base);
      if (bytes >= 0) {
        charge->account_->Give(bytes);
        return;
      }
      charge->objects_.fetch_sub(static_cast<long>(-bytes & 0xFFFFFFFFLL), std::memory_order_relaxed);
      charge->handles_.fetch_sub(static_cast<long>(-bytes >> 32), std::memory_order_relaxed);
    },
    [](SCharge* charge) { static_cast<CCharge*>(charge)->Retain(); },
    [](SCharge* charge) { static_cast<CCharge*>(charge)->Release(); },
    [](SCharge* charge) { static_cast<CCharge*>(charge)->refused_.store(true, std::memory_order_release); },
};

CScriptHeap::CCharge::CCharge(std::shared_ptr<Core::CMemoryAccount> account)
    : SCharge{&kFunctions}, account_(std::move(account)) {}

void CScriptHeap::CCharge::SetObjectHandles(std::shared_ptr<const TObjectHandles> table) {
  // Earlier tables stay until the charge goes: an allocation on another
  // thread may be reading one.
  objectHandles_.store(table.get(), std::memory_order_release);
  tables_.push_back(std::move(table));
}

long long CScriptHeap::CCharge::HandlesOf(SCharge* charge, std::size_t size) {
  // A charge of another copy of this library has its own layout.
  if (charge == nullptr || charge->functions != &kFunctions) return 0;
  const TObjectHandles* table = static_cast<CCharge*>(charge)->objectHandles_.load(std::memory_order_acquire);
  if (table == nullptr) return 0;
  const auto found =
      std::lower_bound(table->begin(), table->end(), size,
                       [](const auto& entry, std::size_t wanted) { return entry.first < wanted; });
  return found != table->end() && found->first == size ? found->second : 0;
}

bool CScriptHeap::TakeHandles(SCharge* charge, long long handles) {
  return handles <= 0 || Take(charge, CountAmount({0, handles}));
}

void CScriptHeap::GiveHandles(SCharge* charge, long long handles) {
  if (handles > 0) Give(charge, CountAmount({0, handles}));
}

bool CScriptHeap::IsHandleValue(AngelScript::asITypeInfo* type) {
  if (type == nullptr || (type->GetFlags() & AngelScript::asOBJ_ASHANDLE) == 0 ||
      (type->GetFlags() & AngelScript::asOBJ_VALUE) == 0)
    return false;
  // A dictionary's value counts its handle itself (ScriptDictionary.h).
  const char* name = type->GetName();
  return name == nullptr || std::strcmp(name, "dictionaryValue") != 0;
}

long long CScriptHeap::HandleMembers(AngelScript::asITypeInfo* type) {
  if (type == nullptr || (type->GetFlags() & AngelScript::asOBJ_SCRIPT_OBJECT) == 0) return 0;
  AngelScript::asIScriptEngine* engine = type->GetEngine();
  long long handles = 0;
  for (AngelScript::asUINT p = 0; p < type->GetPropertyCount(); ++p) {
    int typeId = 0;
    if (type->GetProperty(p, nullptr, &typeId) < 0) continue;
    if ((typeId & AngelScript::asTYPEID_OBJHANDLE) != 0 ||
        ((typeId & AngelScript::asTYPEID_MASK_OBJECT) != 0 && IsHandleValue(engine->GetTypeInfoById(typeId))))
      ++handles;
  }
  return handles;
}

std::shared_ptr<const CScriptHeap::TObjectHandles> CScriptHeap::ObjectHandlesOf(
    AngelScript::asIScriptModule* module) {
  auto table = std::make_shared<TObjectHandles>();
  if (module == nullptr) return table;
  for (AngelScript::asUINT t = 0; t < module->GetObjectTypeCount(); ++t) {
    AngelScript::asITypeInfo* type = module->GetObjectTypeByIndex(t);
    const long long handles = HandleMembers(type);
    if (handles != 0) table->emplace_back(static_cast<std::size_t>(type->GetSize()), handles);
  }
  // Classes of one size share the most handles any of them has.
  std::sort(table->begin(), table->end(), [](const auto& a, const auto& b) {
    return a.first < b.first || (a.first == b.first && a.second > b.second);
  });
  table->erase(std::unique(table->begin(), table->end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               table->end());
  return table;
}

bool CScriptHeap::Take(SCharge* charge, long long bytes) {
  if (charge == nullptr) return true;
  if (charge->functions->take(charge, bytes)) return true;
  charge->functions->refuse(charge);
  return false;
}

void CScriptHeap::Give(SCharge* charge, long long bytes) {
  if (charge != nullptr) charge->functions->give(charge, bytes);
}

void CScriptHeap::Retain(SCharge* charge) {
  if (charge != nullptr) charge->functions->retain(charge);
}

void CScriptHeap::Release(SCharge* charge) {
  if (charge != nullptr) charge->functions->release(charge);
}

CScriptHeap::CHold::CHold() : charge_(GetCurrent()) {
  Retain(charge_);
}

CScriptHeap::CHold::~CHold() {
  Give(charge_, bytes_);
  Release(charge_);
}

namespace {

// What a hold's refusal raises in the script running on this thread.
bool RaiseOutOfMemory() {
  AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext();
  if (context != nullptr && context->GetState() == AngelScript::asEXECUTION_ACTIVE)
    context->SetException("Out of memory");
  return false;
}

}  // namespace

bool CScriptHeap::CHold::Add(long long bytes) {
  if (!Take(charge_, bytes)) return RaiseOutOfMemory();
  if (charge_ != nullptr) bytes_ += bytes;
  return true;
}

bool CScriptHeap::CHold::AddHandles(long long handles) {
  return TakeHandles(charge_, handles) || RaiseOutOfMemory();
}

void CScriptHeap::CHold::Drop(long long bytes) {
  bytes = std::min(bytes, bytes_);
  if (bytes <= 0) return;
  Give(charge_, bytes);
  bytes_ -= bytes;
}

long long CScriptHeap::GetServedPastCeiling() {
  return ProcessHeap().servedPastCeiling();
}

CScriptHeap::SCharge* CScriptHeap::GetCurrent() {
  return ProcessHeap().getCurrent();
}

// A scope is made around every call into a script (each sample of a
// per-sample script): the copy that is the process heap sets its own
// thread's charge without a call.
CScriptHeap::CScope::CScope(SCharge* charge) {
  const SProcessHeap& heap = ProcessHeap();
  if (&heap == &kOwnHeap) {
    previous_ = t_current;
    t_current = charge;
  } else {
    previous_ = heap.getCurrent();
    heap.setCurrent(charge);
  }
}

CScriptHeap::CScope::~CScope() {
  const SProcessHeap& heap = ProcessHeap();
  if (&heap == &kOwnHeap)
    t_current = previous_;
  else
    heap.setCurrent(previous_);
}

void* CScriptHeap::Allocate(std::size_t size) {
  return ProcessHeap().allocate(size);
}

void* CScriptHeap::AllocateArray(std::size_t size) {
  return ProcessHeap().allocateArray(size);
}

void* CScriptHeap::AllocateObject(std::size_t size) {
  const SProcessHeap& heap = ProcessHeap();
  // A process heap of a copy without counts serves it as any block.
  if (heap.size < offsetof(SProcessHeap, allocateObject) + sizeof(heap.allocateObject))
    return heap.allocate(size);
  return heap.allocateObject(size);
}

void CScriptHeap::Free(void* block) {
  ProcessHeap().free(block);
}

void CScriptHeap::TranslateException(AngelScript::asIScriptContext* context, void*) {
  ProcessHeap().translateException(context);
}

void CScriptHeap::ForgetArrayInProgress() {
  ProcessHeap().forgetArrayInProgress();
}

// The process heap's own functions -------------------------------------------

namespace {

void NoteRefusal() {
  if (SCharge* charge = t_current) charge->functions->refuse(charge);
}

// Set while a refusal looks at the active context (which may allocate the
// library's thread data): allocations meanwhile are served.
thread_local bool t_inRefusal = false;

// Set while an allocation asks for the active context; noted when the
// library allocates the thread's data meanwhile (on the thread's first call,
// or its first after asThreadCleanup).
thread_local bool t_askingContext = false;
thread_local bool t_madeThreadData = false;

// Whether the script code itself (no native function) runs on this thread:
// what it allocates are its objects. Thread data that the question made is
// given back at once (no context can run on a thread without it), so that
// asking leaves the thread as it was, and is never charged.
bool InScriptCode() {
  if (t_askingContext) return false;
  t_askingContext = true;
  t_madeThreadData = false;
  SCharge* const current = std::exchange(t_current, nullptr);
  AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext();
  if (t_madeThreadData) AngelScript::asThreadCleanup();
  t_current = current;
  t_askingContext = false;
  return context != nullptr && context->GetState() == AngelScript::asEXECUTION_ACTIVE &&
         context->GetSystemFunction() == nullptr;
}

void* AllocateCounted(std::size_t size, SCount count) {
  bool refused = false;
  void* block = Take(size, false, refused, count);
  if (refused && !t_inRefusal) {
    t_inRefusal = true;
    NoteRefusal();
    StopScript();
    t_inRefusal = false;
  }
  return block;
}

// What script code allocates is its objects: a script object also counts
// the handle members of its class, known by its size (CCharge::HandlesOf).
void* OwnAllocate(std::size_t size) {
  if (t_askingContext) t_madeThreadData = true;
  SCharge* const charge = t_current;
  if (charge == nullptr || !InScriptCode()) return AllocateCounted(size, SCount{});
  return AllocateCounted(size, SCount{1, CScriptHeap::CCharge::HandlesOf(charge, size)});
}

// An `any`: one object, one handle.
void* OwnAllocateObject(std::size_t size) {
  return AllocateCounted(size, SCount{1, 1});
}

}  // namespace

namespace {

// The array add-on checks for null where it allocates an element buffer,
// but its factories then hand the half-made array (no buffer, the exception
// set) back to the virtual machine, which fails on it, and its constructor
// with a default value writes into the null buffer; other add-ons (a
// dictionary's keys, a string's split) use the arrays they make without a
// check. A factory's own buffer is therefore refused with a C++ exception
// before the array is handed back, and blocks up to this size (array
// objects, small buffers) are served uncharged past the ceiling, but in a
// factory.
constexpr std::size_t kLargestArrayObject = 256;

// True inside a factory of the array type (array<T>@ array(int&in, ...): a
// behaviour, which the library names with a leading "$") while no exception
// has been raised in it yet: the first buffer it is refused is its own.
bool InArrayFactory(AngelScript::asIScriptContext* context) {
  if (context == nullptr || context->GetState() != AngelScript::asEXECUTION_ACTIVE) return false;
  AngelScript::asIScriptFunction* function = context->GetSystemFunction();
  if (function == nullptr) return false;
  AngelScript::asITypeInfo* type = function->GetObjectType();
  const char* name = function->GetName();
  return type != nullptr && name != nullptr && name[0] == '$' && type->GetName() != nullptr &&
         std::strcmp(type->GetName(), "array") == 0;
}

}  // namespace

namespace {

// The array object that a factory made on this thread last, and whether its constructor's own buffer is still
// to come (it is the constructor's first allocation after the object but for the cache of the array type's
// comparison functions).
thread_local void* t_factoryArray = nullptr;
thread_local bool t_ownBufferNext = false;

// The add-on's per-type cache of comparison functions: two pointers and two ints.
constexpr std::size_t kArrayCacheSize = 2 * sizeof(void*) + 2 * sizeof(int);

// The front of an element buffer of the array add-on: its capacity and its
// length, before the slots.
constexpr std::size_t kArrayBufferFront = 2 * sizeof(AngelScript::asDWORD);

// The array being made or assigned on this thread (CArrayScope).
thread_local AngelScript::asITypeInfo* t_arrayScope = nullptr;

// The array type whose own function (running in `context`), or whose making
// or assignment (t_arrayScope), is allocating what may be an element buffer
// of `size` bytes; null for anything else.
AngelScript::asITypeInfo* ArrayOfBuffer(AngelScript::asIScriptContext* context, std::size_t size) {
  if (size < kArrayBufferFront || size == sizeof(AngelScript::CScriptArray) || size == kArrayCacheSize)
    return nullptr;
  // An array being made or assigned stays so after an exception its native
  // call raised (the call goes on with its next element).
  if (t_arrayScope != nullptr) return t_arrayScope;
  if (context == nullptr || context->GetState() != AngelScript::asEXECUTION_ACTIVE) return nullptr;
  AngelScript::asIScriptFunction* function = context->GetSystemFunction();
  AngelScript::asITypeInfo* type = function != nullptr ? function->GetObjectType() : nullptr;
  if (type == nullptr || type->GetName() == nullptr || std::strcmp(type->GetName(), "array") != 0)
    return nullptr;
  return type;
}

long long BufferSlots(std::size_t size) {
  return static_cast<long long>((size - kArrayBufferFront) / sizeof(void*));
}

// The bytes of the element objects that an array of objects held by value
// (strings, script classes) makes for the slots of a buffer of `size` bytes
// that one of its own functions is allocating: the engine makes one object
// for each slot, and takes its memory in a way that cannot be refused (the
// engine does not expect null there). Zero for any other buffer.
long long ElementObjectBytes(AngelScript::asITypeInfo* array, std::size_t size) {
  if (array == nullptr) return 0;
  const int element = array->GetSubTypeId();
  if ((element & AngelScript::asTYPEID_MASK_OBJECT) == 0 || (element & AngelScript::asTYPEID_OBJHANDLE) != 0)
    return 0;
  AngelScript::asITypeInfo* elementType = array->GetSubType();
  if (elementType == nullptr || elementType->GetSize() == 0) return 0;
  return BufferSlots(size) * static_cast<long long>(elementType->GetSize() + sizeof(SHeader));
}

// The script objects that the engine makes for the slots of a buffer of
// `size` bytes of an array of script objects held by value (each holds a
// reference to its type). Zero for any other buffer.
long long ScriptObjectSlots(AngelScript::asITypeInfo* array, std::size_t size) {
  if (array == nullptr) return 0;
  const int element = array->GetSubTypeId();
  if ((element & AngelScript::asTYPEID_SCRIPTOBJECT) == 0 || (element & AngelScript::asTYPEID_OBJHANDLE) != 0)
    return 0;
  return BufferSlots(size);
}

// The objects of a reference type other than script classes that the
// engine makes for the slots of a buffer of `size` bytes of an array that
// holds them by value (each counts itself when it is made). Zero for any
// other buffer.
long long ReferenceObjectSlots(AngelScript::asITypeInfo* array, std::size_t size) {
  if (array == nullptr) return 0;
  const int element = array->GetSubTypeId();
  if ((element & AngelScript::asTYPEID_MASK_OBJECT) == 0 ||
      (element & AngelScript::asTYPEID_OBJHANDLE) != 0 || (element & AngelScript::asTYPEID_SCRIPTOBJECT) != 0)
    return 0;
  AngelScript::asITypeInfo* elementType = array->GetSubType();
  if (elementType == nullptr || (elementType->GetFlags() & AngelScript::asOBJ_REF) == 0) return 0;
  return BufferSlots(size);
}

// The handles that a buffer of `size` bytes of an array of handles (to
// objects or functions, or values that are handles) can hold, each a
// reference to what it points to. Zero for any other buffer.
long long HandleSlots(AngelScript::asITypeInfo* array, std::size_t size) {
  if (array == nullptr) return 0;
  const int element = array->GetSubTypeId();
  if ((element & AngelScript::asTYPEID_OBJHANDLE) == 0 && !CScriptHeap::IsHandleValue(array->GetSubType()))
    return 0;
  return BufferSlots(size);
}

// The handle members of the script objects that the engine makes for the
// slots of a buffer of `size` bytes of an array that holds them by value
// (each counts them when it is made). Zero for any other buffer.
long long ElementHandles(AngelScript::asITypeInfo* array, std::size_t size) {
  const long long slots = ScriptObjectSlots(array, size);
  return slots == 0 ? 0 : slots * CScriptHeap::HandleMembers(array->GetSubType());
}

void* OwnAllocateArray(std::size_t size) {
  bool object = false;
  bool ownBuffer = false;
  AngelScript::asIScriptContext* const context = AngelScript::asGetActiveContext();
  const bool factory = InArrayFactory(context);
  if (factory) {
    if (t_ownBufferNext && size != kArrayCacheSize) {
      ownBuffer = true;
      t_ownBufferNext = false;
    } else if (!t_ownBufferNext && size == sizeof(AngelScript::CScriptArray)) {
      object = true;
    }
  }
  // A buffer whose slots the engine fills with objects is taken only when
  // the charge has room for those objects too (each is charged when it is
  // made): asked for all its slots, also those that an array being resized
  // already holds.
  AngelScript::asITypeInfo* const array = ArrayOfBuffer(context, size);
  const long long elements = ElementObjectBytes(array, size);
  SCount count{size == sizeof(AngelScript::CScriptArray) ? 1 : ScriptObjectSlots(array, size),
               HandleSlots(array, size)};
  // Likewise for the objects of a reference type (arrays, `any`) that the
  // slots will get, and the handle members of script objects, each counted
  // when it is made.
  const long long objects = CountAmount({ReferenceObjectSlots(array, size), ElementHandles(array, size)});
  SCharge* const charge = t_current;
  bool roomForElements = elements == 0 || charge == nullptr || charge->functions->take(charge, elements);
  if (roomForElements && objects != 0 && charge != nullptr && !charge->functions->take(charge, objects)) {
    if (elements > 0) charge->functions->give(charge, elements);
    roomForElements = false;
  }
  bool refused = !roomForElements;
  void* block = roomForElements ? Take(size, true, refused, count) : nullptr;
  if (roomForElements && elements > 0 && charge != nullptr) charge->functions->give(charge, elements);
  if (roomForElements && objects != 0 && charge != nullptr) charge->functions->give(charge, objects);
  if (refused) {
    NoteRefusal();
    // The factory would hand back an array without its buffer: the refusal
    // leaves it as an exception instead, which the virtual machine catches
    // around every native call (TranslateException).
    if (ownBuffer && size > kLargestArrayObject) throw CScriptHeap::COutOfMemory();
    // The array objects of a factory (its own, and those it makes for
    // its elements) come from the add-on's Create, which takes null as the
    // exception "Out of memory"; the elements it could not make stay null.
    if (object || (factory && !ownBuffer && size == sizeof(AngelScript::CScriptArray))) return nullptr;
    // An array object is served uncharged; the buffer that is refused next
    // stops the script.
    if (size <= kLargestArrayObject) block = Take(size, false, refused);
  }
  if (object && block != nullptr) {
    t_factoryArray = block;
    t_ownBufferNext = true;
  }
  return block;
}

}  // namespace

CScriptHeap::CArrayScope::CArrayScope(AngelScript::asITypeInfo* array) : previous_(t_arrayScope) {
  t_arrayScope = array;
}

CScriptHeap::CArrayScope::~CArrayScope() {
  t_arrayScope = previous_;
}

namespace {

void OwnForgetArrayInProgress() {
  t_factoryArray = nullptr;
  t_ownBufferNext = false;
}

void OwnTranslateException(AngelScript::asIScriptContext* context) {
  try {
    throw;
  } catch (const CScriptHeap::COutOfMemory&) {
    // The array whose constructor threw is given back: its block and the
    // reference to its type that the constructor took first.
    t_ownBufferNext = false;
    if (void* block = std::exchange(t_factoryArray, nullptr)) {
      auto* array = static_cast<AngelScript::CScriptArray*>(block);
      if (AngelScript::asITypeInfo* type = array->GetArrayObjectType()) type->Release();
      OwnFree(block);
    }
    context->SetException("Out of memory");
  } catch (const std::bad_alloc&) {
    context->SetException("Out of memory");
  } catch (const std::exception& exception) {
    context->SetException(exception.what());
  } catch (...) {
    context->SetException("Caught an exception from the application");
  }
}

void OwnFree(void* block) {
  if (block == nullptr) return;
  SHeader* header = static_cast<SHeader*>(block) - 1;
  if (SCharge* charge = header->charge) {
    charge->functions->give(charge, static_cast<long long>(header->taken));
    const auto count = static_cast<long long>(header->count);
    if (count != 0)
      charge->functions->give(
          charge, CountAmount(header->handles != 0 ? SCount{static_cast<long long>(header->object), count}
                                                   : SCount{count, 0}));
    charge->functions->release(charge);
  }
  std::free(header);
}

}  // namespace

}  // namespace Omber::AngelScriptEngine
