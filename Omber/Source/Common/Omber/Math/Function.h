#pragma once
// The function objects: constants (no variable), curves (one variable) and surfaces (two
// variables). Every function object evaluates itself with `f`, copies itself with `Clone`, names
// its class by a type id (`GetType`) and writes and reads itself as typed named attributes. A
// stored function is rebuilt from its type id through the module's object factory registry: each
// function class has a type record (Runtime::TTypeInfo) and registers a factory for its interface
// while the module loads (OMBER_DEFINE_TYPE_INFO and OMBER_REGISTER_FACTORY in its source file).
//
// Ownership: `Clone` returns a new object that the caller owns and deletes through the interface.
// Reading: an attribute that cannot be read takes the class's default on a full stream; on an
// incremental stream the member keeps its value. `DeSerializeFrom` returns true when every
// attribute was read, otherwise the stream's IsIncremental (a class that differs says so).
//
// Threads: no function object locks. `f` is const, changes nothing, never allocates and may run on
// any thread (the audio thread included) as long as nobody changes the object at the same time;
// setters, `Clone` and the stream operations allocate and are not real-time safe.

#include <Omber/Runtime/TypeInfo.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::Math {

// Anything that maps one double to another.
class IBaseFunction {
 public:
  virtual double f(double x) const = 0;
  virtual ~IBaseFunction() = default;
};

// A storable constant.
class IConstant : public virtual Serialization::ITypeSerializable {
 public:
  virtual double f() const = 0;
  virtual IConstant* Clone() const = 0;
};

// A storable function of one variable (a curve).
class IFunction : public virtual Serialization::ITypeSerializable, public virtual IBaseFunction {
 public:
  double f(double x) const override = 0;
  virtual IFunction* Clone() const = 0;
};

// A storable function of two variables (a surface).
class IBinaryFunction : public virtual Serialization::ITypeSerializable {
 public:
  virtual double f(double x, double y) const = 0;
  virtual IBinaryFunction* Clone() const = 0;
};

// Interface ids: the ids of the interfaces' type records, under which function classes register
// their factories. Stored vocabulary: never change them.
inline constexpr char IConstant_TypeID[] = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
inline constexpr char IFunction_TypeID[] = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
inline constexpr char IBinaryFunction_TypeID[] = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";

}  // namespace Omber::Math

OMBER_DECLARE_TYPE_INFO(Omber::Math::IConstant);
OMBER_DECLARE_TYPE_INFO(Omber::Math::IFunction);
OMBER_DECLARE_TYPE_INFO(Omber::Math::IBinaryFunction);

// Defines the type record of a function class and registers its factory under INTERFACE (one of
// the three interfaces above), at global scope in the class's source file.
#define OMBER_REGISTER_FUNCTION_CLASS(TYPE, INTERFACE, NAME, ID) \
  OMBER_DEFINE_TYPE_INFO(TYPE, NAME, ID);                        \
  OMBER_REGISTER_FACTORY(TYPE, INTERFACE)
