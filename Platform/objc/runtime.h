#pragma once
// A small class run time of our own with the C names of the Objective-C run time.
//
// Classes are created, registered and disposed of at run time; methods are C
// functions taking (self, _cmd, arguments...) with a type-encoding string;
// instance variables live at fixed offsets in the instance; protocols can be
// created at run time. Messages are sent through the typed templates of
// <Platform/objc/message.h> (objc::Send<R>, objc::SendSuper<R>) in place of
// objc_msgSend.
//
// The run time lives in the shared library pfsystem, so a host and every
// module loaded into it share one class and selector registry.
//
// Thread safety: every function may be called from any thread. Building one
// class (allocate, add, register) is expected to happen on one thread; a class
// must not be disposed of while instances of it, or messages to them, exist.

#include <cstddef>
#include <cstdint>

struct objc_class;
struct objc_object;
struct objc_selector;
struct objc_method;
struct objc_ivar;
struct objc_protocol;

typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef struct objc_selector* SEL;
typedef struct objc_method* Method;
typedef struct objc_ivar* Ivar;
typedef struct objc_protocol Protocol;
// A method implementation, cast to its real signature R (*)(id, SEL, A...) when called.
typedef void (*IMP)(void);
typedef signed char BOOL;

#define YES ((BOOL)1)
#define NO ((BOOL)0)
#define nil nullptr
#define Nil nullptr

// Every object starts with the pointer to its class; a class is an object whose
// class is its metaclass.
struct objc_object {
  Class isa;
};

// The receiver and the class where the method search starts, for SendSuper.
struct objc_super {
  id receiver;
  Class super_class;
};

struct objc_method_description {
  SEL name;
  char* types;
};

extern "C" {

// Classes by name: only registered classes are found. objc_getClass and
// objc_lookUpClass are the same here (there is no class loading callback).
Class objc_getClass(const char* name);
Class objc_lookUpClass(const char* name);
Class objc_getMetaClass(const char* name);

// Creates a class and its metaclass under `name` (superclass may be Nil for a
// new root class). Returns Nil for a null name or when a registered class
// already has that name. extraBytes is reserved for class storage and ignored.
Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes);
// Makes an allocated class visible by name. A class whose name is taken by
// another registered class stays unregistered (a warning is written).
void objc_registerClassPair(Class cls);
// Destroys a class and its metaclass, and takes it out of the registry.
void objc_disposeClassPair(Class cls);

const char* class_getName(Class cls);  // "nil" for Nil
Class class_getSuperclass(Class cls);
BOOL class_isMetaClass(Class cls);
size_t class_getInstanceSize(Class cls);

// Adds a method; NO when the class itself already has one for that selector
// (inherited methods may be overridden).
BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types);
// Sets the method's implementation (adding the method when the class has none
// of its own) and returns the implementation it replaced, or null.
IMP class_replaceMethod(Class cls, SEL name, IMP imp, const char* types);
Method class_getInstanceMethod(Class cls, SEL name);
// The methods the class itself defines (not its superclasses'), in a malloc'd
// array the caller frees; the count in *outCount when given. Null when none.
Method* class_copyMethodList(Class cls, unsigned int* outCount);
Method class_getClassMethod(Class cls, SEL name);
// The implementation that a message to an instance of cls runs, or null when
// instances do not respond to the selector.
IMP class_getMethodImplementation(Class cls, SEL name);
BOOL class_respondsToSelector(Class cls, SEL name);

SEL method_getName(Method m);
IMP method_getImplementation(Method m);
const char* method_getTypeEncoding(Method m);
IMP method_setImplementation(Method m, IMP imp);

// Instance variables: added only between allocation and registration, not to a
// metaclass; alignment is the log2 of the alignment in bytes. NO when the name
// is taken in the class or its superclasses.
BOOL class_addIvar(Class cls, const char* name, size_t size, uint8_t alignment, const char* types);
Ivar class_getInstanceVariable(Class cls, const char* name);
const char* ivar_getName(Ivar v);
const char* ivar_getTypeEncoding(Ivar v);
ptrdiff_t ivar_getOffset(Ivar v);

// Protocols: NO when the class already adopts the protocol.
BOOL class_addProtocol(Class cls, Protocol* protocol);
// Whether the class itself (not its superclasses) adopts the protocol or a
// protocol that incorporates it.
BOOL class_conformsToProtocol(Class cls, Protocol* protocol);

// Instances: zero-filled memory of the class's instance size plus extraBytes.
id class_createInstance(Class cls, size_t extraBytes);
id object_dispose(id obj);
Class object_getClass(id obj);
// Changes the object's class and returns the previous one (Nil for nil).
Class object_setClass(id obj, Class cls);
const char* object_getClassName(id obj);
void* object_getIndexedIvars(id obj);
id object_getIvar(id obj, Ivar ivar);
void object_setIvar(id obj, Ivar ivar, id value);
// Pointer-sized instance variables by name.
Ivar object_setInstanceVariable(id obj, const char* name, void* value);
Ivar object_getInstanceVariable(id obj, const char* name, void** outValue);

// Selectors are interned names: equal names give the same SEL.
SEL sel_registerName(const char* name);
SEL sel_getUid(const char* name);
const char* sel_getName(SEL sel);
BOOL sel_isEqual(SEL a, SEL b);

// Protocols created at run time: objc_allocateProtocol returns null when a
// protocol of that name exists (allocated or registered).
Protocol* objc_getProtocol(const char* name);
Protocol* objc_allocateProtocol(const char* name);
void objc_registerProtocol(Protocol* protocol);
void protocol_addProtocol(Protocol* protocol, Protocol* addition);
void protocol_addMethodDescription(Protocol* protocol, SEL name, const char* types, BOOL isRequiredMethod,
                                   BOOL isInstanceMethod);
const char* protocol_getName(Protocol* protocol);
BOOL protocol_conformsToProtocol(Protocol* protocol, Protocol* other);
BOOL protocol_isEqual(Protocol* a, Protocol* b);
// The description of a method the protocol declares, {nullptr, nullptr} when none.
objc_method_description protocol_getMethodDescription(Protocol* protocol, SEL name, BOOL isRequiredMethod,
                                                      BOOL isInstanceMethod);

// Per-thread autorelease pools. Push returns a token for Pop; Pop sends
// `release` to every object autoreleased since, newest first, including those
// of pools pushed later and not yet popped. A token that does not belong to the
// calling thread's open pools is ignored with a warning.
void* objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void* token);
// Adds the object to the calling thread's innermost pool; with no pool it is
// leaked with a warning. Returns the object.
id objc_autorelease(id obj);
}

namespace objc {

// The platform's diagnostics (misuse that the platform ignores, such as an
// unrecognized selector or a retained pool), one line each: on the standard
// error stream unless a sink is set. The framework's diagnostic log sets a
// sink while a log is installed. SetDiagnosticSink returns the previous sink
// (null: the standard error stream). Any thread; the sink is called on the
// reporting thread and must stay loaded while it is set.
using DiagnosticSink = void (*)(const char* text);
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);
__attribute__((format(printf, 1, 2))) void Warn(const char* format, ...);

// objc_autoreleasePoolPush for a pool object: `owner` is disposed of
// (object_dispose) when its pool is popped, by its own Pop or an outer one.
void* AutoreleasePoolPush(id owner);

}  // namespace objc
