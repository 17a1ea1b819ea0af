// Formula objects bound to parameters directly: rebinding, gestures and destruction.
#include <Omber/AppEngine/SkinModelFactory/ParametrizedCaptureObject.h>

#include <Omber/AppEngine/Formula/FormulaBuilder.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/Objects/CaptureParam.h>

#include <gtest/gtest.h>

#include <memory>

namespace Omber::DataModel::Objects {
namespace {

struct CSource : CCaptureParam {
  CSource() { GetWritableInfo().SetMax(100.0); }
};

TEST(ParametrizedCaptureObject, ReleasingACapturingBindingEndsItsGesture) {
  CSource first, second;
  auto formula =
      std::make_unique<CFormulaParam>(*AppEngine::CFormulaBuilder::BuildParametrizedConstant("a*2"));
  int begins = 0, ends = 0, changes = 0;
  Core::Testing::CFunctionCommand begin([&] { ++begins; }), end([&] { ++ends; }), changed([&] { ++changes; });
  formula->GetBeginCaptureEvent().AddListener(begin);
  formula->GetEndCaptureEvent().AddListener(end);
  formula->GetValueChangedEvent().AddListener(changed);
  first.SetValue(3.0);
  formula->ConnectParam("a", first);
  EXPECT_EQ(formula->GetValue(), 6.0);
  first.BeginCapture();
  EXPECT_TRUE(formula->IsCapturing());
  // Rebinding the name ends the first object's gesture here and follows the second only.
  second.SetValue(4.0);
  formula->ConnectParam("a", second);
  EXPECT_FALSE(formula->IsCapturing());
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(formula->GetValue(), 8.0);
  first.SetValue(10.0);
  EXPECT_EQ(formula->GetValue(), 8.0);
  // A name the formula does not hold binds nothing it would notify.
  changes = 0;
  formula->ConnectParam("b", first);
  EXPECT_EQ(changes, 0);
  second.BeginCapture();
  formula->Disconnect();
  EXPECT_EQ(ends, 2);
  second.SetValue(20.0);
  EXPECT_EQ(formula->GetValue(), 8.0) << "the formula keeps the last values it received";
  formula->ConnectParam("a", second);
  EXPECT_EQ(begins, 3);
  formula.reset();
  EXPECT_EQ(ends, 3) << "destroying the object ends the gesture it followed";
  second.SetValue(30.0);  // reaches nothing
}

}  // namespace
}  // namespace Omber::DataModel::Objects
