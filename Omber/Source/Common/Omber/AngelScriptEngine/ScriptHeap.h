#pragma once
// The script heap: every allocation of the script library and of its array
// add-on goes through these functions, which charge it to the memory account
// of the engine wrapper whose work runs on the calling thread.
//
// Each block carries a small header in front of it naming the charge it was
// taken from and its size, so that freeing it gives the bytes back to that
// account whatever thread frees it and whenever (also after its wrapper has
// gone: a charge lives as long as a block of it does).
//
// A refused allocation never crashes:
// - an array's element buffer (the array add-on checks for null there) is
//   not allocated at all, so `array<int> a(1000000000)` and
//   `array<array<int>> a(100000, array<int>(1000000))` fail at once with the
//   add-on's "Out of memory" exception, before the bytes are taken;
// - the buffer of the add-on's constructor with a default value, which
//   would write into a null buffer, is refused with a C++ exception
//   (COutOfMemory) that the virtual machine catches around the native call
//   and TranslateException turns into the "Out of memory" script
//   exception, giving back the half-made array, so that
//   `array<int> a(1000000000, 5)` fails at once too; the array objects that
//   factory makes for its elements are refused (null elements), so that
//   `array<array<int>> a(100000000, array<int>())` stops at the ceiling;
// - any other allocation (the library, and the array objects other add-ons
//   make, do not expect null) is served uncharged, and the active context on this
//   thread is made to stop: a script exception when a native function is
//   being called, else an abort at the next suspension point. Compiling and building are not
//   stopped; the wrapper checks the refusal once they have ended. The
//   element objects that the engine makes for each slot of an array of
//   strings or of script objects held by value are such allocations: their
//   array's buffer is therefore refused (as above) unless the charge has
//   room for them too, so that one native call never makes them past the
//   limit.
// The charge remembers that it refused, so that the wrapper can name the
// limit in the message of the run that it stopped.
//
// Besides its bytes, a charge counts what holds references: the script
// library asserts (ending the process) when a reference count of a script
// object, a function or a type reaches a million. Every script object,
// array, `any` and XML node holds a reference to its type (two while the
// collector tracks it), every handle one to what it points to. A charge
// therefore holds at most kLiveObjectLimit live objects (what script code
// allocates itself, the script objects an array holds by value, arrays, and
// what AllocateObject takes) and kHandleLimit handles: the slots of arrays
// of handles (or of values that are handles, such as `ref`), the handle
// members of script objects (known by their size, from the table the
// engine gives the charge: SetObjectHandles), one for each `any`, and the
// values of dictionaries that hold a handle (ScriptDictionary.h); past
// either an allocation (or a dictionary's handle) is refused as past the
// byte limit. So no object's count passes the two caps together, with
// room for the globals and the call stack of a run. Counts are taken and
// given through the same functions as bytes, as negative amounts, which a
// charge of a copy of this library without the caps takes as nothing.
//
// Each copy of this library (a host and each plug-in module of this
// framework) is linked with a copy of the script library of its own, kept
// local to it: the copy installs its functions in its own script library,
// so that one allocator takes and frees every block of that script library
// and one current charge per thread is seen by all its engines. A charge is
// handed across as a C-level record (SCharge) with its own functions, so
// that any copy can take from, give to and release any other copy's
// charges. The code of every copy is kept loaded for the life of the
// process, since the script library and the blocks keep pointers into it.
//
// Threads: any. Take and give are lock-free (atomic counts); the current
// charge is per thread.

#include <Omber/Core/MemoryAccount.h>

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Omber::AngelScriptEngine {

class CScriptHeap {
 public:
  // The layout every copy shares: a charge is a record whose first member
  // points to its functions (a copy's own CCharge behind it).
  struct SCharge;
  struct SChargeFunctions {
    bool (*take)(SCharge* charge, long long bytes);
    void (*give)(SCharge* charge, long long bytes);
    void (*retain)(SCharge* charge);
    void (*release)(SCharge* charge);
    // Notes that an allocation was refused.
    void (*refuse)(SCharge* charge);
  };
  struct SCharge {
    const SChargeFunctions* functions;
  };

  // The sizes of a module's script classes with handle members, each with
  // the most handle members a class of that size has, sorted by size.
  using TObjectHandles = std::vector<std::pair<std::size_t, long long>>;
  static std::shared_ptr<const TObjectHandles> ObjectHandlesOf(AngelScript::asIScriptModule* module);
  // The handles an object of a script class holds in its members (null or
  // another type: 0).
  static long long HandleMembers(AngelScript::asITypeInfo* type);
  // Whether values of the type are handles (a value type that is one, such
  // as `ref`), other than a dictionary's value, which counts itself.
  static bool IsHandleValue(AngelScript::asITypeInfo* type);

  // What one wrapper's allocations are charged to: its account, kept alive
  // by the wrapper and by every block charged to it.
  class CCharge : public SCharge {
   public:
    explicit CCharge(std::shared_ptr<Core::CMemoryAccount> account);
    CCharge(const CCharge&) = delete;
    CCharge& operator=(const CCharge&) = delete;

    Core::CMemoryAccount& GetAccount() const { return *account_; }
    // True once since the last call when an allocation was refused.
    bool TakeRefusal() { return refused_.exchange(false, std::memory_order_acq_rel); }
    // Whether the last refusal was of a cap of objects or handles (not
    // bytes).
    bool LastRefusalWasCounted() const { return countRefused_.load(std::memory_order_acquire); }

    // The table by which script objects that script code allocates count
    // their handle members (ObjectHandlesOf); none before the first.
    void SetObjectHandles(std::shared_ptr<const TObjectHandles> table);
    // The handle members of a script object of `size` bytes charged to
    // `charge`: 0 for a size no class of its table has, and for a charge of
    // another copy of this library.
    static long long HandlesOf(SCharge* charge, std::size_t size);

    void Retain() { references_.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
      if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

   private:
    ~CCharge() = default;
    static const SChargeFunctions kFunctions;

    std::shared_ptr<Core::CMemoryAccount> account_;
    std::atomic<long> references_{1};
    std::atomic<bool> refused_{false};
    std::atomic<long> objects_{0};
    std::atomic<long> handles_{0};
    std::atomic<bool> countRefused_{false};
    std::atomic<const TObjectHandles*> objectHandles_{nullptr};
    std::vector<std::shared_ptr<const TObjectHandles>> tables_;
  };

  // The objects one charge may hold alive: well below the million at which
  // the script library's reference counts assert, with room for the two
  // references to its type that each collected object holds; and the
  // handles it may hold.
  static constexpr long kLiveObjectLimit = 400000;
  static constexpr long kHandleLimit = 400000;

  // Makes a charge the calling thread's current one for the scope's life
  // (null: nothing is charged), the previous one current again afterwards.
  class CScope {
   public:
    explicit CScope(SCharge* charge);
    ~CScope();
    CScope(const CScope&) = delete;
    CScope& operator=(const CScope&) = delete;

   private:
    SCharge* previous_;
  };

  // Names the array (its template instance) that is being made or assigned
  // on this thread for the scope's life: the element buffers allocated
  // meanwhile are counted as that array's (their slots as handles, element
  // objects or objects by its element type), whatever native call runs (an
  // `any` or a dictionary copying the array, a factory of an outer array
  // filling its elements). Without one, an element buffer is taken to be
  // that of the array whose own function the script called.
  class CArrayScope {
   public:
    explicit CArrayScope(AngelScript::asITypeInfo* array);
    ~CArrayScope();
    CArrayScope(const CArrayScope&) = delete;
    CArrayScope& operator=(const CArrayScope&) = delete;

   private:
    AngelScript::asITypeInfo* previous_;
  };

  // Memory that native code takes for a script outside the script heap (a
  // parser's document, the element objects an array will make): taken from
  // the calling thread's current charge before that memory is taken, and
  // held until the hold ends.
  class CHold {
   public:
    CHold();
    ~CHold();
    CHold(const CHold&) = delete;
    CHold& operator=(const CHold&) = delete;
    // Takes `bytes` more; false past the charge's limit, with the charge
    // noted as refused and "Out of memory" raised in the script running on
    // this thread (nothing is taken then).
    bool Add(long long bytes);
    // Gives back `bytes` of what is held (at most all of it).
    void Drop(long long bytes);
    long long GetBytes() const { return bytes_; }
    // Takes `handles` from the same charge, refused as Add refuses bytes;
    // unlike bytes, the hold does not give them back by itself: its owner
    // gives each back with DropHandles.
    bool AddHandles(long long handles);
    void DropHandles(long long handles) { GiveHandles(charge_, handles); }

   private:
    SCharge* charge_;
    long long bytes_ = 0;
  };

  // Installs the functions in the script library and its array add-on; only
  // the first call in the process does anything. Called before any engine
  // exists (at load time and by the engine factory).
  static void Install();

  static SCharge* GetCurrent();
  // Charges `bytes` to the charge (null: nothing, true); false, with the
  // charge noted as refused, past its limit.
  static bool Take(SCharge* charge, long long bytes);
  static void Give(SCharge* charge, long long bytes);
  // The same for handles, against the cap of handles.
  static bool TakeHandles(SCharge* charge, long long handles);
  static void GiveHandles(SCharge* charge, long long handles);
  static void Retain(SCharge* charge);
  static void Release(SCharge* charge);

  // What a refused buffer of an array made with a default value throws.
  class COutOfMemory : public std::bad_alloc {
   public:
    const char* what() const noexcept override { return "Out of memory"; }
  };
  // The engine's callback for C++ exceptions thrown by native functions
  // (asIScriptEngine::SetTranslateAppExceptionCallback): the script
  // exception that says what went wrong. Every engine of this library
  // registers it.
  static void TranslateException(AngelScript::asIScriptContext* context, void* param);
  // Forgets the array being made on this thread (a script exception ended
  // its factory): called by the engines' exception callback.
  static void ForgetArrayInProgress();
  // Whether this copy's heap serves the script library it calls (each copy
  // links a script library of its own).
  static bool IsProcessHeap();

  // The bytes served uncharged past a refusal so far in the process (for
  // tests and diagnostics: what a ceiling did not keep out).
  static long long GetServedPastCeiling();

  // The allocation functions themselves (exposed for tests).
  static void* Allocate(std::size_t size);
  static void* AllocateArray(std::size_t size);
  // A native object that holds a reference to its type: counted as a live
  // object.
  static void* AllocateObject(std::size_t size);
  static void Free(void* block);
};

}  // namespace Omber::AngelScriptEngine
