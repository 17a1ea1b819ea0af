#pragma once
// Run-time type records. Objects that are stored or handed across module boundaries are named by
// type ids rather than by language type information: every such type T has a record
// TTypeInfo<T> with its class name and its type id, a 38-character GUID string in braces
// ("{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}"). Ids are compared byte for byte, letter case included;
// they are written into stored data and must never change.
//
// A type gets its record in two steps:
//   - beside its declaration (in a header):   OMBER_DECLARE_TYPE_INFO(CMyClass)
//   - in exactly one source file:             OMBER_DEFINE_TYPE_INFO(CMyClass, "CMyClass", "{...}")
// The definition is constant-initialised, so a record's name and id can be read from any static
// initialiser, whatever the order in which the module's source files are initialised. A type whose
// name contains a comma is given through an alias (`using X = TPair<A, B>;`).
//
// Thread safety: records are immutable; every operation may be called from any thread and is
// real-time safe (GetInstance only builds the record on its first call).

namespace Omber::Runtime {

class IRTTypeInfo {
 public:
  virtual char const* GetName() const = 0;
  virtual char const* GetId() const = 0;
  virtual ~IRTTypeInfo() = default;
};

template <class T>
class TTypeInfo : public IRTTypeInfo {
 public:
  // The class name (unqualified, or relative to the framework's namespace) and the type id.
  // Defined per type with OMBER_DEFINE_TYPE_INFO; a type without a record fails to link.
  static char const* const name;
  static char const* const id;

  char const* GetName() const override { return name; }
  char const* GetId() const override { return id; }

  // The one record of T, built on the first call (thread-safe).
  static TTypeInfo const& GetInstance() {
    static TTypeInfo const instance;
    return instance;
  }
};

}  // namespace Omber::Runtime

// Declares the record of TYPE (at global scope, after TYPE is declared).
#define OMBER_DECLARE_TYPE_INFO(TYPE)                        \
  template <>                                                \
  char const* const ::Omber::Runtime::TTypeInfo<TYPE>::name; \
  template <>                                                \
  char const* const ::Omber::Runtime::TTypeInfo<TYPE>::id

// Defines the record of TYPE (at global scope, in one source file) with its name and id literals.
#define OMBER_DEFINE_TYPE_INFO(TYPE, NAME, ID)                                \
  template <>                                                                 \
  constinit char const* const ::Omber::Runtime::TTypeInfo<TYPE>::name = NAME; \
  template <>                                                                 \
  constinit char const* const ::Omber::Runtime::TTypeInfo<TYPE>::id = ID
