/*
 * Exercises conditional formula objects for constants, curves and surfaces through evaluation,
 * factory construction, cloning and serialization. A conditional holds a condition and two
 * alternatives, stored as func1, func2 and func3, and an ownership flag that decides whether it
 * deletes them. The reading tests fill a CMemDataObject first, then deserialize from it directly
 * for a full read or through the view below for an incremental one. A missing part becomes the
 * class default and the read returns false in the first mode; in the second the part already held
 * stays and the read returns true.
 */
#include <Omber/AppEngine/Formula/FormulaIf.h>

#include <Omber/Math/BinaryFunctionObjectsLibrary.h>
#include <Omber/Math/Constant.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/FunctionObjectsLibrary.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/TypeSerializer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Math::CBinaryFunctionsIf;
using Omber::Math::CConstant;
using Omber::Math::CConstantFunction;
using Omber::Math::CConstantsIf;
using Omber::Math::CFunctionsIf;
using Omber::Math::IBinaryFunction;
using Omber::Math::IConstant;
using Omber::Math::IFunction;
using Omber::Runtime::TTypeInfo;
using Omber::Serialization::CMemDataObject;
using Omber::Serialization::IDeSerialize;
using Omber::Serialization::IReadDataStream;

namespace Library = Omber::Math::FunctionObjectsLibrary;
namespace BinaryLibrary = Omber::Math::BinaryFunctionObjectsLibrary;

namespace {

// A read stream that forwards to another one but reports itself, and every
// nested stream read through it, as incremental.
class CIncrementalView : public virtual IReadDataStream {
 public:
  // Holds just a reference, so the wrapped stream must outlive the view.
  explicit CIncrementalView(const IReadDataStream& inner) : inner_(inner) {}
  bool IsIncremental() const override { return true; }
  bool ReadAttribute(const char* name, bool& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(const char* name, int& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(const char* name, long long& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(const char* name, float& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(const char* name, double& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(const char* name, char*& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(const char* name, unsigned char*& data, int& size) const override {
    return inner_.ReadAttribute(name, data, size);
  }
  bool ReadAttribute(const char* name, unsigned char*& data, unsigned long& size) const override {
    return inner_.ReadAttribute(name, data, size);
  }
  // The inner stream hands the object a nested stream of its own. Passing the object straight on
  // would show it that stream's own IsIncremental answer, so a wrapper goes in its place.
  bool ReadAttribute(const char* name, IDeSerialize& object) const override {
    CNested nested(object);
    return inner_.ReadAttribute(name, nested);
  }
  bool ReadBinaryAttribute(const char* name, unsigned char* buffer, unsigned long& size) const override {
    return inner_.ReadBinaryAttribute(name, buffer, size);
  }
  const Omber::Containers::IConstNamedAttributes* GetReadMetadata() const override {
    return inner_.GetReadMetadata();
  }

 private:
  // Takes the real object's place during one nested read and wraps the stream it receives in a new
  // view. That view wraps its own object reads in the same way, so the incremental answer reaches
  // any depth of nesting.
  class CNested : public virtual IDeSerialize {
   public:
    explicit CNested(IDeSerialize& object) : object_(object) {}
    bool DeSerializeFrom(const IReadDataStream& stream) override {
      // The view lives on the stack for this call, so the object must not keep a reference to the
      // stream it reads from.
      CIncrementalView view(stream);
      return object_.DeSerializeFrom(view);
    }

   private:
    IDeSerialize& object_;
  };

  const IReadDataStream& inner_;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes ownership of the object the factory returns. The cast is unchecked; it holds because the
// requested interface id and the target type both come from I. A null from the factory becomes an
// empty pointer, which callers can test for.
template <class I>
std::unique_ptr<I> BuildFromRegistry(const char* typeId) {
  return std::unique_ptr<I>(
      static_cast<I*>(Omber::Runtime::Utils::BuildObjectWithType(typeId, TTypeInfo<I>::id)));
}

TEST(FormulaIf, ChoosesTheSecondPartOnlyWhenTheConditionIsNeitherZeroNorNaN) {
  const CConstant yes(10), no(20);
  // Sign and size do not matter: a test against zero with a tolerance would fail on 1e-300.
  for (double condition : {1.0, -1.0, 1e-300, std::numeric_limits<double>::infinity()}) {
    const CConstant test(condition);
    // The parts are stack objects, so the conditional must not own them; kOwned would make it
    // delete them.
    EXPECT_EQ(CConstantsIf(test, yes, no, kNotOwned).f(), 10) << condition;
  }
  // Negative zero compares equal to zero. NaN needs its own check, because NaN != 0 is true and a
  // bare comparison with zero would choose 10.
  for (double condition : {0.0, -0.0, kNaN}) {
    const CConstant test(condition);
    EXPECT_EQ(CConstantsIf(test, yes, no, kNotOwned).f(), 20) << condition;
  }

  // The curve and surface evaluate all three parts at their own arguments.
  const CFunctionsIf curve(Library::Identity(), Library::Square(), Library::Negate(), kNotOwned);
  EXPECT_EQ(curve.f(3), 9);
  EXPECT_EQ(curve.f(0), 0);
  // NaN counts as false, so Negate is evaluated and gives NaN, which is unequal even to itself.
  EXPECT_EQ(curve.f(kNaN) == curve.f(kNaN), false);
  const CBinaryFunctionsIf surface(BinaryLibrary::LowerThan(), BinaryLibrary::X(), BinaryLibrary::Y(),
                                   kNotOwned);
  // 2 < 5 holds, so X gives 2; 7 < 5 does not, so Y gives 5.
  EXPECT_EQ(surface.f(2, 5), 2);
  EXPECT_EQ(surface.f(7, 5), 5);
}

TEST(FormulaIf, TypeIdsAndFactoryDefaults) {
  // The ids are spelled out because code that goes through TTypeInfo would still agree with itself
  // after an id changed.
  EXPECT_STREQ(TTypeInfo<CConstantsIf>::id, "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}");
  EXPECT_STREQ(TTypeInfo<CFunctionsIf>::id, "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}");
  EXPECT_STREQ(TTypeInfo<CBinaryFunctionsIf>::id, "{3CBEA486-8961-436A-8448-1A70D5E80E37}");
  EXPECT_STREQ(TTypeInfo<CConstantsIf>::name, "CConstantsIf");
  EXPECT_STREQ(TTypeInfo<CFunctionsIf>::name, "CFunctionsIf");
  EXPECT_STREQ(TTypeInfo<CBinaryFunctionsIf>::name, "CBinaryFunctionsIf");

  auto constant = BuildFromRegistry<IConstant>(TTypeInfo<CConstantsIf>::id);
  ASSERT_NE(constant, nullptr);
  EXPECT_STREQ(constant->GetType(), TTypeInfo<CConstantsIf>::id);
  EXPECT_EQ(constant->f(), 0);

  auto curve = BuildFromRegistry<IFunction>(TTypeInfo<CFunctionsIf>::id);
  ASSERT_NE(curve, nullptr);
  EXPECT_STREQ(curve->GetType(), TTypeInfo<CFunctionsIf>::id);
  EXPECT_EQ(curve->f(3), 3);  // identity(3) is true: identity(3)

  auto surface = BuildFromRegistry<IBinaryFunction>(TTypeInfo<CBinaryFunctionsIf>::id);
  ASSERT_NE(surface, nullptr);
  EXPECT_STREQ(surface->GetType(), TTypeInfo<CBinaryFunctionsIf>::id);
  // The average of the arguments: (2 + 4) / 2 = 3.
  EXPECT_EQ(surface->f(2, 4), 3);

  // Registered under its own interface only.
  EXPECT_EQ(BuildFromRegistry<IFunction>(TTypeInfo<CConstantsIf>::id), nullptr);
  EXPECT_EQ(BuildFromRegistry<IConstant>(TTypeInfo<CFunctionsIf>::id), nullptr);
}

TEST(FormulaIf, CloneOwnsCopiesOfTheParts) {
  // On the heap so that it can be deleted before the clone is evaluated. The original refers to it
  // without owning it and is therefore destroyed first.
  auto* condition = new CConstantFunction(1);
  auto original = std::make_unique<CFunctionsIf>(*condition, Library::Square(), Library::Negate(), kNotOwned);
  std::unique_ptr<IFunction> clone(original->Clone());
  EXPECT_STREQ(clone->GetType(), TTypeInfo<CFunctionsIf>::id);
  original.reset();
  delete condition;  // the clone's parts are its own
  EXPECT_EQ(clone->f(3), 9);
}

TEST(FormulaIf, StoresItsPartsAndReadsThemBack) {
  // kOwned hands over all three parts, so each must be a separate heap object. The library
  // functions are shared, hence the clones.
  const CFunctionsIf stored(*new CConstantFunction(0), *Library::Square().Clone(), *Library::Abs().Clone(),
                            kOwned);
  CMemDataObject data;
  ASSERT_TRUE(stored.SerializeTo(data));

  CFunctionsIf read;  // factory default: shared identity parts
  EXPECT_TRUE(read.DeSerializeFrom(data));
  // The stored condition 0 picks Abs, giving 3. A negative argument tells it from the default
  // identity, which would give -3.
  EXPECT_EQ(read.f(-3), 3);
  // Evaluation does not reach the second part while the condition is 0, so its type is compared
  // instead.
  EXPECT_STREQ(read.GetFunc2().GetType(), Library::Square().GetType());
  EXPECT_EQ(read.GetOwnership(), kOwned);
}

TEST(FormulaIf, MissingPartsTakeTheDefaultOnAFullRead) {
  // func1 true, func2 missing: the default part of each class is evaluated.
  CMemDataObject constantData;
  {
    CConstant condition(1), value(5);
    ASSERT_TRUE(constantData.WriteAttribute("func1", Omber::Serialization::CTypeSerializer(&condition)));
    ASSERT_TRUE(constantData.WriteAttribute("func3", Omber::Serialization::CTypeSerializer(&value)));
  }
  // The starting values differ from the default, so the result 0 shows that the held 7 was
  // replaced and that the stored 5 was not used in its place.
  CConstantsIf constant(*new CConstant(1), *new CConstant(7), *new CConstant(8), kOwned);
  // False reports the missing func2, yet the object can still be evaluated afterwards.
  EXPECT_FALSE(constant.DeSerializeFrom(constantData));
  EXPECT_EQ(constant.f(), 0);

  CMemDataObject curveData;
  {
    CConstantFunction condition(1);
    ASSERT_TRUE(curveData.WriteAttribute("func1", Omber::Serialization::CTypeSerializer(&condition)));
  }
  CFunctionsIf curve;
  EXPECT_FALSE(curve.DeSerializeFrom(curveData));
  EXPECT_EQ(curve.f(6), 6);  // identity

  CMemDataObject surfaceData;
  {
    Omber::Math::CConstantBinaryFunction condition(1);
    ASSERT_TRUE(surfaceData.WriteAttribute("func1", Omber::Serialization::CTypeSerializer(&condition)));
  }
  CBinaryFunctionsIf surface;
  EXPECT_FALSE(surface.DeSerializeFrom(surfaceData));
  EXPECT_EQ(surface.f(2, 6), 4);  // average
}

// A factory-built conditional refers to the shared library objects without
// owning them; a reading that keeps such a part must not take it over, or
// deleting the conditional would delete the shared object.
TEST(FormulaIf, NeverTakesOverSharedLibraryObjects) {
  CMemDataObject data;
  {
    // Condition 0 makes evaluation go through func3. The data lacks a part in two ways: func2 has
    // no attribute at all, while func3 is present but null.
    CConstantFunction condition(0);
    ASSERT_TRUE(data.WriteAttribute("func1", Omber::Serialization::CTypeSerializer(&condition)));
    ASSERT_TRUE(data.WriteAttribute("func3", Omber::Serialization::CTypeSerializer(nullptr)));
  }
  const IFunction& identity = Library::Identity();
  {
    auto curve = BuildFromRegistry<IFunction>(TTypeInfo<CFunctionsIf>::id);
    ASSERT_NE(curve, nullptr);
    CIncrementalView incremental(data);
    // The kept parts still behave as the identity, but the address checks below show that they are
    // now separate objects.
    EXPECT_TRUE(curve->DeSerializeFrom(incremental));
    EXPECT_EQ(curve->f(4), 4);  // func3, the identity, kept
    auto& read = dynamic_cast<CFunctionsIf&>(*curve);
    EXPECT_NE(&read.GetFunc2(), &identity);
    EXPECT_NE(&read.GetFunc3(), &identity);
  }
  {
    auto curve = BuildFromRegistry<IFunction>(TTypeInfo<CFunctionsIf>::id);
    EXPECT_FALSE(curve->DeSerializeFrom(data));  // func2 missing, func3 stored as null
    auto& read = dynamic_cast<CFunctionsIf&>(*curve);
    EXPECT_NE(&read.GetFunc2(), &identity);
    EXPECT_NE(&read.GetFunc3(), &identity);
    EXPECT_EQ(curve->f(4), 4);
  }
  EXPECT_EQ(&Library::Identity(), &identity);
  // Both conditionals are gone by now, so this call depends on neither having deleted the shared
  // object.
  EXPECT_EQ(identity.f(2.5), 2.5);
}

TEST(FormulaIf, AnIncrementalReadKeepsWhatIsMissing) {
  CMemDataObject data;
  {
    CConstant condition(0);
    ASSERT_TRUE(data.WriteAttribute("func1", Omber::Serialization::CTypeSerializer(&condition)));
  }
  CConstantsIf constant(*new CConstant(1), *new CConstant(7), *new CConstant(8), kOwned);
  CIncrementalView incremental(data);
  EXPECT_TRUE(constant.DeSerializeFrom(incremental));
  // The condition read from the data, 0, replaces 1 and selects the kept 8. An unread condition
  // would give 7, and a defaulted third part 0.
  EXPECT_EQ(constant.f(), 8);
}

}  // namespace
