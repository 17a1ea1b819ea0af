#include <Omber/DataModel/CaptureValueWrapper.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Omber::DataModel {
namespace {

using Objects::CParamInfo;
using Objects::CStringInfo;
using Objects::IConstParamInfo;
using Objects::IConstStringInfo;

enum class EShape : int { kSquare = 0, kRound = 1, kStar = 2 };

struct CProperties {
  bool flag = false;
  int count = 0;
  long long big = 0;
  float ratio = 0;
  EShape shape = EShape::kSquare;
  const char* label = "label";
  int writes = 0;
  bool GetFlag() const { return flag; }
  void SetFlag(bool value) {
    flag = value;
    ++writes;
  }
  int GetCount() const { return count; }
  void SetCount(int value) { count = value; }
  long long GetBig() const { return big; }
  void SetBig(long long value) { big = value; }
  float GetRatio() const { return ratio; }
  void SetRatio(float value) { ratio = value; }
  EShape GetShape() const { return shape; }
  bool SetShape(int value) {
    shape = static_cast<EShape>(value);
    return true;
  }
  const char* GetLabel() const { return label; }
  void SetLabel(const char* value) { label = value; }
};

using CBoolWrapper = TCaptureValueWrapper<CProperties, IConstParamInfo, CParamInfo, bool, bool>;
using CIntWrapper = TCaptureValueWrapper<CProperties, IConstParamInfo, CParamInfo, int, int>;
using CBigWrapper = TCaptureValueWrapper<CProperties, IConstParamInfo, CParamInfo, long long, long long>;

TEST(CaptureValueWrapperTest, BooleanConversions) {
  CProperties owner;
  CBoolWrapper wrapper(owner, &CProperties::GetFlag, &CProperties::SetFlag, nullptr, nullptr);
  struct Case {
    double written;
    bool stored;
  } cases[] = {{0.3, true}, {-2.0, true}, {0.0, false}, {-0.0, false}, {std::nan(""), false}};
  for (const Case& c : cases) {
    wrapper.SetValue(c.written);
    EXPECT_EQ(owner.flag, c.stored) << c.written;
    EXPECT_EQ(wrapper.GetValue(), c.stored ? 1.0 : 0.0);
  }
}

TEST(CaptureValueWrapperTest, IntegerConversionsTruncateClampAndNeverMisbehave) {
  CProperties owner;
  CIntWrapper wrapper(owner, &CProperties::GetCount, &CProperties::SetCount, nullptr, nullptr);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double written;
    int stored;
  } cases[] = {{2.9, 2},
               {-2.9, -2},
               {0.5, 0},
               {std::nan(""), 0},
               {1e12, std::numeric_limits<int>::max()},
               {-1e12, std::numeric_limits<int>::min()},
               {inf, std::numeric_limits<int>::max()},
               {-inf, std::numeric_limits<int>::min()},
               {2147483647.9, 2147483647},
               {-2147483648.9, std::numeric_limits<int>::min()}};
  for (const Case& c : cases) {
    wrapper.SetValue(c.written);
    EXPECT_EQ(owner.count, c.stored) << c.written;
  }
  CBigWrapper big(owner, &CProperties::GetBig, &CProperties::SetBig, nullptr, nullptr);
  big.SetValue(9.3e18);
  EXPECT_EQ(owner.big, std::numeric_limits<long long>::max());
  big.SetValue(-3.5);
  EXPECT_EQ(owner.big, -3);
  EXPECT_EQ(big.GetValue(), -3.0);
}

TEST(CaptureValueWrapperTest, FloatEnumerationAndStringProperties) {
  CProperties owner;
  TCaptureValueWrapper<CProperties, IConstParamInfo, CParamInfo, float, float> ratio(
      owner, &CProperties::GetRatio, &CProperties::SetRatio, nullptr, nullptr);
  ratio.SetValue(0.1);
  EXPECT_EQ(owner.ratio, 0.1f);
  EXPECT_EQ(ratio.GetValue(), static_cast<double>(0.1f));
  ratio.SetValue(1e300);
  EXPECT_TRUE(std::isinf(owner.ratio));

  TCaptureValueWrapper<CProperties, IConstParamInfo, CParamInfo, EShape, int, bool> shape(
      owner, &CProperties::GetShape, &CProperties::SetShape, nullptr, nullptr);
  shape.SetValue(1.99);
  EXPECT_EQ(owner.shape, EShape::kRound);
  EXPECT_EQ(shape.GetValue(), 1.0);

  TCaptureValueWrapper<CProperties, IConstStringInfo, CStringInfo, const char*, const char*> label(
      owner, &CProperties::GetLabel, &CProperties::SetLabel, nullptr, nullptr);
  EXPECT_EQ(label.GetValue(), owner.label);
  const char* text = "new";
  label.SetValue(text);
  EXPECT_EQ(owner.label, text);
}

TEST(CaptureValueWrapperTest, OwnEventSignalsEveryWriteGivenEventNone) {
  CProperties owner;
  int notified = 0;
  class CCount : public Core::ICommand {
   public:
    explicit CCount(int& n) : n_(n) {}
    void Execute() override { ++n_; }

   private:
    int& n_;
  } count(notified);
  CBoolWrapper own(owner, &CProperties::GetFlag, &CProperties::SetFlag, nullptr, nullptr);
  own.GetValueChangedEvent().AddListener(count);
  own.SetValue(1);
  own.SetValue(1);  // unchanged: setter called and notified again
  EXPECT_EQ(owner.writes, 2);
  EXPECT_EQ(notified, 2);
  owner.SetFlag(false);  // a direct change is not signalled
  EXPECT_EQ(notified, 2);
  own.GetValueChangedEvent().RemoveListener(count);

  Core::CEventProvider ownersEvent;
  Core::CCapture ownersCapture;
  CBoolWrapper given(owner, &CProperties::GetFlag, &CProperties::SetFlag, &ownersEvent, &ownersCapture);
  EXPECT_EQ(&given.GetValueChangedEvent(), &ownersEvent);
  given.GetValueChangedEvent().AddListener(count);
  given.SetValue(1);
  EXPECT_EQ(notified, 2);
  given.BeginCapture();
  EXPECT_TRUE(ownersCapture.IsCapturing());
  EXPECT_TRUE(given.IsCapturing());
  given.EndCapture();
  given.GetValueChangedEvent().RemoveListener(count);
}

TEST(CaptureValueWrapperTest, NullOwnerReadsTheDefaultAndTheInfoIsTheWrappersCopy) {
  CIntWrapper wrapper(static_cast<CProperties*>(nullptr), &CProperties::GetCount, &CProperties::SetCount,
                      nullptr, nullptr);
  CParamInfo info(Objects::kParamTypeInteger, 0, 10, 4);
  wrapper.GetWritableInfo().SetInfo(info);
  info.SetDefault(7);
  EXPECT_EQ(wrapper.GetValue(), 4);
  wrapper.SetValue(3);  // ignored
  EXPECT_EQ(wrapper.GetValue(), 4);
  const CIntWrapper& constWrapper = wrapper;
  EXPECT_EQ(&constWrapper.GetInfo(), &wrapper.GetInfo());
}

}  // namespace
}  // namespace Omber::DataModel
