/*
 * Checks the text side of a parameter: the viewer writes value and unit as text and announces
 * changes of that text, while the control reads entered text back into the parameter and then
 * shows the parameter's own wording. Entered text may be out of range, carry a prefix or another
 * unit, or be unreadable, and a table fixes what the parameter holds after each entry. The
 * remaining tests cover the replacement of unreadable text and disconnection.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Controls/ParamTextControl.h>
#include <Omber/DataModel/Controls/ParamTextViewer.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Omber::Core::Testing::CEventRecorder;
using Omber::DataModel::Controls::CBaseParamTextViewer;
using Omber::DataModel::Controls::CParamTextControl;
using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CParamInfo;
using Omber::DataModel::Objects::CParamValueToText;
using Omber::DataModel::Objects::EParamType;

namespace {

// The minimum is passed on twice because it also serves as the default. The value comes after the
// range, which limits it.
void Prepare(CCaptureParam& param, EParamType type, double minimum, double maximum, const char* unit,
             double value) {
  CParamInfo& info = param.GetWritableInfo();
  info.SetInfo(CParamInfo(type, minimum, maximum, minimum, "Param", unit));
  param.SetValue(value);
}

}  // namespace

TEST(ParamTextViewer, WritesTheInfosTextAndUnit) {
  CCaptureParam integer;
  Prepare(integer, Omber::DataModel::Objects::kParamTypeInteger, 0, 100, "ms", 12);
  CBaseParamTextViewer integerViewer(&integer);
  // An integer is written without decimals and the real from 0 to 1 below with two, each followed
  // by the unit.
  EXPECT_STREQ(integerViewer.GetValue(), "12 ms");

  CCaptureParam real;
  Prepare(real, Omber::DataModel::Objects::kParamTypeReal, 0, 1, "ms", 0.5);
  CBaseParamTextViewer realViewer(&real);
  EXPECT_STREQ(realViewer.GetValue(), "0.50 ms");
}

TEST(ParamTextViewer, FollowsValueInfoAndGestures) {
  CCaptureParam param;
  Prepare(param, Omber::DataModel::Objects::kParamTypeInteger, 0, 100, "ms", 12);
  CBaseParamTextViewer viewer(&param);
  CEventRecorder events;
  events.Listen(viewer.GetValueChangedEvent(), "changed");
  events.Listen(viewer.GetBeginCaptureEvent(), "begin");
  events.Listen(viewer.GetEndCaptureEvent(), "end");
  param.BeginCapture();
  EXPECT_TRUE(viewer.IsCapturing());
  param.SetValue(13);
  // Events follow the text, not the calls: the repeated 13 and the new comment leave the text as
  // it was, so only "13 ms" and "13 s" are announced.
  param.SetValue(13);
  param.GetWritableInfo().SetUnit("s");
  param.GetWritableInfo().SetComment("same text");
  param.EndCapture();
  EXPECT_STREQ(viewer.GetValue(), "13 s");
  EXPECT_EQ(events.log, (std::vector<std::string>{"begin", "changed", "changed", "end"}));
}

TEST(ParamTextViewer, DisconnectionKeepsTheLastText) {
  CCaptureParam param;
  Prepare(param, Omber::DataModel::Objects::kParamTypeInteger, 0, 100, "ms", 12);
  CBaseParamTextViewer viewer(&param);
  param.BeginCapture();
  viewer.Disconnect();
  EXPECT_STREQ(viewer.GetValue(), "12 ms");
  // The parameter is still in its gesture here, but a disconnected viewer no longer reports it.
  EXPECT_FALSE(viewer.IsCapturing());
  EXPECT_EQ(viewer.GetConstParam(), nullptr);
  param.SetValue(50);
  EXPECT_STREQ(viewer.GetValue(), "12 ms");
}

// A skin's text control reads through the builder (the leading number; a prefix letter after it
// when the builder writes prefixes); one that reads typed values (the value-entry window's) takes
// the unit and its prefixes whatever the builder writes, and refuses another unit.
TEST(ParamTextControl, TypedTextIsReadBackAndRewritten) {
  struct Case {
    const char* typed;
    double builder;          // the value a skin's control sets, with a builder of prefixes
    // Without prefixes only the leading number counts: "12.5 kHz" reads as 12.5, which the range
    // raises to 20.
    double builderNoPrefix;  // ... and with one without
    double typedValue;       // the value a control of typed values sets, whatever the builder
  };
  // Rows run in order on one parameter, and a refused or unreadable text leaves the value of the
  // row before: "abc" keeps the 20 that "5" was raised to, and "6 dB", when typed, keeps the 700
  // from "700 Hz". Moving a row can therefore change the results expected after it.
  const Case cases[] = {
      {"12.5 kHz", 12500, 20, 12500},
      {"30 kHz", 20000, 30, 20000},  // above the range: the nearest bound
      {"5", 20, 20, 20},             // below it
      {"abc", 20, 20, 20},           // unreadable: nothing set
      {"6kHz", 6000, 20, 6000},
      {"2.5k", 2500, 20, 2500},
      {"700 Hz", 700, 700, 700},
      {"6 dB", 20, 20, 700},  // another unit: typed, refused, never read as 6 (the range's 20 Hz)
      {"3 ms", 20, 20, 700},
      {"6 kHz please", 6000, 20, 700},
  };
  for (const bool typed : {false, true}) {
    for (const bool prefixes : {true, false}) {
      // Each of the four combinations gets a new parameter, so the table starts from 1000 every
      // time.
      CCaptureParam param;
      CParamInfo info(Omber::DataModel::Objects::kParamTypeReal, 20, 20000, 1000, "Frequency", "Hz", nullptr,
                      new CParamValueToText("%.1f", prefixes, "{value}"));
      param.GetWritableInfo().SetInfo(info);
      param.SetValue(1000);
      CParamTextControl control(&param);
      control.SetReadsTypedValues(typed);
      for (const Case& c : cases) {
        control.SetValue(c.typed);
        EXPECT_EQ(param.GetValue(), typed      ? c.typedValue
                                    : prefixes ? c.builder
                                               : c.builderNoPrefix)
            << c.typed << (typed ? " (typed)" : "") << (prefixes ? " (prefixes)" : "");
      }
    }
  }
}

TEST(ParamTextControl, UnreadableTextIsReplacedAtOnce) {
  CCaptureParam param;
  Prepare(param, Omber::DataModel::Objects::kParamTypeReal, 0, 100, "ms", 12);
  CParamTextControl control(&param);
  CEventRecorder events;
  std::vector<std::string> shown;
  // The callback reads the text during each notification, which catches the passing "abc" before
  // the parameter's own text replaces it.
  events.Listen(control.GetValueChangedEvent(), "changed", [&] { shown.push_back(control.GetValue()); });
  control.SetValue("abc");
  EXPECT_EQ(shown, (std::vector<std::string>{"abc", "12.00 ms"}));
  shown.clear();
  control.SetValue("12.5");
  EXPECT_EQ(param.GetValue(), 12.5);
  // An accepted entry is rewritten too, from "12.5" to the parameter's wording.
  EXPECT_STREQ(control.GetValue(), "12.50 ms");
}

TEST(ParamTextControl, DisconnectedControlLeavesTheParameterAlone) {
  CCaptureParam param;
  Prepare(param, Omber::DataModel::Objects::kParamTypeReal, 0, 100, "ms", 12);
  CParamTextControl control(&param);
  control.BeginCapture();
  EXPECT_TRUE(param.IsCapturing());
  control.Disconnect();
  control.EndCapture();
  control.SetValue("50");
  EXPECT_TRUE(param.IsCapturing());
  EXPECT_EQ(param.GetValue(), 12.0);
  // With no parameter to reword it, the text stays as entered; a connected control would show
  // "50.00 ms".
  EXPECT_STREQ(control.GetValue(), "50");
}
