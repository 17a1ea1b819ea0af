// What a skin's scripts say when they run after the load: no loading report follows, so the
// skin's messages go to the diagnostic log.
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/tests/scriptdrawing/ScriptDrawingRecorders.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;

using Testing::CBoxRecorder;
using Testing::CDiagnosticRecorder;

// A trigger whose script loops is stopped at each firing after the load (by the scripts' share of a
// core: a quarter of a second of the one-second budget), and
// each stop is said, naming the skin's file; the skin's next load reports only its own messages.
TEST(ScriptRunsAfterLoadTest, AStoppedTriggerScriptIsSaid) {
  System::Testing::CTempFolder folder;
  AppEngineAngelScript::CASAppScriptEngineFactory scripts;
  std::string const path = folder / "skin.xml";
  std::ofstream(path) << "<SKIN><PARAM id=\"p\" min=\"0\" max=\"10\" default=\"0\"/>"
                         "<ACTION_TRIGGER event_id=\"p.value_changed\" script=\"while (true) {}\"/>"
                         "<WIDGET width=\"4\" height=\"4\"/></SKIN>";
  CBoxRecorder boxes;
  CGUISkinWidget widget(nullptr);
  widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts);
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0)) << ::testing::PrintToString(boxes.texts);
  Runtime::IDynamicObject* object = widget.GetSkinUI().GetModel().GetObjects().FindObject("p");
  ASSERT_NE(object, nullptr);
  auto* p = static_cast<DataModel::ICaptureParam*>(
      object->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id));
  ASSERT_NE(p, nullptr);
  {
    CDiagnosticRecorder diagnostics;
    p->SetValue(1.0);
    p->SetValue(2.0);
    // The first run is stopped (by the scripts' share of a core, or by its own budget on a machine
    // so busy that the share is not used up first); the second, in the same burst of work, is
    // stopped or refused, and said unless it is the same message again, which is counted.
    ASSERT_GE(diagnostics.texts.size(), 1u);
    ASSERT_LE(diagnostics.texts.size(), 2u) << ::testing::PrintToString(diagnostics.texts);
    EXPECT_THAT(diagnostics.texts[0], HasSubstr("Error: Script aborted: "));
    EXPECT_THAT(diagnostics.texts[0], HasSubstr(" in " + path));
    if (diagnostics.texts.size() == 2u) {
      EXPECT_THAT(diagnostics.texts[1],
                  AnyOf(HasSubstr("Error: Script aborted"), HasSubstr("Error: Script not run")));
    }
  }
  EXPECT_TRUE(boxes.texts.empty()) << ::testing::PrintToString(boxes.texts);

  std::string const broken = folder / "broken.xml";
  std::ofstream(broken) << "<SKIN><NOT_AN_ELEMENT/></SKIN>";
  EXPECT_FALSE(widget.LoadSkin(broken.c_str(), 1.0));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_THAT(boxes.texts[0], Not(HasSubstr("Script aborted")));
}

}  // namespace
}  // namespace Omber::AppEngine
