#pragma once
// The two-variable functions of the scalar library as storable function objects.
//
// TBinaryFunction<F> turns a library function F(x, y) into an IBinaryFunction, a class of its own
// with its own type name ("TBinaryFunction<&FunctionsLibrary::" + name + ">") and type id,
// registered with the factory registry while the module loads. The wrappers hold no state.
//
// BinaryFunctionObjectsLibrary::<Name>() returns the one process-wide instance of each wrapper,
// built on the first call (thread-safe) and never deleted; callers never delete it and take a
// Clone() when they need an object of their own.
//
// Threads: `f` may run on any thread at once and is real-time safe; `Clone` allocates.

#include <Omber/Math/Function.h>
#include <Omber/Math/FunctionsLibrary.h>
#include <Omber/Runtime/TypeInfo.h>

namespace Omber::Math {

using BinaryFunctionPointer = double (*)(double, double);

template <BinaryFunctionPointer F>
class TBinaryFunction : public IBinaryFunction {
 public:
  TBinaryFunction() = default;
  TBinaryFunction(TBinaryFunction const&) = default;

  double f(double x, double y) const override { return F(x, y); }
  IBinaryFunction* Clone() const override { return new TBinaryFunction(*this); }
  char const* GetType() const override { return Runtime::TTypeInfo<TBinaryFunction>::id; }
  // No content: writing succeeds without writing anything; stored content is ignored.
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(Serialization::IReadDataStream const&) override { return true; }
};

}  // namespace Omber::Math

// The wrapped two-variable functions in registration order: name and type id.
#define OMBER_MATH_BINARY_FUNCTIONS(ENTRY)                          \
  ENTRY(Average, "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}")          \
  ENTRY(Max, "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}")              \
  ENTRY(Min, "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}")              \
  ENTRY(Sum, "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}")              \
  ENTRY(Difference, "{B32E9916-D75D-4a9f-B240-C07B49A87E16}")       \
  ENTRY(Product, "{6CD1764A-CCA1-4872-B522-E5D286388A08}")          \
  ENTRY(Power, "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}")            \
  ENTRY(Division, "{B5669294-5F80-4c67-B405-5D4B61363532}")         \
  ENTRY(Module, "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}")           \
  ENTRY(Distance, "{9704DD1D-629D-45ea-AB62-D54657D47EC9}")         \
  ENTRY(Equality, "{63B8D979-D152-438a-87B6-B48231AA2B6E}")         \
  ENTRY(NotEqual, "{BA4B3571-18B4-41af-90BE-C43889CFB186}")         \
  ENTRY(LowerThan, "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}")        \
  ENTRY(LowerThanEqual, "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}")   \
  ENTRY(GreaterThan, "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}")      \
  ENTRY(GreaterThanEqual, "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}") \
  ENTRY(And, "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}")              \
  ENTRY(Or, "{31547569-62DE-4f2d-817B-E272ACD7E188}")               \
  ENTRY(Modulo, "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}")           \
  ENTRY(X, "{665E9CCB-3130-40d1-A010-CF45501EF826}")                \
  ENTRY(Y, "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}")                \
  ENTRY(BitValue, "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}")

#define OMBER_MATH_DECLARE_BINARY(NAME, ID) \
  OMBER_DECLARE_TYPE_INFO(Omber::Math::TBinaryFunction<&Omber::Math::FunctionsLibrary::NAME>);
OMBER_MATH_BINARY_FUNCTIONS(OMBER_MATH_DECLARE_BINARY)
#undef OMBER_MATH_DECLARE_BINARY

namespace Omber::Math::BinaryFunctionObjectsLibrary {

// The shared instance of each wrapper: read-only, process-wide, never deleted by anyone.
#define OMBER_MATH_DECLARE_BINARY(NAME, ID) IBinaryFunction const& NAME();
OMBER_MATH_BINARY_FUNCTIONS(OMBER_MATH_DECLARE_BINARY)
#undef OMBER_MATH_DECLARE_BINARY

}  // namespace Omber::Math::BinaryFunctionObjectsLibrary
