// 3-D views and objects loaded from skins. The objects draw through recording OpenGL tables (the
// objects' own and the render scripts'), so that what a view would draw is checked without a
// display; a view opened without a display is not created and the rest of the skin opens.
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/AppEngineAngelScript/ASOpenGL.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/GUIWidgets/Object3D.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/GUI/Native/OpenGLWidget.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using GUI::OpenGL::CGUI3DObjectViewer;
namespace GLC = GUI::OpenGL::GLConstants;

// What the objects and the render scripts draw, in call order: the objects' translations (their
// x), their polygon modes, and the x of the scripts' glVertex3f calls.
std::vector<std::string> gCalls;

std::string Text(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

GUI::OpenGL::C3DGLFunctions const kObjectGL = {
    [] {},
    [] {},
    [](float x, float, float) { gCalls.push_back("at " + Text(x)); },
    [](unsigned, unsigned mode) { gCalls.push_back("mode " + std::to_string(mode)); },
    [](unsigned) {},
    [] {},
    [](float, float, float, float) {},
    [](double, double, double, double) {},
    [](float, float, float) {},
};

AppEngineAngelScript::CScriptGLFunctions ScriptGL() {
  AppEngineAngelScript::CScriptGLFunctions table = AppEngineAngelScript::GetSystemScriptGLFunctions();
  table.HasCurrentContext = [] { return true; };
  table.glVertex3f = [](GLfloat x, GLfloat, GLfloat) { gCalls.push_back("script " + Text(x)); };
  return table;
}

// The texts of the message boxes the loading report shows.
class CBoxRecorder : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  CBoxRecorder() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CBoxRecorder() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const*, char const* text, objc_object*) override { texts += text; }
  std::string texts;
};

class Skin3DElementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    GUI::OpenGL::SetGLFunctions(&kObjectGL);
    AppEngineAngelScript::SetScriptGLFunctions(&scriptGL_);
    widget_.GetSkinData().GetModel().SetScriptEngineFactory(&scripts_);
  }
  void TearDown() override {
    GUI::OpenGL::SetGLFunctions(nullptr);
    AppEngineAngelScript::SetScriptGLFunctions(nullptr);
  }

  bool Load(std::string const& content) {
    std::string const path = folder_ / "skin.xml";
    std::ofstream(path) << "<SKIN>" << content << "</SKIN>";
    boxes_.texts.clear();
    widget_.UnLoadSkin();
    return widget_.LoadSkin(path.c_str(), 1.0);
  }
  CGUI3DObjectViewer* Viewer() {
    for (GUI::IWidget* native : widget_.GetSkinData().GetGUIWidgets())
      if (auto* viewer = dynamic_cast<CGUI3DObjectViewer*>(native)) return viewer;
    return nullptr;
  }
  // What the view's scene draws.
  std::vector<std::string> Render() {
    gCalls.clear();
    Viewer()->glRender();
    return gCalls;
  }
  template <class T>
  T* Find(char const* id) {
    Runtime::IDynamicObject* object = widget_.GetSkinData().GetModel().GetObjects().FindObject(id);
    return object != nullptr ? static_cast<T*>(object->CastTo(Runtime::TTypeInfo<T>::id)) : nullptr;
  }

  CBoxRecorder boxes_;
  System::Testing::CTempFolder folder_;
  AppEngineAngelScript::CASAppScriptEngineFactory scripts_;
  AppEngineAngelScript::CScriptGLFunctions scriptGL_ = ScriptGL();
  CGUISkinWidget widget_{nullptr};
};

// Each object joins the object it is declared in, before the sibling declared just before it;
// only "false" and "0" hide an object; a script draws in its object's frame.
TEST_F(Skin3DElementsTest, ObjectsJoinTheirEnclosingObjectAndSiblingsRenderInReverse) {
  ASSERT_TRUE(
      Load("<VIEW_3D width=\"10\" height=\"10\">"
           "<GL_OBJECT_3D x_position=\"1\" render_script=\"glVertex3f(1, 0, 0);\"/>"
           "<GL_OBJECT_3D x_position=\"2\" render_script=\"glVertex3f(2, 0, 0);\">"
           "<GL_OBJECT_3D x_position=\"3\" render_script=\"glVertex3f(3, 0, 0);\"/></GL_OBJECT_3D>"
           "<GL_OBJECT_3D x_position=\"4\" visible=\"no\" render_script=\"glVertex3f(4, 0, 0);\"/>"
           "<GL_OBJECT_3D x_position=\"5\" visible=\"0\" render_script=\"glVertex3f(5, 0, 0);\"/>"
           "<GL_OBJECT_3D x_position=\"6\" visible=\"false\" render_script=\"glVertex3f(6, 0, 0);\"/>"
           "</VIEW_3D>"))
      << boxes_.texts;
  ASSERT_NE(Viewer(), nullptr);
  EXPECT_EQ(Render(), (std::vector<std::string>{"at 0", "at 4", "script 4", "at 2", "script 2", "at 3",
                                                "script 3", "at 1", "script 1"}));
}

// A render script that loops is stopped by its budget at every draw; the rest of the scene draws.
TEST_F(Skin3DElementsTest, AnEndlessRenderScriptIsStoppedAtEveryDraw) {
  ASSERT_TRUE(
      Load("<VIEW_3D><GL_OBJECT_3D x_position=\"1\" render_script=\"glVertex3f(1, 0, 0); while (true) {}\"/>"
           "<GL_OBJECT_3D x_position=\"2\" render_script=\"glVertex3f(2, 0, 0);\"/></VIEW_3D>"))
      << boxes_.texts;
  for (int draw = 0; draw < 2; ++draw)
    EXPECT_EQ(Render(), (std::vector<std::string>{"at 0", "at 2", "script 2", "at 1", "script 1"}));
}

// The items of a collection declared in a view add their objects to the scene once each.
TEST_F(Skin3DElementsTest, CollectionItemsAddTheirObjectsToTheView) {
  ASSERT_TRUE(
      Load("<VIEW_3D><COLLECTION id=\"c\" count=\"2\"><GL_OBJECT_3D x_position=\"1$item_index$\" "
           "render_script=\"glVertex3f(1$item_index$, 0, 0);\"/></COLLECTION></VIEW_3D>"))
      << boxes_.texts;
  EXPECT_EQ(Render(), (std::vector<std::string>{"at 0", "at 11", "script 11", "at 10", "script 10"}));
}

// The camera starts at the element's default view (two units back unless told) and is published
// where the skin refers to it, without being saved.
TEST_F(Skin3DElementsTest, TheViewPublishesItsCameraWhereTheSkinRefersToIt) {
  ASSERT_TRUE(
      Load("<VIEW_3D id=\"v\" transform.rx=\"90\" x_ratio=\"0.5\">"
           "<GL_OBJECT_3D render_script=\"int a = 0;\" "
           "requires=\"v.transform.tz;v.transform.rx;v.x_ratio;v.vendor\"/></VIEW_3D>"))
      << boxes_.texts;
  CGUI3DObjectViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_FLOAT_EQ(viewer->GetTz(), -2.0f);
  EXPECT_FLOAT_EQ(viewer->GetRx(), 90.0f);

  auto* tz = Find<DataModel::ICaptureParam>("v.transform.tz");
  ASSERT_NE(tz, nullptr);
  EXPECT_DOUBLE_EQ(tz->GetValue(), -2.0);
  EXPECT_DOUBLE_EQ(tz->GetInfo().GetMin(), -20.0);
  EXPECT_DOUBLE_EQ(tz->GetInfo().GetMax(), 0.0);
  tz->SetValue(-5.0);
  EXPECT_FLOAT_EQ(viewer->GetTz(), -5.0f);

  auto* rx = Find<DataModel::ICaptureParam>("v.transform.rx");
  ASSERT_NE(rx, nullptr);
  int changes = 0;
  Core::Testing::CFunctionCommand count([&] { ++changes; });
  rx->GetValueChangedEvent().AddListener(count);
  viewer->SetRx(45.0f);
  rx->GetValueChangedEvent().RemoveListener(count);
  EXPECT_NEAR(rx->GetValue(), 45.0, 1e-4);
  EXPECT_EQ(changes, 1);

  auto* ratio = Find<DataModel::ICaptureParam>("v.x_ratio");
  ASSERT_NE(ratio, nullptr);
  EXPECT_DOUBLE_EQ(ratio->GetValue(), 0.5);
  auto* vendor = Find<DataModel::IConstCaptureString>("v.vendor");
  ASSERT_NE(vendor, nullptr);
  EXPECT_STREQ(vendor->GetValue(), "") << "the view has not opened";

  EXPECT_EQ(Find<DataModel::ICaptureParam>("v.transform.ty"), nullptr) << "nothing refers to it";
}

// A persistent viewpoint publishes the six transform values whether or not anything refers to them,
// and the editor's state brings the camera back; a viewpoint that is only referred to is not saved.
TEST_F(Skin3DElementsTest, APersistentViewpointIsSavedWithTheEditorState) {
  struct Case {
    char const* view;
    float restoredTz;
  } const cases[] = {
      {"<VIEW_3D id=\"v\" persistent_viewpoint=\"true\" transform.ty=\"1.5\"/>", -7.0f},
      {"<VIEW_3D id=\"v\" persistent_viewpoint=\"1\" transform.ty=\"1.5\"/>", -7.0f},
      {"<VIEW_3D id=\"v\" transform.ty=\"1.5\"><GL_OBJECT_3D render_script=\"int a = 0;\" "
       "requires=\"v.transform.tz\"/></VIEW_3D>",
       -2.0f},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.view);
    ASSERT_TRUE(Load(c.view)) << boxes_.texts;
    bool const persistent = c.restoredTz != -2.0f;
    for (char const* name : {"v.transform.rx", "v.transform.ry", "v.transform.rz", "v.transform.tx",
                             "v.transform.ty", "v.transform.tz"}) {
      SCOPED_TRACE(name);
      bool const referred = persistent || std::string(name) == "v.transform.tz";
      EXPECT_EQ(Find<DataModel::ICaptureParam>(name) != nullptr, referred);
      EXPECT_EQ(widget_.GetSkinData().GetModel().GetPersistentObjects().FindObject(name) != nullptr,
                persistent);
    }
    if (persistent) {
      EXPECT_DOUBLE_EQ(Find<DataModel::ICaptureParam>("v.transform.ty")->GetValue(), 1.5);
    }
    Find<DataModel::ICaptureParam>("v.transform.tz")->SetValue(-7.0);

    // The state an open editor stores (this test opens no view: the X display stays closed).
    CModelState state;
    widget_.GetSkinData().GetModel().SaveStateTo(state, nullptr, false);
    Serialization::CMemDataObject stream;
    stream.WriteAttribute("version", 2);
    stream.WriteAttribute("state", state);
    CGUISkinWidget restored(nullptr);
    restored.GetSkinData().GetModel().SetScriptEngineFactory(&scripts_);
    ASSERT_TRUE(restored.DeSerializeFrom(stream));
    ASSERT_TRUE(restored.LoadSkin((folder_ / "skin.xml").c_str(), 1.0)) << boxes_.texts;
    CGUI3DObjectViewer* viewer = nullptr;
    for (GUI::IWidget* native : restored.GetSkinData().GetGUIWidgets())
      if (auto* found = dynamic_cast<CGUI3DObjectViewer*>(native)) viewer = found;
    ASSERT_NE(viewer, nullptr);
    EXPECT_FLOAT_EQ(viewer->GetTz(), c.restoredTz);
  }
}

// Each object element publishes its own values under its id when the skin refers to them.
TEST_F(Skin3DElementsTest, ObjectsPublishTheirValues) {
  ASSERT_TRUE(
      Load("<CURVE id=\"c\"/><SURFACE id=\"s\"/><PARAM id=\"p\" min=\"0\" max=\"1\" default=\"0\"/>"
           "<VIEW_3D>"
           "<XY_CURVES_3D id=\"xy\" x_curve_id=\"c\" y_curve_id=\"c\" positions_count=\"16\" "
           "orientation=\"vertical\"/>"
           "<COLOR_SURFACE_3D id=\"cs\" surface_id=\"s\" draw_style=\"wireframe\" opacity=\"0.25\"/>"
           "<GRID_3D id=\"g\" x_param_info_id=\"p.info\" x_zoom=\"2\"/>"
           "<GL_OBJECT_3D id=\"gl\" render_script=\"int a = 0;\" requires=\"xy.positions_count;"
           "xy.x_curve.orientation;xy.y_curve.orientation;cs.draw_style;cs.opacity;cs.visible;g.x_zoom;"
           "gl.Invalidate\"/>"
           "</VIEW_3D>"))
      << boxes_.texts;
  struct Case {
    char const* name;
    double value;
    double minimum;
    double maximum;
  } const cases[] = {
      {"xy.positions_count", 16, 0, 2147483647},
      {"xy.x_curve.orientation", 1, 0, 1},
      {"xy.y_curve.orientation", 1, 0, 1},
      {"cs.draw_style", 1, 1, 2},
      {"cs.opacity", 0.25, 0, 1},
      {"cs.visible", 1, 0, 1},
      {"g.x_zoom", 2, 1, 10},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    auto* param = Find<DataModel::ICaptureParam>(c.name);
    ASSERT_NE(param, nullptr);
    EXPECT_DOUBLE_EQ(param->GetValue(), c.value);
    EXPECT_DOUBLE_EQ(param->GetInfo().GetMin(), c.minimum);
    EXPECT_DOUBLE_EQ(param->GetInfo().GetMax(), c.maximum);
  }
  // A hidden surface draws nothing more: no polygon mode is set.
  auto mode = [&] {
    std::vector<std::string> const calls = Render();
    for (std::string const& call : calls)
      if (call.rfind("mode ", 0) == 0) return call;
    return std::string();
  };
  EXPECT_EQ(mode(), "mode " + std::to_string(GLC::kLine));
  Find<DataModel::ICaptureParam>("cs.draw_style")->SetValue(2);
  EXPECT_EQ(mode(), "mode " + std::to_string(GLC::kFill));
  Find<DataModel::ICaptureParam>("cs.visible")->SetValue(0);
  EXPECT_EQ(mode(), "");
  EXPECT_EQ(Find<DataModel::ICaptureParam>("gl.opacity"), nullptr) << "nothing refers to it";

  // The script object's action asks the view to draw again.
  auto* invalidate = Find<DataModel::Objects::IConstAction>("gl.Invalidate");
  ASSERT_NE(invalidate, nullptr);
  int changes = 0;
  Core::Testing::CFunctionCommand count([&] { ++changes; });
  Viewer()->GetObject().Get3DObjectChangedEvent().AddListener(count);
  invalidate->Execute();
  Viewer()->GetObject().Get3DObjectChangedEvent().RemoveListener(count);
  EXPECT_EQ(changes, 1);
}

// "points" and "wireframe" select their styles; any other text, case included, draws solid.
TEST_F(Skin3DElementsTest, TheSurfaceDrawStyleComesFromItsKeyword) {
  struct Case {
    char const* attribute;
    unsigned mode;
  } const cases[] = {{" draw_style=\"points\"", GLC::kPoint},
                     {" draw_style=\"wireframe\"", GLC::kLine},
                     {" draw_style=\"Wireframe\"", GLC::kFill},
                     {"", GLC::kFill}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.attribute);
    ASSERT_TRUE(Load(std::string("<SURFACE id=\"s\"/><VIEW_3D><COLOR_SURFACE_3D surface_id=\"s\"") +
                     c.attribute + "/></VIEW_3D>"))
        << boxes_.texts;
    std::vector<std::string> const calls = Render();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2], "mode " + std::to_string(c.mode));
  }
}

// Misplaced elements and bad bindings fail the load with their Error; what follows a failed
// element still goes where it belongs (no further Error), and the next skin loads.
TEST_F(Skin3DElementsTest, MisplacedObjectsAndBadBindingsFailTheLoad) {
  constexpr char kOutside[] = "Cannot create 3D Object outside of a 3D Viewer";
  struct Case {
    char const* content;
    char const* error;   // null: the load succeeds
    char const* absent;  // an Error that must not show
  } const cases[] = {
      {"<VIEW_3D><VIEW_3D/><GRID_3D/></VIEW_3D>", "Cannot instantiate a 3D viewer within another", kOutside},
      {"<GRID_3D/>", kOutside, nullptr},
      {"<VIEW_3D/><XY_CURVES_3D/>", kOutside, nullptr},
      {"<VIEW_3D><GL_OBJECT_3D render_script=\"\"/><GRID_3D/></VIEW_3D>", "render_script attribute is empty",
       kOutside},
      {"<VIEW_3D><GL_OBJECT_3D><GRID_3D/></GL_OBJECT_3D></VIEW_3D>", kOutside, nullptr},
      {"<PARAM id=\"p\"/><CURVE id=\"c\"/><VIEW_3D><XY_CURVES_3D x_curve_id=\"c\" "
       "y_curve_id=\"p\"/></VIEW_3D>",
       "p: Unknown read only curve identifier (wrong object type).", "c: Unknown"},
      {"<CURVE id=\"c\"/><VIEW_3D><COLOR_SURFACE_3D surface_id=\"c\"/></VIEW_3D>",
       "c: Unknown read only surface identifier (wrong object type).", nullptr},
      {"<VIEW_3D><GRID_3D y_param_info_id=\"nothing\"/></VIEW_3D>",
       "nothing: Unknown identifier (object does not exist).",
       ": Unknown identifier (object does not exist).\n"},
      {"<PARAM id=\"p\"/><VIEW_3D><GRID_3D z_param_info_id=\"p.info\"/></VIEW_3D>", nullptr, nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(Load(c.content), c.error == nullptr) << boxes_.texts;
    if (c.error != nullptr) {
      EXPECT_NE(boxes_.texts.find(c.error), std::string::npos) << boxes_.texts;
    }
    if (c.absent != nullptr) {
      EXPECT_EQ(boxes_.texts.find(c.absent), std::string::npos) << boxes_.texts;
    }
  }
  // A document that stops inside a view leaves nothing open for the next one.
  EXPECT_FALSE(Load("<VIEW_3D>"));
  EXPECT_TRUE(Load("<VIEW_3D><GRID_3D/></VIEW_3D>")) << boxes_.texts;
}

// Without a script engine the script object is left out with an Error.
TEST_F(Skin3DElementsTest, AScriptObjectWithoutEngineIsLeftOut) {
  widget_.GetSkinData().GetModel().SetScriptEngineFactory(nullptr);
  EXPECT_FALSE(Load("<VIEW_3D><GL_OBJECT_3D render_script=\"int a = 0;\"/><GRID_3D/></VIEW_3D>"));
  EXPECT_NE(boxes_.texts.find("no script engine available, cannot use script."), std::string::npos)
      << boxes_.texts;
  EXPECT_EQ(boxes_.texts.find("outside"), std::string::npos) << boxes_.texts;
}

// Without a display no OpenGL pixel format exists: the view is not created and the rest of the
// skin opens. No other test of this program opens the X display, which is opened once per process.
TEST_F(Skin3DElementsTest, WithoutADisplayTheViewIsNotCreatedAndTheRestOpens) {
  char const* display = std::getenv("DISPLAY");
  std::optional<std::string> const saved =
      display != nullptr ? std::optional<std::string>(display) : std::nullopt;
  unsetenv("DISPLAY");
  GUI::OpenGL::SetGLFunctions(nullptr);
  GUI::CFrameWindow host;
  ASSERT_TRUE(host.Create(static_cast<objc_object*>(nullptr)));
  ASSERT_TRUE(Load(
      "<ROW><VIEW_3D id=\"v\" width=\"20\" height=\"20\"><GL_OBJECT_3D render_script=\"int a = 0;\" "
      "requires=\"v.vendor\"/></VIEW_3D><WIDGET system_widget=\"true\" width=\"10\" height=\"10\"/></ROW>"))
      << boxes_.texts;
  EXPECT_TRUE(widget_.CreateWithOSRef(host.GetContentWidget()->GetOSRef()));
  EXPECT_TRUE(widget_.IsLoaded());
  std::vector<GUI::IWidget*> const natives = widget_.GetSkinData().GetGUIWidgets();
  ASSERT_EQ(natives.size(), 2u);
  EXPECT_EQ(natives[0], Viewer());
  EXPECT_EQ(natives[0]->GetOSRef(), nullptr);
  EXPECT_NE(natives[1]->GetOSRef(), nullptr);
  EXPECT_STREQ(Find<DataModel::IConstCaptureString>("v.vendor")->GetValue(), "");
  widget_.Destroy();
  host.Destroy();
  if (saved) setenv("DISPLAY", saved->c_str(), 1);
}

}  // namespace
}  // namespace Omber::AppEngine
