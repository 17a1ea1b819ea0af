#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CaptureCustomPropertyLink.h>
#include <Omber/DataModel/Objects/CaptureSurfaceLink.h>
#include <Omber/DataModel/Objects/MTCaptureObject.h>
#include <Omber/DataModel/tests/support/NumberPropertyValue.h>
#include <Omber/Math/Function.h>
#include <Omber/System/CriticalSection.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Objects::CCaptureCustomProperty;
using Omber::DataModel::Objects::CCaptureCustomPropertyLink;
using Omber::DataModel::Objects::CCaptureSurface;
using Omber::DataModel::Objects::CCaptureSurfaceLink;
using Omber::DataModel::Objects::CMTCaptureCustomProperty;
using Omber::DataModel::Objects::CMTCaptureSurface;
using Omber::DataModel::Objects::IDynamicPropertyValue;
using Omber::DataModel::Testing::CNumberPropertyValue;

namespace {

// f(x, y) = n: a surface that tells which value it is.
class CNumberSurface : public virtual Omber::Math::IBinaryFunction {
 public:
  explicit CNumberSurface(int number) : number_(number) {}
  double f(double, double) const override { return number_; }
  Omber::Math::IBinaryFunction* Clone() const override { return new CNumberSurface(*this); }
  const char* GetType() const override { return "test number surface"; }
  bool SerializeTo(Omber::Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerializeFrom(const Omber::Serialization::IReadDataStream&) override { return false; }

 private:
  int number_;
};

// What the typed tests need of each kind: its link, its plain and its
// thread-safe object, and values that carry a number.
struct SurfaceKind {
  using Link = CCaptureSurfaceLink;
  using Object = CCaptureSurface;
  using Shared = CMTCaptureSurface;
  using Value = CNumberSurface;
  static int NumberOf(const Omber::Math::IBinaryFunction& value) { return static_cast<int>(value.f(0, 0)); }
};

struct CustomPropertyKind {
  using Link = CCaptureCustomPropertyLink;
  using Object = CCaptureCustomProperty;
  using Shared = CMTCaptureCustomProperty;
  using Value = CNumberPropertyValue;
  static int NumberOf(const IDynamicPropertyValue& value) { return CNumberPropertyValue::NumberOf(value); }
};

template <class Kind>
class SurfaceAndCustomPropertyLink : public ::testing::Test {
 protected:
  using Link = typename Kind::Link;

  SurfaceAndCustomPropertyLink() {
    source_.SetValue(typename Kind::Value(1));
    target_.SetValue(typename Kind::Value(0));
    other_.SetValue(typename Kind::Value(0));
    for (auto* object : {&target_, &other_}) {
      const char* name = object == &target_ ? "target" : "other";
      recorder_.Listen(object->GetBeginCaptureEvent(), std::string(name) + " begin");
      recorder_.Listen(object->GetEndCaptureEvent(), std::string(name) + " end");
    }
  }

  void ExpectBalanced() {
    EXPECT_EQ(recorder_.Count("target begin"), recorder_.Count("target end"));
    EXPECT_EQ(recorder_.Count("other begin"), recorder_.Count("other end"));
    EXPECT_FALSE(target_.IsCapturing());
    EXPECT_FALSE(other_.IsCapturing());
  }

  static int NumberOf(const typename Kind::Object& object) { return Kind::NumberOf(object.GetValue()); }

  typename Kind::Object source_;
  typename Kind::Object target_;
  typename Kind::Object other_;
  CEventRecorder recorder_;
};

using Kinds = ::testing::Types<SurfaceKind, CustomPropertyKind>;
TYPED_TEST_SUITE(SurfaceAndCustomPropertyLink, Kinds);

TYPED_TEST(SurfaceAndCustomPropertyLink, EnablingCopiesAClone) {
  typename TestFixture::Link link(&this->source_, &this->target_);
  EXPECT_EQ(this->NumberOf(this->target_), 0);
  link.Enable(true);
  EXPECT_EQ(this->NumberOf(this->target_), 1);
  // The target holds its own copy, which outlives the source's next value.
  EXPECT_NE(&this->target_.GetValue(), &this->source_.GetValue());
  this->source_.SetValue(typename TypeParam::Value(2));
  EXPECT_EQ(this->NumberOf(this->target_), 2);
}

TYPED_TEST(SurfaceAndCustomPropertyLink, ModifyOnlyCopiesOnlyChanges) {
  typename TestFixture::Link link(nullptr, nullptr);
  link.SetModifyOnly(true);
  link.SetFrom(&this->source_);
  link.SetTo(&this->target_);
  link.Enable(true);
  link.Pause(true);
  link.Pause(false);
  link.SetTo(&this->other_);
  EXPECT_EQ(this->NumberOf(this->target_), 0);
  EXPECT_EQ(this->NumberOf(this->other_), 0);
  this->source_.SetValue(typename TypeParam::Value(3));
  EXPECT_EQ(this->NumberOf(this->other_), 3);
  EXPECT_EQ(this->NumberOf(this->target_), 0);
}

TYPED_TEST(SurfaceAndCustomPropertyLink, GesturesStayPairedPerTarget) {
  typename TestFixture::Link link(&this->source_, &this->target_);
  link.Enable(true);
  this->source_.BeginCapture();
  EXPECT_TRUE(this->target_.IsCapturing());
  // Re-targeting during the gesture closes it on the old target.
  link.SetTo(&this->other_);
  EXPECT_FALSE(this->target_.IsCapturing());
  this->source_.EndCapture();
  this->ExpectBalanced();

  // Somebody ends the link's capture on the target and begins their own:
  // the end of the source's gesture leaves it alone.
  this->source_.BeginCapture();
  this->other_.EndCapture();
  this->other_.BeginCapture();
  this->source_.EndCapture();
  EXPECT_TRUE(this->other_.IsCapturing());
  this->other_.EndCapture();
  this->ExpectBalanced();

  // Without forwarding the source's gestures reach no target, and disabling
  // does not end a gesture the target holds on its own account.
  link.SetCaptureForwarding(false);
  this->source_.BeginCapture();
  EXPECT_FALSE(this->other_.IsCapturing());
  this->other_.BeginCapture();
  link.Enable(false);
  EXPECT_TRUE(this->other_.IsCapturing());
  this->other_.EndCapture();
  this->source_.EndCapture();
  this->ExpectBalanced();
}

TYPED_TEST(SurfaceAndCustomPropertyLink, DisconnectOrDestructionLeavesTheObjects) {
  auto link = std::make_unique<typename TestFixture::Link>(&this->source_, &this->target_);
  link->Enable(true);
  this->source_.BeginCapture();
  link->Disconnect();
  EXPECT_TRUE(link->IsEnabled());
  EXPECT_EQ(link->GetFrom(), nullptr);
  EXPECT_EQ(link->GetTo(), nullptr);
  this->source_.SetValue(typename TypeParam::Value(4));
  this->source_.EndCapture();
  EXPECT_EQ(this->NumberOf(this->target_), 1);
  this->ExpectBalanced();

  // Destroyed while connected and in a gesture: the gesture is closed and
  // the source's events no longer reach the link.
  link->SetFrom(&this->source_);
  link->SetTo(&this->target_);
  this->source_.BeginCapture();
  link.reset();
  this->source_.SetValue(typename TypeParam::Value(5));
  this->source_.EndCapture();
  EXPECT_EQ(this->NumberOf(this->target_), 4);
  this->ExpectBalanced();
}

// Another thread keeps replacing a shared source's value while the link,
// on this thread, copies it again and again (each enable copies). The
// source's change event is muted so that only this thread runs the link; the
// copies must never read a value that the writer has freed (the sanitizer
// builds catch it).
TYPED_TEST(SurfaceAndCustomPropertyLink, SharedSourceReplacedByAnotherThread) {
  Omber::System::CCriticalSection sourceLock;
  Omber::System::CCriticalSection targetLock;
  typename TypeParam::Shared source(&sourceLock);
  typename TypeParam::Shared target(&targetLock);
  dynamic_cast<Omber::Core::CEventProvider&>(source.GetValueChangedEvent()).Enable(false);
  typename TestFixture::Link link(&source, &target);

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 1; !stop.load(); i = i % 1000 + 1) source.SetValue(typename TypeParam::Value(i));
  });
  for (int i = 0; i < 2000; ++i) {
    link.Enable(true);
    link.Enable(false);
  }
  stop.store(true);
  writer.join();
  link.Enable(true);
  EXPECT_EQ(TypeParam::NumberOf(target.GetValue()), TypeParam::NumberOf(source.GetValue()));
}

}  // namespace
