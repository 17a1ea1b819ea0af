#include <Omber/Runtime/ObjectFactory.h>

#include <Omber/Core/CharString.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Omber::Runtime::CObjectsFactory;
using Omber::Runtime::IObjectFactory;
using Omber::Runtime::TObjectFactory;
namespace Utils = Omber::Runtime::Utils;

// The ids are written out rather than read from the records: lookups must work with the exact
// texts found in stored data.
constexpr char const* kFloatId = "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}";
constexpr char const* kDoubleId = "{78341601-E4A6-4c98-88F4-79B2619C9AE1}";
constexpr char const* kCharId = "{48317915-FFB3-43b3-BE98-21A9441D79C3}";

// A storable class that counts its live instances.
class IShape {
 public:
  virtual ~IShape() = default;
  virtual int GetCorners() const = 0;
};

class CSquare : public IShape {
 public:
  CSquare() { ++live; }
  ~CSquare() override { --live; }
  int GetCorners() const override { return 4; }
  static inline int live = 0;
};

class CTriangle : public IShape {
 public:
  int GetCorners() const override { return 3; }
};

}  // namespace

OMBER_DEFINE_TYPE_INFO(IShape, "IShape", "{09F68A25-4C35-4C27-AEC4-80CB24C3F741}");
OMBER_DEFINE_TYPE_INFO(CSquare, "CSquare", "{27DBDBD8-AA35-4AAB-B86A-D1A237203442}");
OMBER_DEFINE_TYPE_INFO(CTriangle, "CTriangle", "{6B1B1F0E-0D43-4B61-9A4B-0C9E0A7A3D21}");
OMBER_REGISTER_FACTORY(CSquare, IShape);

namespace {

constexpr char const* kShapeId = "{09F68A25-4C35-4C27-AEC4-80CB24C3F741}";
constexpr char const* kSquareId = "{27DBDBD8-AA35-4AAB-B86A-D1A237203442}";
constexpr char const* kTriangleId = "{6B1B1F0E-0D43-4B61-9A4B-0C9E0A7A3D21}";

TEST(ObjectsFactory, BuildsTheBasicTypesRegisteredAtLoad) {
  std::unique_ptr<float> f(static_cast<float*>(Utils::BuildObjectWithType(kFloatId, kFloatId)));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(*f, 0.0f);
  std::unique_ptr<double> d(static_cast<double*>(Utils::BuildObjectWithType(kDoubleId, kDoubleId)));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(*d, 0.0);
  std::unique_ptr<char> c(static_cast<char*>(Utils::BuildObjectWithType(kCharId, kCharId)));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(*c, '\0');
}

TEST(ObjectsFactory, BuildsARegisteredClassThroughItsInterface) {
  EXPECT_TRUE((Omber::Runtime::TStaticFactory<CSquare, IShape>::registered));
  EXPECT_TRUE(Utils::CanBuildObjectWithType(kSquareId, kShapeId));
  std::unique_ptr<IShape> shape(static_cast<IShape*>(Utils::BuildObjectWithType(kSquareId, kShapeId)));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetCorners(), 4);
}

TEST(ObjectsFactory, RefusesMixedAndCaseAlteredIds) {
  struct Case {
    char const* type;
    char const* interface;
  };
  Case const cases[] = {
      {kFloatId, kDoubleId},
      {kDoubleId, kFloatId},
      {kShapeId, kSquareId},
      {kTriangleId, kShapeId},                                // a type that was never registered
      {"{78341601-E4A6-4C98-88F4-79B2619C9AE1}", kDoubleId},  // upper-case C in the third group
      {kDoubleId, "{78341601-E4A6-4C98-88F4-79B2619C9AE1}"},  //
      {"{d7393ec0-18c1-4733-b0b0-26c5e5cbfbe9}", kFloatId},   // lower-cased float id
      {"{27dbdbd8-aa35-4aab-b86a-d1a237203442}", kShapeId},   //
      {" {D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}", kFloatId},  // not trimmed
      {nullptr, kFloatId},
      {kFloatId, nullptr},
      {nullptr, nullptr},
      {"", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.type ? c.type : "(null)") << " / "
                                    << (c.interface ? c.interface : "(null)"));
    EXPECT_FALSE(Utils::CanBuildObjectWithType(c.type, c.interface));
    EXPECT_EQ(Utils::FindFactory(c.type, c.interface), nullptr);
    EXPECT_EQ(Utils::BuildObjectWithType(c.type, c.interface), nullptr);
  }
}

TEST(ObjectsFactory, SecondRegistrationOfAPairIsRefusedAndTheFirstStays) {
  CObjectsFactory registry;
  TObjectFactory<CSquare, IShape> first;
  TObjectFactory<CSquare, IShape> second;
  EXPECT_TRUE(registry.Register(kSquareId, kShapeId, first));
  EXPECT_FALSE(registry.Register(kSquareId, kShapeId, second));
  EXPECT_EQ(registry.FindFactory(kSquareId, kShapeId), &first);
  // The same factory under another pair is a separate registration.
  EXPECT_TRUE(registry.Register(kSquareId, kSquareId, first));
}

TEST(ObjectsFactory, RefusesRegistrationsWithoutBothIds) {
  CObjectsFactory registry;
  TObjectFactory<CSquare, IShape> factory;
  EXPECT_FALSE(registry.Register(nullptr, kShapeId, factory));
  EXPECT_FALSE(registry.Register(kSquareId, nullptr, factory));
  EXPECT_FALSE(registry.Register("", kShapeId, factory));
  EXPECT_FALSE(registry.Register(kSquareId, "", factory));
  EXPECT_EQ(registry.FindFactory(nullptr, nullptr), nullptr);
  EXPECT_EQ(registry.FindFactory("", kShapeId), nullptr);
  EXPECT_EQ(registry.FindFactory(kSquareId, ""), nullptr);
}

TEST(ObjectsFactory, UnregisterRemovesOnlyThatPair) {
  CObjectsFactory registry;
  TObjectFactory<CSquare, IShape> factory;
  ASSERT_TRUE(registry.Register(kSquareId, kShapeId, factory));
  ASSERT_TRUE(registry.Register(kSquareId, kSquareId, factory));
  registry.Unregister(kSquareId, kShapeId);
  registry.Unregister(kTriangleId, kShapeId);  // absent: ignored
  registry.Unregister(nullptr, nullptr);
  EXPECT_FALSE(registry.CanBuildObjectWithType(kSquareId, kShapeId));
  EXPECT_TRUE(registry.CanBuildObjectWithType(kSquareId, kSquareId));
  // The pair can be registered again afterwards.
  EXPECT_TRUE(registry.Register(kSquareId, kShapeId, factory));
}

TEST(ObjectsFactory, PassesBothIdsToTheFactoryAndDoesNotCheckItsResult) {
  // A factory registered under a pair that it does not itself build: the registry forwards the ids
  // and returns what the factory gives, null here.
  CObjectsFactory registry;
  TObjectFactory<CSquare, IShape> factory;
  ASSERT_TRUE(registry.Register(kTriangleId, kShapeId, factory));
  EXPECT_TRUE(registry.CanBuildObjectWithType(kTriangleId, kShapeId));
  EXPECT_EQ(registry.BuildObjectWithType(kTriangleId, kShapeId), nullptr);
}

TEST(ObjectFactory, BuildsOnlyItsOwnPair) {
  TObjectFactory<CSquare, IShape> const factory;
  std::unique_ptr<IShape> shape(static_cast<IShape*>(factory.BuildObjectWithType(kSquareId, kShapeId)));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetCorners(), 4);
  EXPECT_EQ(factory.BuildObjectWithType(kTriangleId, kShapeId), nullptr);
  EXPECT_EQ(factory.BuildObjectWithType(kSquareId, kSquareId), nullptr);
  EXPECT_EQ(factory.BuildObjectWithType(nullptr, kShapeId), nullptr);
}

TEST(ObjectFactory, DestroysOnlyThroughItsOwnInterfaceId) {
  TObjectFactory<CSquare, IShape> const factory;
  int const before = CSquare::live;
  void* const object = factory.BuildObjectWithType(kSquareId, kShapeId);
  ASSERT_EQ(CSquare::live, before + 1);

  EXPECT_FALSE(factory.DestroyObjectWithType(kSquareId, object));
  EXPECT_FALSE(factory.DestroyObjectWithType(nullptr, object));
  EXPECT_EQ(CSquare::live, before + 1);

  EXPECT_TRUE(factory.DestroyObjectWithType(kShapeId, nullptr));
  EXPECT_TRUE(factory.DestroyObjectWithType(kShapeId, object));
  EXPECT_EQ(CSquare::live, before);
}

TEST(ObjectFactory, BasicTypesComeOutAsZero) {
  TObjectFactory<double, double> const factory;
  void* const object = factory.BuildObjectWithType(kDoubleId, kDoubleId);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(*static_cast<double*>(object), 0.0);
  EXPECT_TRUE(factory.DestroyObjectWithType(kDoubleId, object));
}

TEST(BuildHashString, JoinsBothIdsWithAHyphen) {
  struct Case {
    char const* first;
    char const* second;
    char const* key;
  };
  Case const cases[] = {
      {"a", "b", "a-b"},    {"{A-B}", "{C-D}", "{A-B}-{C-D}"}, {"", "b", "-b"}, {nullptr, "b", "-b"},
      {"a", nullptr, "a-"},
  };
  for (Case const& c : cases) {
    Omber::Core::CCharString key("stale");
    Utils::BuildHashString(key, c.first, c.second);
    EXPECT_STREQ(key, c.key);
  }
}

}  // namespace
