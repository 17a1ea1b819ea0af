/*
 * Builds the NSArray class at run time out of plain functions and wraps its messages in C++ calls.
 * An array keeps its elements in a heap vector, whose pointer sits in an instance variable reached
 * through gObjectsOffset. The vector holds a reference to each element, taken when the array is
 * initialised and given back in Dealloc. The class must be built before an array is made, and
 * NewArray sees to that by calling NSArrayClass.
 */
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/Foundation/NSArray.h>

#include <vector>

namespace {

using pf::foundation::Sel;

// Byte offset of pf_objects within an instance, set when NSArrayClass first runs.
ptrdiff_t gObjectsOffset = 0;

// Returns the slot itself, so that callers can replace the pointer as well as read it. Count,
// ObjectAtIndex and Dealloc accept a null pointer there.
std::vector<id>*& Objects(id self) {
  return *reinterpret_cast<std::vector<id>**>(reinterpret_cast<char*>(self) + gObjectsOffset);
}

// Null entries are skipped and later ones move up: {a, null, b} with count 3 gives an array of 2
// with b at index 1. A null `objects` gives an empty array.
id InitWithObjects(id self, SEL, id const* objects, NSUInteger count) {
  auto* list = new std::vector<id>;
  for (NSUInteger i = 0; objects && i < count; ++i)
    if (objects[i]) list->push_back(objc::Send<id>(objects[i], Sel("retain")));
  delete Objects(self);
  Objects(self) = list;
  return self;
}

NSUInteger Count(id self, SEL) {
  return Objects(self) ? Objects(self)->size() : 0;
}

// The element is returned without an extra retain; the array's own reference keeps it alive.
id ObjectAtIndex(id self, SEL, NSUInteger index) {
  return Objects(self) && index < Objects(self)->size() ? (*Objects(self))[index] : nullptr;
}

void Dealloc(id self, SEL) {
  if (std::vector<id>* list = Objects(self)) {
    for (id object : *list) objc::Send<void>(object, Sel("release"));
    delete list;
  }
  // Comes last, since the superclass frees the object itself. The class is named outright:
  // starting from the object's own class, a subclass instance would find this same function again
  // and recurse.
  pf::foundation::DeallocSuper(self, pf::foundation::NSArrayClass());
}

id ArrayWithObjects(id cls, SEL, id const* objects, NSUInteger count) {
  id array = objc::Send<id>(cls, Sel("alloc"));
  InitWithObjects(array, nullptr, objects, count);
  return objc_autorelease(array);
}

id ArrayWithObject(id cls, SEL, id object) {
  // The address of the parameter is enough, because the elements are copied into the vector during
  // the call. A null object gives an empty array.
  return ArrayWithObjects(cls, nullptr, &object, 1);
}

}  // namespace

namespace pf::foundation {

Class NSArrayClass() {
  // The initialiser of a local static runs once, even when several threads arrive together, so the
  // class is registered a single time.
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSArray", 0);
    // The 3 is the alignment as a power of two, 2^3 = 8 bytes. Instance variables can only be
    // added before the class is registered.
    class_addIvar(c, "pf_objects", sizeof(void*), 3, "^v");
    Add(c, "initWithObjects:count:", InitWithObjects, "@@:^@Q");
    Add(c, "count", Count, "Q@:");
    Add(c, "objectAtIndex:", ObjectAtIndex, "@@:Q");
    Add(c, "dealloc", Dealloc, "v@:");
    // Class methods are instance methods of the metaclass, so the two constructors are added
    // there.
    Class meta = object_getClass(reinterpret_cast<id>(c));
    Add(meta, "arrayWithObjects:count:", ArrayWithObjects, "@@:^@Q");
    Add(meta, "arrayWithObject:", ArrayWithObject, "@@:@");
    objc_registerClassPair(c);
    gObjectsOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_objects"));
    return c;
  }();
  return cls;
}

NSArray* NewArray(id const* objects, NSUInteger count) {
  id array = objc::Send<id>(NSArrayClass(), Sel("alloc"));
  return objc::Send<id, id const*, NSUInteger>(array, Sel("initWithObjects:count:"), objects, count);
}

NSUInteger ArrayCount(NSArray* array) {
  return objc::Send<NSUInteger>(array, Sel("count"));
}

id ArrayObjectAt(NSArray* array, NSUInteger index) {
  return objc::Send<id, NSUInteger>(array, Sel("objectAtIndex:"), index);
}

}  // namespace pf::foundation
