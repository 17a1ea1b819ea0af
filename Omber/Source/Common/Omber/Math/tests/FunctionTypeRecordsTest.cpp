// Type records, factories and the stored form of every function class: each one is rebuilt from its
// type id through an XML data object and evaluates as before.
#include <Omber/Math/BinaryFunctionComposition.h>
#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/BinaryFunctionProxy.h>
#include <Omber/Math/BinaryFunctionsCombination.h>
#include <Omber/Math/Constant.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantComposition.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/ConstantsCombination.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Math/FunctionProxy.h>
#include <Omber/Math/FunctionsCombination.h>
#include <Omber/Math/FunctionsComposition.h>
#include <Omber/Math/FunctionsOperation.h>
#include <Omber/Math/SweptCurvesFunction.h>
#include <Omber/Math/SweptValuesFunction.h>
#include <Omber/Runtime/ObjectFactory.h>

#include "FunctionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Omber::Math {
namespace {

using Runtime::TTypeInfo;

// Expected name and id of a class beside the ones its type record really holds, plus the id of the
// one interface it should be built under.
struct Record {
  char const* name;
  char const* id;
  char const* actualName;
  char const* actualId;
  char const* interfaceId;
};

// NAME and ID are typed out by hand rather than taken from the type record, so a changed record
// shows up as a mismatch. Stored data refers to classes by these ids.
#define OMBER_RECORD(TYPE, INTERFACE, NAME, ID)                                    \
  Record {                                                                         \
    NAME, ID, TTypeInfo<TYPE>::name, TTypeInfo<TYPE>::id, TTypeInfo<INTERFACE>::id \
  }

// Tries each of the 17 classes under all three interfaces: of the 51 builds, 17 must succeed and
// 34 must return null.
TEST(FunctionTypeRecords, EveryClassHasItsNameAndIdAndBuildsUnderItsInterface) {
  Record const records[] = {
      OMBER_RECORD(CConstant, IConstant, "CConstant", "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}"),
      OMBER_RECORD(CConstantComposition, IConstant, "CConstantComposition",
                   "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}"),
      OMBER_RECORD(CConstantsCombination, IConstant, "CConstantsCombination",
                   "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}"),
      OMBER_RECORD(CConstantFunction, IFunction, "CConstantFunction",
                   "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}"),
      OMBER_RECORD(CConstantBinaryFunction, IBinaryFunction, "CConstantBinaryFunction",
                   "{D21815E0-885C-4996-B493-90E08E953055}"),
      OMBER_RECORD(CFunctionProxy, IFunction, "CFunctionProxy", "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}"),
      OMBER_RECORD(CBinaryFunctionProxy, IBinaryFunction, "CBinaryFunctionProxy",
                   "{3F409A8F-20F5-4531-80DA-99441215C125}"),
      OMBER_RECORD(CFunctionsCombination, IFunction, "CFunctionsCombination",
                   "{FA439331-DF20-4e00-8922-1FEEE83F9B39}"),
      OMBER_RECORD(CBinaryFunctionsCombination, IBinaryFunction, "CBinaryFunctionsCombination",
                   "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}"),
      OMBER_RECORD(CBinaryFunctionComposition, IBinaryFunction, "CBinaryFunctionComposition",
                   "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}"),
      OMBER_RECORD(CFunctionsComposition, IFunction, "CFunctionsComposition",
                   "{C6B18AB7-10C4-46c3-975E-91255060ECA9}"),
      OMBER_RECORD(CFunctionsSum, IFunction, "CFunctionsSum", "{B8280134-87FF-44ae-809E-1B645160B214}"),
      OMBER_RECORD(CFunctionsDiff, IFunction, "CFunctionsDiff", "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}"),
      OMBER_RECORD(CFunctionsProduct, IFunction, "CFunctionsProduct",
                   "{3D5E106B-C306-476c-8817-24E755168A5C}"),
      OMBER_RECORD(CFunctionsRatio, IFunction, "CFunctionsRatio", "{41B8F3B2-540C-4c85-B874-FFA435C71129}"),
      OMBER_RECORD(CSweptValues, IFunction, "CSweptValues", "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}"),
      OMBER_RECORD(CSweptCurvesFunction, IBinaryFunction, "CSweptCurvesFunction",
                   "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}"),
  };
  EXPECT_STREQ(TTypeInfo<IConstant>::id, "{EAD44198-7EE3-4880-BC12-476597EF40AA}");
  EXPECT_STREQ(TTypeInfo<IFunction>::id, "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}");
  EXPECT_STREQ(TTypeInfo<IBinaryFunction>::id, "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}");
  char const* const interfaces[] = {IConstant_TypeID, IFunction_TypeID, IBinaryFunction_TypeID};
  for (Record const& record : records) {
    EXPECT_STREQ(record.actualName, record.name);
    EXPECT_STREQ(record.actualId, record.id) << record.name;
    for (char const* interfaceId : interfaces) {
      void* built = Runtime::Utils::BuildObjectWithType(record.id, interfaceId);
      // Compared as text, since the record's id comes from the type record and may lie at another
      // address than the constant in the array.
      if (std::string(interfaceId) != record.interfaceId) {
        EXPECT_EQ(built, nullptr) << record.name;
        continue;
      }
      // An assertion rather than an expectation, because the code below dereferences the object.
      ASSERT_NE(built, nullptr) << record.name;
      if (interfaceId == IConstant_TypeID) {
        // The untyped pointer refers to the interface that was asked for, so each branch casts to
        // exactly that type. The unique_ptr then deletes the object through the interface.
        std::unique_ptr<IConstant> object(static_cast<IConstant*>(built));
        EXPECT_STREQ(object->GetType(), record.id);
      } else if (interfaceId == IFunction_TypeID) {
        std::unique_ptr<IFunction> object(static_cast<IFunction*>(built));
        EXPECT_STREQ(object->GetType(), record.id);
      } else {
        std::unique_ptr<IBinaryFunction> object(static_cast<IBinaryFunction*>(built));
        EXPECT_STREQ(object->GetType(), record.id);
      }
    }
  }
}

// Live counts show whether the object was really destroyed, in addition to what the factory
// returns.
TEST(FunctionTypeRecords, DestroyingThroughAnotherInterfaceLeavesTheObjectAlive) {
  int const before = Testing::CCountedFunction::Live();
  // Held by a raw pointer because the factory is to destroy it; a smart pointer would delete it a
  // second time.
  auto* object = new Testing::CCountedFunction(2.0);
  auto const& factory = Runtime::TStaticFactory<Testing::CCountedFunction, IFunction>::GetInstance();
  // The object is passed as IFunction*, the interface of this factory. IFunction is a virtual
  // base, so its address may differ from that of the whole object.
  EXPECT_FALSE(factory.DestroyObjectWithType(IBinaryFunction_TypeID, static_cast<IFunction*>(object)));
  EXPECT_EQ(Testing::CCountedFunction::Live(), before + 1);
  EXPECT_EQ(object->f(3.0), 6.0);
  // After this call `object` dangles, so just the counter may be checked.
  EXPECT_TRUE(factory.DestroyObjectWithType(IFunction_TypeID, static_cast<IFunction*>(object)));
  EXPECT_EQ(Testing::CCountedFunction::Live(), before);
}

// Each stored object is rebuilt from its type id, evaluates exactly as before, and writes the same
// stored text again.
template <class I, class Evaluate>
void ExpectRoundTrip(I const& object, Evaluate evaluate) {
  std::string text;
  std::unique_ptr<I> rebuilt = Testing::RoundTripXml(object, &text);
  // The XML text is printed on failure, since a null result alone does not tell which step of the
  // round trip went wrong.
  ASSERT_NE(rebuilt, nullptr) << text;
  EXPECT_STREQ(rebuilt->GetType(), object.GetType());
  // Receives the original first and the rebuilt object second; the helpers below print the type id
  // of the first.
  evaluate(object, *rebuilt);
  // Writing the rebuilt object again catches lost state that does not show at the few sampled
  // points.
  EXPECT_EQ(Testing::StoredText(*rebuilt), text);
}

// The comparison is exact, so numbers must survive the trip through text without rounding.
// Infinities compare equal, but a NaN at a sample point would fail the test, so curves passed here
// must avoid it.
void SameCurve(IFunction const& a, IFunction const& b) {
  for (double x : {-3.0, -1.0, -0.25, 0.0, 0.5, 2.0, 5.0})
    EXPECT_EQ(a.f(x), b.f(x)) << a.GetType() << " at " << x;
}

// Compares exactly on a grid of 4 by 3 points, with the same ban on NaN results as for curves.
void SameSurface(IBinaryFunction const& a, IBinaryFunction const& b) {
  for (double x : {-2.0, -0.5, 0.0, 1.5})
    for (double y : {-1.0, 0.0, 3.0})
      EXPECT_EQ(a.f(x, y), b.f(x, y)) << a.GetType() << " at " << x << ", " << y;
}

TEST(FunctionTypeRecords, EveryConstantRoundTripsThroughXml) {
  // A constant takes no argument, so one comparison covers its whole value.
  auto const same = [](IConstant const& a, IConstant const& b) { EXPECT_EQ(a.f(), b.f()) << a.GetType(); };
  ExpectRoundTrip<IConstant>(CConstant(2.5), same);
  ExpectRoundTrip<IConstant>(
      CConstantComposition(*FunctionObjectsLibrary::Square().Clone(), *new CConstant(3.0), Core::kOwned),
      same);
  // A difference changes sign when its operands are swapped, so reading the two constants back in
  // the wrong order would be noticed.
  ExpectRoundTrip<IConstant>(
      CConstantsCombination(*new CConstant(2.0), *new CConstant(5.0),
                            *BinaryFunctionObjectsLibrary::Difference().Clone(), Core::kOwned),
      same);
}

TEST(FunctionTypeRecords, EveryCurveRoundTripsThroughXml) {
  ExpectRoundTrip<IFunction>(CConstantFunction(1.5), SameCurve);
  ExpectRoundTrip<IFunction>(CFunctionProxy(FunctionObjectsLibrary::Square().Clone(), Core::kOwned),
                             SameCurve);
  // The temporary unique_ptr lives until the end of the full statement, so the reference stays
  // valid throughout the call.
  ExpectRoundTrip<IFunction>(*Testing::Linear(2.0, 1.0), SameCurve);

  CFunctionsComposition composition(2, Core::kOwned);
  // release() hands the curve to the composition, which deletes it because it was created with
  // kOwned. At x = 2 the chain gives (2 + 1) squared = 9.
  composition.SetFunctionAt(0, Testing::Linear(1.0, 1.0).release());
  composition.SetFunctionAt(1, FunctionObjectsLibrary::Square().Clone());
  ExpectRoundTrip<IFunction>(composition, SameCurve);

  // Ownership is set before any entry is stored, as the entries are heap objects the aggregate has
  // to delete. Entry 1 stays empty, so each operation also stores and reads back a null item.
  auto const fill = [](TNFunctionsAggregate<IFunction>& operation) {
    operation.SetOwnership(Core::kOwned);
    operation.SetCount(3);
    // x + 4 is not zero at x = 0, so the ratio there is 4 / 0, an infinity that compares equal,
    // and not 0 / 0, a NaN that would fail.
    operation.SetFunctionAt(0, Testing::Linear(1.0, 4.0).release());
    operation.SetFunctionAt(2, FunctionObjectsLibrary::Square().Clone());
  };
  CFunctionsSum sum;
  CFunctionsDiff diff;
  CFunctionsProduct product;
  CFunctionsRatio ratio;
  // The casts give the braced list a single element type; without them the four different pointer
  // types would not compile in this loop.
  for (TNFunctionsAggregate<IFunction>* operation : {static_cast<TNFunctionsAggregate<IFunction>*>(&sum),
                                                     static_cast<TNFunctionsAggregate<IFunction>*>(&diff),
                                                     static_cast<TNFunctionsAggregate<IFunction>*>(&product),
                                                     static_cast<TNFunctionsAggregate<IFunction>*>(&ratio)}) {
    fill(*operation);
    ExpectRoundTrip<IFunction>(*operation, SameCurve);
  }

  CSweptValues swept;
  swept.Init(4);
  swept.SetDuration(2.0);
  swept.SetDefaultValue(-1.0);
  // Pushes the six pairs (0, 0), (0.5, 1), (1, 4), (1.5, 9), (2, 16) and (2.5, 25), two more than
  // the number given to Init.
  for (int i = 0; i < 6; ++i) swept.PushValue(0.5 * i, i * i);
  ExpectRoundTrip<IFunction>(swept, SameCurve);
}

TEST(FunctionTypeRecords, EverySurfaceRoundTripsThroughXml) {
  ExpectRoundTrip<IBinaryFunction>(CConstantBinaryFunction(-4.0), SameSurface);
  ExpectRoundTrip<IBinaryFunction>(
      CBinaryFunctionProxy(BinaryFunctionObjectsLibrary::Max().Clone(), Core::kOwned), SameSurface);
  ExpectRoundTrip<IBinaryFunction>(
      CBinaryFunctionsCombination(*BinaryFunctionObjectsLibrary::X().Clone(),
                                  *BinaryFunctionObjectsLibrary::Y().Clone(),
                                  *BinaryFunctionObjectsLibrary::Difference().Clone(), Core::kOwned),
      SameSurface);
  ExpectRoundTrip<IBinaryFunction>(
      CBinaryFunctionComposition(*FunctionObjectsLibrary::Square().Clone(),
                                 *BinaryFunctionObjectsLibrary::Sum().Clone(), Core::kOwned),
      SameSurface);

  CSweptCurvesFunction swept;
  swept.Init(4);
  swept.SetDefaultValue(CConstantFunction(7.0));
  // The pushed curves, like the default value above, are temporaries that die with their
  // statement, while the swept function is evaluated later. The test therefore relies on both
  // calls keeping a copy. Curve i is i * x - i, so the five curves all differ.
  for (int i = 0; i < 5; ++i) swept.PushCurve(i, *Testing::Linear(i, -i));
  ExpectRoundTrip<IBinaryFunction>(swept, SameSurface);
}

}  // namespace
}  // namespace Omber::Math
