#include <Omber/AngelScriptEngine/ScriptHeap.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Omber::AngelScriptEngine {
namespace {

// In front of every block: the charge it was taken from (null: uncharged)
// and the bytes taken, header included. Its size keeps the block aligned as
// malloc's own blocks are.
struct alignas(alignof(std::max_align_t)) SHeader {
  CScriptHeap::CCharge* charge;
  std::size_t taken;
};

thread_local CScriptHeap::CCharge* t_current = nullptr;

// Takes `size` bytes with a header; null when the charge refuses them (and
// `refusable`) or the system has no memory. `refused` tells which.
void* Take(std::size_t size, bool refusable, bool& refused) {
  refused = false;
  if (size > SIZE_MAX - sizeof(SHeader)) {
    refused = true;
    return nullptr;
  }
  const std::size_t taken = size + sizeof(SHeader);
  CScriptHeap::CCharge* charge = t_current;
  if (charge != nullptr) {
    if (charge->GetAccount().Take(static_cast<long long>(taken))) {
      charge->Retain();
    } else {
      refused = true;
      if (refusable) return nullptr;
      charge = nullptr;
    }
  }
  void* block = std::malloc(taken);
  if (block == nullptr) {
    if (charge != nullptr) {
      charge->GetAccount().Give(static_cast<long long>(taken));
      charge->Release();
    }
    return nullptr;
  }
  auto* header = static_cast<SHeader*>(block);
  header->charge = charge;
  header->taken = taken;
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

void* EngineAllocate(std::size_t size) {
  return CScriptHeap::Allocate(size);
}
void* ArrayAllocate(std::size_t size) {
  return CScriptHeap::AllocateArray(size);
}
void EngineFree(void* block) {
  CScriptHeap::Free(block);
}

// The script library keeps pointers to these functions for the life of the
// process, so the code holding them must stay loaded: the module that
// installs them is marked never to be unloaded.
void KeepModuleLoaded() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&EngineAllocate), &info) == 0 || info.dli_fname == nullptr) return;
  // Only marks the module that is already loaded; the handle's reference
  // is kept on purpose.
  dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

std::once_flag g_installed;

// Installed when the module is loaded, before any engine of it exists.
[[maybe_unused]] const bool g_installedAtLoad = (CScriptHeap::Install(), true);

}  // namespace

void CScriptHeap::Install() {
  std::call_once(g_installed, [] {
    KeepModuleLoaded();
    AngelScript::asSetGlobalMemoryFunctions(&EngineAllocate, &EngineFree);
    AngelScript::CScriptArray::SetMemoryFunctions(&ArrayAllocate, &EngineFree);
  });
}

CScriptHeap::CCharge* CScriptHeap::GetCurrent() {
  return t_current;
}

CScriptHeap::CScope::CScope(CCharge* charge) : previous_(t_current) {
  t_current = charge;
}

CScriptHeap::CScope::~CScope() {
  t_current = previous_;
}

void* CScriptHeap::Allocate(std::size_t size) {
  bool refused = false;
  void* block = Take(size, false, refused);
  if (refused) {
    if (CCharge* charge = t_current) charge->refused_.store(true, std::memory_order_release);
    StopScript();
  }
  return block;
}

namespace {

// The array add-on checks for null where it allocates an element buffer
// (raising its "Out of memory" exception), but neither where it makes an
// array object nor in the constructor that fills a new buffer with a default
// value, whose own buffer must therefore be served once.
constexpr std::size_t kLargestArrayObject = 256;

// True inside the factory array<T>@ array(int&in, uint length, const T&in
// value) (a behaviour, which the library names "$beh<n>", of the array type)
// while no exception has been raised in it yet: the first buffer it is
// refused is its own.
bool InDefaultValueFactory(AngelScript::asIScriptContext* context) {
  if (context == nullptr || context->GetState() != AngelScript::asEXECUTION_ACTIVE) return false;
  AngelScript::asIScriptFunction* function = context->GetSystemFunction();
  if (function == nullptr || function->GetParamCount() != 3) return false;
  AngelScript::asITypeInfo* type = function->GetObjectType();
  const char* name = function->GetName();
  return type != nullptr && name != nullptr && name[0] == '$' && type->GetName() != nullptr &&
         std::strcmp(type->GetName(), "array") == 0;
}

}  // namespace

void* CScriptHeap::AllocateArray(std::size_t size) {
  bool refused = false;
  void* block = Take(size, true, refused);
  if (!refused) return block;
  if (CCharge* charge = t_current) charge->refused_.store(true, std::memory_order_release);
  // An array object is served uncharged; the buffer that is refused next
  // stops the script.
  if (size <= kLargestArrayObject) return Take(size, false, refused);
  if (!InDefaultValueFactory(AngelScript::asGetActiveContext())) return nullptr;
  StopScript();
  return Take(size, false, refused);
}

void CScriptHeap::Free(void* block) {
  if (block == nullptr) return;
  SHeader* header = static_cast<SHeader*>(block) - 1;
  if (CCharge* charge = header->charge) {
    charge->GetAccount().Give(static_cast<long long>(header->taken));
    charge->Release();
  }
  std::free(header);
}

}  // namespace Omber::AngelScriptEngine
