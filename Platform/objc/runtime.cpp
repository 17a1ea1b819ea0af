/*
 * Keeps a process-wide registry of classes, protocols and selectors, and finds methods by walking
 * from a class up through its superclasses. A class pair is allocated, given its instance
 * variables and then registered; after that it can be found by name and subclassed, and its
 * instance layout is fixed, while methods may still be added or replaced. One reader-writer lock
 * guards classes and protocols and another the selectors; helpers ending in Locked expect the
 * caller to hold the first. Autorelease pools are kept per thread, and popping one sends release
 * through objc::Send, which comes back to the method lookup here.
 */
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// There is one object for each distinct name, so selectors are compared and hashed by address.
struct objc_selector {
  std::string name;
};

// The class's table holds this through a pointer, so a Method stays valid when the table grows.
// name and types do not change after creation and are read without the lock; imp can be replaced
// and needs it.
struct objc_method {
  SEL name;
  IMP imp;
  std::string types;
};

struct objc_ivar {
  std::string name;
  std::string types;
  // Measured from the start of the object, so the class pointer and the superclass's variables are
  // counted in.
  ptrdiff_t offset;
  size_t size;
};

struct objc_protocol {
  // The two flags are part of a description's identity: one selector may be described as both
  // required and optional, or for both instances and classes.
  struct Description {
    SEL name;
    std::string types;
    bool required;
    bool instance;
  };
  std::string name;
  // While false, objc_getProtocol does not return the protocol; once true, additions to it are
  // ignored.
  bool registered = false;
  std::vector<Protocol*> incorporated;
  std::vector<Description> methods;
};

// A class is itself an object. Its isa is the metaclass, an objc_class with isMeta set whose
// methods are the class methods.
struct objc_class : objc_object {
  Class superclass = nullptr;
  std::string name;
  bool isMeta = false;
  bool registered = false;
  // Covers the class pointer, inherited variables and own variables, without the rounding that
  // class_createInstance adds.
  size_t instanceSize = 0;
  std::unordered_map<SEL, std::unique_ptr<objc_method>> methods;
  std::vector<std::unique_ptr<objc_ivar>> ivars;
  std::vector<Protocol*> protocols;
};

namespace {

// Extra bytes of an instance start at this alignment; instance variables may not ask for more.
constexpr size_t kInstanceAlignment = 16;

// 20 rounded to 16 gives 35 / 16 * 16 = 32, and 32 stays 32. The alignment must not be 0.
size_t RoundUp(size_t value, size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// The process-wide registry. It is never destroyed: modules dispose of their
// classes while the process exits, in any order relative to this library.
struct Runtime {
  std::shared_mutex lock;  // classes (tables, methods, ivars, protocols) and protocols
  std::unordered_map<std::string, Class> classes;
  std::unordered_map<std::string, Protocol*> protocols;

  std::shared_mutex selectorLock;
  // The views stay valid because selectors are separate heap objects that are neither freed nor
  // renamed.
  std::unordered_map<std::string_view, SEL> selectors;  // keys view the selectors' own names
};

// Built on first use, so it is ready even for calls made from static initialisers of other
// modules.
Runtime& TheRuntime() {
  static Runtime* runtime = new Runtime;
  return *runtime;
}

// The nearest class wins, which is what makes overriding work. From a metaclass the walk goes
// through the root metaclass to the root class, so class objects also find the root's instance
// methods.
Method FindMethodLocked(Class cls, SEL sel) {
  for (Class c = cls; c; c = c->superclass) {
    auto it = c->methods.find(sel);
    if (it != c->methods.end()) return it->second.get();
  }
  return nullptr;
}

Ivar FindIvarLocked(Class cls, const char* name) {
  for (Class c = cls; c; c = c->superclass) {
    for (auto& ivar : c->ivars)
      if (ivar->name == name) return ivar.get();
  }
  return nullptr;
}

// Matches by name as well as by address. The recursion ends only while no protocol incorporates
// itself, directly or through others.
bool ProtocolIncludesLocked(Protocol* protocol, Protocol* other) {
  if (protocol == other || protocol->name == other->name) return true;
  for (Protocol* p : protocol->incorporated)
    if (ProtocolIncludesLocked(p, other)) return true;
  return false;
}

}  // namespace

extern "C" {

Class objc_getClass(const char* name) {
  if (!name) return nullptr;
  Runtime& rt = TheRuntime();
  std::shared_lock guard(rt.lock);
  auto it = rt.classes.find(name);
  return it == rt.classes.end() ? nullptr : it->second;
}

Class objc_lookUpClass(const char* name) {
  return objc_getClass(name);
}

Class objc_getMetaClass(const char* name) {
  Class cls = objc_getClass(name);
  return cls ? cls->isa : nullptr;
}

// The size argument is ignored. The pair belongs to the caller until objc_disposeClassPair deletes
// both halves.
Class objc_allocateClassPair(Class superclass, const char* name, size_t) {
  if (!name) return nullptr;
  Runtime& rt = TheRuntime();
  std::unique_lock guard(rt.lock);
  // Only registered classes occupy a name, so two pairs with one name can be under construction
  // together; registration decides between them.
  if (rt.classes.count(name)) return nullptr;
  // Instance layouts build on the superclass's, which is final only once it is registered.
  if (superclass && (superclass->isMeta || !superclass->registered)) return nullptr;

  auto cls = std::make_unique<objc_class>();
  auto meta = std::make_unique<objc_class>();
  cls->name = name;
  meta->name = name;
  meta->isMeta = true;
  if (superclass) {
    cls->superclass = superclass;
    cls->instanceSize = superclass->instanceSize;
    // The metaclass chain runs parallel to the class chain, which is how class methods are
    // inherited.
    meta->superclass = superclass->isa;
    meta->isa = superclass->isa->isa;  // every metaclass's class is the root metaclass
  } else {
    // A root class: its metaclass inherits from the class itself, so class
    // objects answer the root class's instance methods.
    cls->instanceSize = sizeof(Class);
    meta->superclass = cls.get();
    // The root metaclass is its own class, which closes the isa chain.
    meta->isa = meta.get();
  }
  cls->isa = meta.release();
  return cls.release();
}

void objc_registerClassPair(Class cls) {
  if (!cls || cls->isMeta) return;
  Runtime& rt = TheRuntime();
  std::unique_lock guard(rt.lock);
  if (cls->registered) return;
  // emplace leaves an existing entry alone, so the first class registered under a name keeps it.
  if (!rt.classes.emplace(cls->name, cls).second) {
    objc::Warn("objc: class '%s' is already registered; the new class stays unregistered", cls->name.c_str());
    return;
  }
  cls->registered = cls->isa->registered = true;
}

// Subclasses and instances hold plain pointers to the class and are not updated, so they must be
// gone before this call.
void objc_disposeClassPair(Class cls) {
  if (!cls || cls->isMeta) return;
  Runtime& rt = TheRuntime();
  std::unique_lock guard(rt.lock);
  if (cls->registered) {
    auto it = rt.classes.find(cls->name);
    // The entry is erased only if it is this very class.
    if (it != rt.classes.end() && it->second == cls) rt.classes.erase(it);
  }
  delete cls->isa;
  delete cls;
}

const char* class_getName(Class cls) {
  return cls ? cls->name.c_str() : "nil";
}

Class class_getSuperclass(Class cls) {
  return cls ? cls->superclass : nullptr;
}

BOOL class_isMetaClass(Class cls) {
  return cls && cls->isMeta ? YES : NO;
}

size_t class_getInstanceSize(Class cls) {
  return cls ? cls->instanceSize : 0;
}

BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types) {
  if (!cls || !name || !imp) return NO;
  Runtime& rt = TheRuntime();
  std::unique_lock guard(rt.lock);
  auto& slot = cls->methods[name];
  // A filled slot means the class itself has the method. One in a superclass does not count, so
  // adding the same selector here overrides it.
  if (slot) return NO;
  slot.reset(new objc_method{name, imp, types ? types : ""});
  return YES;
}

// Works on the class's own table: an inherited method is overridden, not changed, and null is
// returned. For an existing method the old type string stays and types is ignored.
IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char* types) {
  if (!cls || !name || !imp) return nullptr;
  Runtime& rt = TheRuntime();
  std::unique_lock guard(rt.lock);
  auto& slot = cls->methods[name];
  if (!slot) {
    slot.reset(new objc_method{name, imp, types ? types : ""});
    return nullptr;
  }
  IMP old = slot->imp;
  slot->imp = imp;
  return old;
}

Method class_getInstanceMethod(Class cls, SEL name) {
  if (!cls || !name) return nullptr;
  Runtime& rt = TheRuntime();
  std::shared_lock guard(rt.lock);
  return FindMethodLocked(cls, name);
}

// Lists the class's own methods, not inherited ones, in no particular order. The caller frees the
// array, while the methods in it still belong to the class.
Method* class_copyMethodList(Class cls, unsigned int* outCount) {
  if (outCount) *outCount = 0;
  if (!cls) return nullptr;
  Runtime& rt = TheRuntime();
  std::shared_lock guard(rt.lock);
  if (cls->methods.empty()) return nullptr;
  // The extra zeroed element ends the list with a null for callers that do not take the count.
  auto* list = static_cast<Method*>(std::calloc(cls->methods.size() + 1, sizeof(Method)));
  if (!list) return nullptr;
  unsigned int count = 0;
  for (auto& entry : cls->methods) list[count++] = entry.second.get();
  if (outCount) *outCount = count;
  return list;
}

Method class_getClassMethod(Class cls, SEL name) {
  if (!cls) return nullptr;
  // A class method is an instance method of the metaclass; a metaclass passed in is searched
  // directly.
  return class_getInstanceMethod(cls->isMeta ? cls : cls->isa, name);
}

// objc::Send comes here for each message. Null means that no class in the chain has the method,
// and Send then ends the process.
IMP class_getMethodImplementation(Class cls, SEL name) {
  if (!cls || !name) return nullptr;
  Runtime& rt = TheRuntime();
  std::shared_lock guard(rt.lock);
  Method m = FindMethodLocked(cls, name);
  return m ? m->imp : nullptr;
}

BOOL class_respondsToSelector(Class cls, SEL name) {
  return class_getMethodImplementation(cls, name) ? YES : NO;
}

SEL method_getName(Method m) {
  return m ? m->name : nullptr;
}

IMP method_getImplementation(Method m) {
  if (!m) return nullptr;
  std::shared_lock guard(TheRuntime().lock);
  return m->imp;
}

const char* method_getTypeEncoding(Method m) {
  return m ? m->types.c_str() : nullptr;
}

// Subclasses that inherit the method find this same object, so the change reaches them too.
IMP method_setImplementation(Method m, IMP imp) {
  if (!m || !imp) return nullptr;
  std::unique_lock guard(TheRuntime().lock);
  IMP old = m->imp;
  m->imp = imp;
  return old;
}

BOOL class_addIvar(Class cls, const char* name, size_t size, uint8_t alignment, const char* types) {
  // The alignment is a power of two given by its exponent, so 4 means 16 bytes, the most that
  // kInstanceAlignment provides for.
  if (!cls || !name || cls->isMeta || alignment > 4) return NO;
  Runtime& rt = TheRuntime();
  std::unique_lock guard(rt.lock);
  // After registration subclasses and instances may rely on the size, so it must not grow. The
  // name search includes superclasses, so a variable cannot shadow an inherited one.
  if (cls->registered || FindIvarLocked(cls, name)) return NO;
  // With an instance size of 8, a one-byte variable of alignment 0 gets offset 8 and makes the
  // size 9; an 8-byte one of alignment 3 then gets offset 16 and makes it 24.
  size_t offset = RoundUp(cls->instanceSize, size_t{1} << alignment);
  cls->ivars.emplace_back(new objc_ivar{name, types ? types : "", static_cast<ptrdiff_t>(offset), size});
  cls->instanceSize = offset + size;
  return YES;
}

Ivar class_getInstanceVariable(Class cls, const char* name) {
  if (!cls || !name) return nullptr;
  std::shared_lock guard(TheRuntime().lock);
  return FindIvarLocked(cls, name);
}

const char* ivar_getName(Ivar v) {
  return v ? v->name.c_str() : nullptr;
}
const char* ivar_getTypeEncoding(Ivar v) {
  return v ? v->types.c_str() : nullptr;
}
ptrdiff_t ivar_getOffset(Ivar v) {
  // 0 cannot be a variable's offset, as the class pointer lies there.
  return v ? v->offset : 0;
}

BOOL class_addProtocol(Class cls, Protocol* protocol) {
  if (!cls || !protocol) return NO;
  std::unique_lock guard(TheRuntime().lock);
  // NO also when a protocol already listed incorporates this one. Superclasses' lists are not
  // consulted.
  for (Protocol* p : cls->protocols)
    if (ProtocolIncludesLocked(p, protocol)) return NO;
  cls->protocols.push_back(protocol);
  return YES;
}

// Looks at the class's own list and what those protocols incorporate; to include inherited
// conformance the caller must walk the superclasses.
BOOL class_conformsToProtocol(Class cls, Protocol* protocol) {
  if (!cls || !protocol) return NO;
  std::shared_lock guard(TheRuntime().lock);
  for (Protocol* p : cls->protocols)
    if (ProtocolIncludesLocked(p, protocol)) return YES;
  return NO;
}

id class_createInstance(Class cls, size_t extraBytes) {
  if (!cls || cls->isMeta) return nullptr;
  // An instance size of 24 is rounded to 32, where the extra bytes begin; object_getIndexedIvars
  // repeats this sum. calloc leaves variables and extra bytes zeroed.
  size_t size = RoundUp(cls->instanceSize, kInstanceAlignment) + extraBytes;
  id obj = static_cast<id>(std::calloc(1, size));
  if (obj) obj->isa = cls;
  return obj;
}

// Frees the memory without sending a message or releasing what the variables hold. Null is
// accepted, which PopTo relies on for pools without an owner.
id object_dispose(id obj) {
  std::free(obj);
  return nullptr;
}

Class object_getClass(id obj) {
  // Pairs with the exchange in object_setClass, so a thread that sees the new class also sees what
  // was written before the switch.
  return obj ? __atomic_load_n(&obj->isa, __ATOMIC_ACQUIRE) : nullptr;
}

// Answers the previous class. The object is not resized, so the new class's variables must fit
// into the existing allocation.
Class object_setClass(id obj, Class cls) {
  if (!obj || !cls) return nullptr;
  return __atomic_exchange_n(&obj->isa, cls, __ATOMIC_ACQ_REL);
}

const char* object_getClassName(id obj) {
  return class_getName(object_getClass(obj));
}

void* object_getIndexedIvars(id obj) {
  if (!obj) return nullptr;
  // Uses the object's present class, so after object_setClass the result matches the original
  // allocation only if both classes round to the same size.
  return reinterpret_cast<char*>(obj) + RoundUp(object_getClass(obj)->instanceSize, kInstanceAlignment);
}

id object_getIvar(id obj, Ivar ivar) {
  if (!obj || !ivar) return nullptr;
  id value;
  std::memcpy(&value, reinterpret_cast<char*>(obj) + ivar->offset, sizeof(id));
  return value;
}

// Stores the bare pointer: the old value is not released and the new one is not retained.
void object_setIvar(id obj, Ivar ivar, id value) {
  if (!obj || !ivar) return;
  std::memcpy(reinterpret_cast<char*>(obj) + ivar->offset, &value, sizeof(id));
}

Ivar object_setInstanceVariable(id obj, const char* name, void* value) {
  Ivar ivar = class_getInstanceVariable(object_getClass(obj), name);
  // A variable smaller than a pointer is left untouched, since writing would spill into its
  // neighbour, yet it is still returned. A null object has no class and therefore yields no
  // variable.
  if (ivar && ivar->size >= sizeof(void*))
    std::memcpy(reinterpret_cast<char*>(obj) + ivar->offset, &value, sizeof(void*));
  return ivar;
}

Ivar object_getInstanceVariable(id obj, const char* name, void** outValue) {
  Ivar ivar = class_getInstanceVariable(object_getClass(obj), name);
  if (outValue) {
    *outValue = nullptr;
    // A null value may also mean that the variable is missing or too small; the returned Ivar
    // shows whether it exists.
    if (ivar && ivar->size >= sizeof(void*))
      std::memcpy(outValue, reinterpret_cast<char*>(obj) + ivar->offset, sizeof(void*));
  }
  return ivar;
}

SEL sel_registerName(const char* name) {
  if (!name) return nullptr;
  Runtime& rt = TheRuntime();
  {
    // Most lookups can end here, under the shared lock, without holding up other readers.
    std::shared_lock guard(rt.selectorLock);
    auto it = rt.selectors.find(name);
    if (it != rt.selectors.end()) return it->second;
  }
  std::unique_lock guard(rt.selectorLock);
  // Another thread may have registered the name between the two locks. Without this second look
  // there could be two selectors for one name, and comparison by address would fail.
  auto it = rt.selectors.find(name);
  if (it != rt.selectors.end()) return it->second;
  SEL sel = new objc_selector{name};  // selectors live as long as the process
  // The key must view the selector's own string, because the caller's name may not outlive the
  // call.
  rt.selectors.emplace(std::string_view(sel->name), sel);
  return sel;
}

SEL sel_getUid(const char* name) {
  return sel_registerName(name);
}

const char* sel_getName(SEL sel) {
  return sel ? sel->name.c_str() : "<null selector>";
}

BOOL sel_isEqual(SEL a, SEL b) {
  return a == b ? YES : NO;
}

Protocol* objc_getProtocol(const char* name) {
  if (!name) return nullptr;
  Runtime& rt = TheRuntime();
  std::shared_lock guard(rt.lock);
  auto it = rt.protocols.find(name);
  // A protocol still under construction holds its name but is not handed out.
  return it != rt.protocols.end() && it->second->registered ? it->second : nullptr;
}

Protocol* objc_allocateProtocol(const char* name) {
  if (!name) return nullptr;
  Runtime& rt = TheRuntime();
  std::unique_lock guard(rt.lock);
  // Unlike a class, a protocol takes its name on allocation, so a second allocation fails even
  // before the first is registered.
  if (rt.protocols.count(name)) return nullptr;
  Protocol* protocol = new objc_protocol;  // protocols live as long as the process
  protocol->name = name;
  rt.protocols.emplace(name, protocol);
  return protocol;
}

void objc_registerProtocol(Protocol* protocol) {
  if (!protocol) return;
  std::unique_lock guard(TheRuntime().lock);
  protocol->registered = true;
}

void protocol_addProtocol(Protocol* protocol, Protocol* addition) {
  if (!protocol || !addition) return;
  std::unique_lock guard(TheRuntime().lock);
  if (!protocol->registered) protocol->incorporated.push_back(addition);
}

void protocol_addMethodDescription(Protocol* protocol, SEL name, const char* types, BOOL isRequiredMethod,
                                   BOOL isInstanceMethod) {
  if (!protocol || !name) return;
  std::unique_lock guard(TheRuntime().lock);
  if (protocol->registered) return;
  protocol->methods.push_back({name, types ? types : "", isRequiredMethod != NO, isInstanceMethod != NO});
}

const char* protocol_getName(Protocol* protocol) {
  return protocol ? protocol->name.c_str() : nullptr;
}

BOOL protocol_conformsToProtocol(Protocol* protocol, Protocol* other) {
  if (!protocol || !other) return NO;
  std::shared_lock guard(TheRuntime().lock);
  return ProtocolIncludesLocked(protocol, other) ? YES : NO;
}

// Two different objects with the same name count as equal. No lock is needed, as the name is set
// before the protocol is returned to anyone.
BOOL protocol_isEqual(Protocol* a, Protocol* b) {
  if (a == b) return YES;
  return a && b && a->name == b->name ? YES : NO;
}

objc_method_description protocol_getMethodDescription(Protocol* protocol, SEL name, BOOL isRequiredMethod,
                                                      BOOL isInstanceMethod) {
  if (protocol && name) {
    std::shared_lock guard(TheRuntime().lock);
    // Searches the protocol's own descriptions, not those of incorporated protocols. Once the
    // protocol is registered the list no longer changes, so the returned type string stays valid.
    for (auto& d : protocol->methods)
      if (d.name == name && d.required == (isRequiredMethod != NO) && d.instance == (isInstanceMethod != NO))
        return {d.name, const_cast<char*>(d.types.c_str())};
  }
  return {nullptr, nullptr};
}

}  // extern "C"

namespace objc::detail {

void UnrecognizedSelector(id self, Class searched, SEL sel) {
  // The sign follows Objective-C notation: + for a class method, searched in a metaclass, and -
  // for an instance method.
  bool isClass = searched && searched->isMeta;
  std::fprintf(stderr, "%c[%s %s]: unrecognized selector sent to %s %p\n", isClass ? '+' : '-',
               class_getName(searched), sel_getName(sel), isClass ? "class" : "instance",
               static_cast<void*>(self));
  std::abort();
}

}  // namespace objc::detail

// Autorelease pools: one stack per thread. Each open pool is a mark in the
// thread's object list and a token that is unique in the process, so that a
// token from another thread or an already popped pool is never mistaken for
// an open one.
namespace {

// Starts at 1 so that an open pool's token is not null.
std::atomic<uintptr_t> gNextPoolToken{1};

// marks, tokens and owners grow and shrink together, with one entry for each open pool. objects is
// shared: a pool's part runs from its mark to the next pool's mark, or to the end for the
// innermost.
struct PoolStack {
  std::vector<id> objects;
  std::vector<size_t> marks;
  std::vector<uintptr_t> tokens;
  std::vector<id> owners;  // the pool object of each level, freed with it (or null)

  void Push(uintptr_t token, id owner) {
    marks.push_back(objects.size());
    tokens.push_back(token);
    owners.push_back(owner);
  }

  // Releases the objects of every pool from the innermost down to `level`.
  // The state is read afresh at each step: a release may autorelease more
  // objects (they go into the innermost open pool and are released too) or
  // pop pools itself.
  void PopTo(size_t level) {
    SEL release = sel_registerName("release");
    while (marks.size() > level) {
      // With marks 0 and 3 and five objects, popping to level 1 releases the fifth and the fourth,
      // then closes the inner pool and leaves three objects.
      if (objects.size() > marks.back()) {
        id obj = objects.back();
        // Taken off the list before the release, which may itself change the vector and must not
        // find this object again.
        objects.pop_back();
        objc::Send<void>(obj, release);
        continue;
      }
      // The level is closed before its owner is freed, so no open pool refers to freed memory.
      id owner = owners.back();
      marks.pop_back();
      tokens.pop_back();
      owners.pop_back();
      object_dispose(owner);
    }
  }

  // At thread exit, pools still open are drained from the innermost outwards.
  ~PoolStack() { PopTo(0); }
};

PoolStack& ThreadPools() {
  thread_local PoolStack pools;
  return pools;
}

}  // namespace

extern "C" {

void* objc_autoreleasePoolPush(void) {
  return objc::AutoreleasePoolPush(nullptr);
}

void objc_autoreleasePoolPop(void* token) {
  PoolStack& pools = ThreadPools();
  auto value = reinterpret_cast<uintptr_t>(token);
  // Popping an outer pool also closes those opened inside it. Testing before the decrement lets
  // the unsigned counter stop at 0 and skips the loop when no pool is open.
  for (size_t level = pools.tokens.size(); level-- > 0;) {
    if (pools.tokens[level] == value) {
      pools.PopTo(level);
      return;
    }
  }
  objc::Warn("objc: autorelease pool %p is not open on this thread; ignored", token);
}

id objc_autorelease(id obj) {
  if (!obj) return nullptr;
  PoolStack& pools = ThreadPools();
  if (pools.marks.empty()) {
    objc::Warn("objc: object of class %s at %p autoreleased with no pool in place - just leaking",
               object_getClassName(obj), static_cast<void*>(obj));
    return obj;
  }
  // The list's end belongs to the innermost pool. An object autoreleased twice is listed twice and
  // gets two releases.
  pools.objects.push_back(obj);
  return obj;
}

}  // extern "C"

namespace objc {

namespace {
std::atomic<DiagnosticSink> diagnosticSink{nullptr};
}  // namespace

// Returns the previous sink so that the caller can put it back; null sends warnings to stderr
// again.
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink) {
  return diagnosticSink.exchange(sink);
}

void Warn(const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  // Text beyond 1023 characters is cut off, and the result is still terminated.
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  // Loaded once, so the pointer tested is the one called even if another thread swaps the sink
  // meanwhile.
  if (DiagnosticSink sink = diagnosticSink.load())
    sink(text);
  else
    std::fprintf(stderr, "%s\n", text);
}

// owner may be null; otherwise its memory is freed with object_dispose when the pool closes, so
// the caller must not free it as well.
void* AutoreleasePoolPush(id owner) {
  // Relaxed order is enough, because the counter only has to give distinct values and orders no
  // other data.
  uintptr_t token = gNextPoolToken.fetch_add(1, std::memory_order_relaxed);
  ThreadPools().Push(token, owner);
  return reinterpret_cast<void*>(token);
}

}  // namespace objc
