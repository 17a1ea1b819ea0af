/*
 * Checks how a dynamic object stores, finds and gives up the interfaces it offers, each kept in an
 * ownership holder under an id. The implementation behind one of them can set a flag from its
 * destructor, so a test can tell whether a holder deleted its object and when. The flags are read
 * after a removal, a refusal or the end of a scope.
 */
#include <Omber/Runtime/DynamicObject.h>

#include <gtest/gtest.h>

namespace {

using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Core::TOwnership;
using Omber::Runtime::CDynamicObject;

class IGain {
 public:
  virtual ~IGain() = default;
  virtual double GetGain() const = 0;
};

class IName {
 public:
  virtual ~IName() = default;
  virtual char const* GetName() const = 0;
};

// An implementation that reports its deletion.
class CGain : public IGain {
 public:
  // The flag is written from the destructor, so it must outlive the object; null turns the
  // reporting off.
  explicit CGain(bool* deleted = nullptr, double gain = 0.5) : deleted_(deleted), gain_(gain) {}
  ~CGain() override {
    if (deleted_ != nullptr) *deleted_ = true;
  }
  double GetGain() const override { return gain_; }

 private:
  bool* deleted_;
  double gain_;
};

class CName : public IName {
 public:
  char const* GetName() const override { return "cutoff"; }
};

// The capital letters matter: a later test looks this id up in lower case and expects null.
constexpr char const* kGainId = "{5A0C3D55-1E7B-4C1B-9C7E-3F0E27C3B6A1}";
constexpr char const* kNameId = "{0D2B8C64-97E4-4F0A-8E55-6A4B1C9D2E70}";

TEST(DynamicObject, CastsToEachInterfaceItOffers) {
  CDynamicObject object(16);
  CGain gain;
  // The gain lives on the stack, so its holder must not own it, while the name made with new is
  // left to its holder to delete.
  ASSERT_TRUE(object.AddObject(new TOwnership<IGain>(&gain, kNotOwned), kGainId));
  ASSERT_TRUE(object.AddObject(new TOwnership<IName>(new CName, kOwned), kNameId));

  // The result of CastTo is untyped, so static_cast has to name the same interface that the holder
  // was made for.
  auto* const asGain = static_cast<IGain*>(object.CastTo(kGainId));
  ASSERT_EQ(asGain, &gain);
  auto const* const asName =
      static_cast<IName const*>(static_cast<CDynamicObject const&>(object).CastTo(kNameId));
  ASSERT_NE(asName, nullptr);
  EXPECT_STREQ(asName->GetName(), "cutoff");
}

TEST(DynamicObject, UnknownNullAndCaseAlteredIdsCastToNull) {
  CDynamicObject object;
  object.AddObject(new TOwnership<IGain>(new CGain, kOwned), kGainId);
  CDynamicObject const& constObject = object;
  for (char const* id :
       {static_cast<char const*>(nullptr), "", kNameId, "{5a0c3d55-1e7b-4c1b-9c7e-3f0e27c3b6a1}"}) {
    EXPECT_EQ(object.CastTo(id), nullptr);
    EXPECT_EQ(constObject.CastTo(id), nullptr);
  }
}

TEST(DynamicObject, RefusedHoldersAreDeletedAtOnce) {
  CDynamicObject object;
  bool firstDeleted = false;
  bool secondDeleted = false;
  bool emptyIdDeleted = false;
  bool nullIdDeleted = false;
  EXPECT_TRUE(object.AddObject(new TOwnership<IGain>(new CGain(&firstDeleted, 1.0), kOwned), kGainId));
  // The gains 1.0 and 2.0 differ so that the lookup below can tell which holder survived: reading
  // 1.0 shows that the refusal left the first in place.
  EXPECT_FALSE(object.AddObject(new TOwnership<IGain>(new CGain(&secondDeleted, 2.0), kOwned), kGainId));
  EXPECT_FALSE(object.AddObject(new TOwnership<IGain>(new CGain(&emptyIdDeleted), kOwned), ""));
  EXPECT_FALSE(object.AddObject(new TOwnership<IGain>(new CGain(&nullIdDeleted), kOwned), nullptr));
  EXPECT_FALSE(object.AddObject(nullptr, kNameId));
  EXPECT_TRUE(secondDeleted);
  EXPECT_TRUE(emptyIdDeleted);
  EXPECT_TRUE(nullIdDeleted);
  EXPECT_FALSE(firstDeleted);
  EXPECT_EQ(static_cast<IGain*>(object.CastTo(kGainId))->GetGain(), 1.0);
  EXPECT_EQ(object.CastTo(kNameId), nullptr);
}

TEST(DynamicObject, RemoveObjectDeletesOnlyWhatTheHolderOwns) {
  CDynamicObject object;
  bool ownedDeleted = false;
  bool borrowedDeleted = false;
  CGain borrowed(&borrowedDeleted);
  object.AddObject(new TOwnership<IGain>(new CGain(&ownedDeleted), kOwned), kGainId);
  // The id is just a key here: a gain goes under the name's id so that one object can hold an
  // owned and a borrowed gain at once.
  object.AddObject(new TOwnership<IGain>(&borrowed, kNotOwned), kNameId);

  object.RemoveObject(nullptr);
  object.RemoveObject("absent");
  EXPECT_FALSE(ownedDeleted);

  object.RemoveObject(kGainId);
  EXPECT_TRUE(ownedDeleted);
  EXPECT_EQ(object.CastTo(kGainId), nullptr);
  object.RemoveObject(kNameId);
  EXPECT_FALSE(borrowedDeleted);
  EXPECT_EQ(object.CastTo(kNameId), nullptr);

  // The id can be offered again.
  EXPECT_TRUE(object.AddObject(new TOwnership<IGain>(new CGain, kOwned), kGainId));
}

TEST(DynamicObject, DestructionDeletesOwnedInterfacesOnly) {
  bool ownedDeleted = false;
  bool borrowedDeleted = false;
  CGain borrowed(&borrowedDeleted);
  {
    // The flags and the borrowed gain sit outside this block, so they can still be read after the
    // object is destroyed at its end.
    CDynamicObject object;
    object.AddObject(new TOwnership<IGain>(new CGain(&ownedDeleted), kOwned), kGainId);
    object.AddObject(new TOwnership<IGain>(&borrowed, kNotOwned), kNameId);
  }
  EXPECT_TRUE(ownedDeleted);
  EXPECT_FALSE(borrowedDeleted);
}

}  // namespace
