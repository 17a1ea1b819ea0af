#pragma once
// The one-variable functions of the scalar library as storable function objects.
//
// TFunction<F> turns a library function F into an IFunction. Each instance is a class of its own
// with its own type name ("TFunction<&FunctionsLibrary::" + name + ">") and type id, registered
// with the factory registry while the module loads, so that a stored library function (its type id
// and an empty content) is rebuilt from its type id alone. The wrappers hold no state: all
// instances of one wrapper are interchangeable.
//
// FunctionObjectsLibrary::<Name>() returns the one process-wide instance of each wrapper, built on
// the first call (thread-safe) and never deleted. Callers may refer to it without owning it (the
// proxies' and compositions' defaults do so) and never delete it; a caller that needs an object of
// its own takes a Clone().
//
// Threads: `f` of a wrapper and of a shared instance may run on any thread at once and is real-time
// safe; `Clone` allocates.

#include <Omber/Math/Function.h>
#include <Omber/Math/FunctionsLibrary.h>
#include <Omber/Runtime/TypeInfo.h>

namespace Omber::Math {

using UnaryFunctionPointer = double (*)(double);

template <UnaryFunctionPointer F>
class TFunction : public virtual IFunction {
 public:
  TFunction() = default;
  TFunction(TFunction const&) = default;

  double f(double x) const override { return F(x); }
  IFunction* Clone() const override { return new TFunction(*this); }
  char const* GetType() const override { return Runtime::TTypeInfo<TFunction>::id; }
  // A wrapper has no content: writing succeeds without writing anything, and whatever a stream
  // holds under the wrapper's entry is ignored.
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(Serialization::IReadDataStream const&) override { return true; }
};

}  // namespace Omber::Math

// The wrapped one-variable functions in registration order: name and type id.
#define OMBER_MATH_UNARY_FUNCTIONS(ENTRY)                            \
  ENTRY(Identity, "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}")          \
  ENTRY(Negate, "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}")            \
  ENTRY(Square, "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}")            \
  ENTRY(SquareRoot, "{9BA5267D-D300-4315-8C25-BDF46423F139}")        \
  ENTRY(SignedSquare, "{9753A270-3E4D-48B8-AA98-37483A960268}")      \
  ENTRY(SignedSquareRoot, "{44A1E876-9610-4AF3-8684-D90A779E2E7B}")  \
  ENTRY(NormSymSquare, "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}")     \
  ENTRY(NormSymSquareRoot, "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}") \
  ENTRY(Exp, "{40211AEA-B310-4254-BE94-B7E5B99CE707}")               \
  ENTRY(Log, "{7367BBAB-A156-48b9-A512-4F1912C56839}")               \
  ENTRY(NormExp, "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}")           \
  ENTRY(NormLog, "{94E073D9-BACD-49be-B08C-A70980F5E84E}")           \
  ENTRY(NormExp1, "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}")          \
  ENTRY(NormLog1, "{10DF14BD-357A-4458-905B-369AD2FD8B21}")          \
  ENTRY(NormExp2, "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}")          \
  ENTRY(NormLog2, "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}")          \
  ENTRY(NormExp3, "{F9CA1474-22AE-400b-AFC8-D9A077738A81}")          \
  ENTRY(NormLog3, "{7F4CF089-3DF2-40e4-83F3-736603B40160}")          \
  ENTRY(TodB, "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}")              \
  ENTRY(FromdB, "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}")            \
  ENTRY(Not, "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}")               \
  ENTRY(Cos, "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}")               \
  ENTRY(Sin, "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}")               \
  ENTRY(Tan, "{4E0F4888-B561-4e5a-9563-315B667D1E18}")               \
  ENTRY(Cosh, "{83C7C189-D7BB-4b92-899F-892D82545E44}")              \
  ENTRY(Sinh, "{07429AE8-D018-4df8-B2F3-C9534773818F}")              \
  ENTRY(Tanh, "{37350F24-0D6A-43ac-BAF2-EC78838DA237}")              \
  ENTRY(Floor, "{D40F8690-718C-4618-8C0F-0557C0DE4093}")             \
  ENTRY(Ceil, "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}")              \
  ENTRY(Round, "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}")             \
  ENTRY(Abs, "{7D162F87-5903-4052-9DE6-1A40211A5812}")

#define OMBER_MATH_DECLARE_UNARY(NAME, ID) \
  OMBER_DECLARE_TYPE_INFO(Omber::Math::TFunction<&Omber::Math::FunctionsLibrary::NAME>);
OMBER_MATH_UNARY_FUNCTIONS(OMBER_MATH_DECLARE_UNARY)
#undef OMBER_MATH_DECLARE_UNARY

namespace Omber::Math::FunctionObjectsLibrary {

// The shared instance of each wrapper: read-only, process-wide, never deleted by anyone.
#define OMBER_MATH_DECLARE_UNARY(NAME, ID) IFunction const& NAME();
OMBER_MATH_UNARY_FUNCTIONS(OMBER_MATH_DECLARE_UNARY)
#undef OMBER_MATH_DECLARE_UNARY

}  // namespace Omber::Math::FunctionObjectsLibrary
