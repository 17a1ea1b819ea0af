// Sub-skins by the hundred: every sub-skin's model has a script engine of its own, and an engine
// whose scripts use none of the script interface registers none of it, which is most of what an
// engine costs. 150 sub-skins of one line each then load within the skin's load budget, beside
// one whose script uses the interface and gets all of it.
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/GUISubSkinLightWidget.h>
#include <Omber/AppEngine/SkinUI/tests/scriptdrawing/ScriptDrawingRecorders.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace Omber::AppEngine {
namespace {

using Testing::CBoxRecorder;
using Testing::CDiagnosticRecorder;

TEST(SubSkinEngines, OneLineSubSkinsRegisterNoInterfaceAndLoadByTheHundred) {
  System::Testing::CTempFolder folder;
  constexpr int kSubSkins = 150;
  std::string skin = "<SKIN><ROW>";
  for (int i = 0; i < kSubSkins; ++i) {
    std::string const name = "sub" + std::to_string(i) + ".xml";
    skin += "<OUIML_WIDGET src=\"" + name + "\"/>";
    std::ofstream(folder / name) << "<SKIN><SCRIPT script=\"int v" << i << " = " << i
                                 << ";\"/><WIDGET width=\"1\" height=\"4\"/></SKIN>";
  }
  // The last one's script uses the interface (a string) and sets the sub-skin's own parameter.
  skin += "<OUIML_WIDGET id=\"uses\" src=\"uses.xml\"/></ROW></SKIN>";
  std::ofstream(folder / "uses.xml")
      << "<SKIN><PARAM id=\"level\" max=\"10\" exposed=\"true\"/>"
         "<SCRIPT script=\"string s = &quot;abcd&quot;; int n = s.length();\"/>"
         "<ACTION type=\"Script\" id=\"set\" exposed=\"true\" script=\"level = n;\"/>"
         "<WIDGET width=\"1\" height=\"4\"/></SKIN>";
  std::ofstream(folder / "skin.xml") << skin;

  CBoxRecorder boxes;
  CDiagnosticRecorder diagnostics;
  AppEngineAngelScript::CASAppScriptEngineFactory scripts;
  GUI::CFrameWindow host;
  ASSERT_TRUE(host.Create(static_cast<objc_object*>(nullptr)));
  CGUISkinWidget widget(nullptr);
  widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts);
  ASSERT_TRUE(widget.LoadSkin((folder / "skin.xml").c_str(), 1.0));
  ASSERT_TRUE(widget.CreateWithOSRef(host.GetContentWidget()->GetOSRef()));
  EXPECT_TRUE(boxes.texts.empty()) << ::testing::PrintToString(boxes.texts);

  int loaded = 0;
  int registered = 0;
  CGUISubSkinLightWidget* uses = nullptr;
  for (GUI::ILightWidget* light : widget.GetSkinData().GetLightWidgets())
    if (auto* sub = dynamic_cast<CGUISubSkinLightWidget*>(light)) {
      ++loaded;
      auto* engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(
          sub->GetSkinUI().GetModel().GetScriptEngine());
      ASSERT_NE(engine, nullptr);
      if (sub->GetSkinUI().GetModel().GetObjects().FindObject("level") != nullptr) {
        uses = sub;
        // Its model's classes and its string, not all of it.
        EXPECT_TRUE(engine->GetWrapper().HasInterfacePart(AngelScriptEngine::CASEngine::kOwnerPart));
        EXPECT_FALSE(engine->GetWrapper().HasInterfacePart(AngelScriptEngine::CASEngine::kXMLPart));
      } else if (engine->GetWrapper().HasInterfacePart(AngelScriptEngine::CASEngine::kCorePart)) {
        ++registered;
      }
    }
  EXPECT_EQ(loaded, kSubSkins + 1);
  // The first engine of the process registers its interface to learn its names; no other needs it.
  EXPECT_LE(registered, 1);
  ASSERT_NE(uses, nullptr);
  Runtime::IDynamicObject* set = uses->GetSkinUI().GetModel().GetObjects().FindObject("set");
  ASSERT_NE(set, nullptr);
  static_cast<DataModel::Objects::IConstAction*>(
      set->CastTo(Runtime::TTypeInfo<DataModel::Objects::IConstAction>::id))
      ->Execute();
  Runtime::IDynamicObject* p = uses->GetSkinUI().GetModel().GetObjects().FindObject("level");
  auto* param = static_cast<DataModel::IConstCaptureParam*>(
      p->CastTo(Runtime::TTypeInfo<DataModel::IConstCaptureParam>::id));
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->GetValue(), 4.0) << ::testing::PrintToString(diagnostics.texts);
  widget.Destroy();
  host.Destroy();
}

}  // namespace
}  // namespace Omber::AppEngine
