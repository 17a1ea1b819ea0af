/*
 * Tests the OpenGL script extension without drawing anything: a table of recording functions takes
 * the place of the system's, scripts run against it, and the recorded calls and values are
 * compared with what OpenGL should have received. The recorder's state is static, so SetUp resets
 * it and installs the table before a test connects the engine and loads the extension. Each test
 * runs once with the native and once with the generic calling form, and GetParam() is true for the
 * generic one.
 */
#include <Omber/AppEngineAngelScript/ASOpenGL.h>
#include <Omber/AppEngineAngelScript/tests/ScriptEngineFixture.h>

#include <angelscript.h>

#include <string>
#include <vector>

namespace Omber::AppEngineAngelScript::Testing {
namespace {

using namespace AngelScript;

// A table that records the calls scripts make, with a context current unless a test says not.
struct GLRecorder {
  // Static because the table's entries are plain function pointers: the lambdas below can capture
  // nothing and can only reach state of static storage.
  static inline std::vector<std::string> calls;
  // The array contents of the last glLightfv or glMaterialiv call; GLint values are converted to
  // float so that both share one vector.
  static inline std::vector<float> values;
  static inline bool hasContext = true;
  static inline bool vertexArrayEnabled = false;

  // Starts from the system's table, so an entry not replaced here is still the system's. A script
  // in a new test that calls another function needs a recording entry for it first.
  static CScriptGLFunctions Table() {
    CScriptGLFunctions table = GetSystemScriptGLFunctions();
    table.HasCurrentContext = [] { return hasContext; };
    table.glBegin = [](GLenum) { calls.push_back("glBegin"); };
    table.glEnd = [] { calls.push_back("glEnd"); };
    // The mask is written in decimal: GL_ALL_ATTRIB_BITS, 0x000FFFFF, is recorded as 1048575.
    table.glPushAttrib = [](GLbitfield mask) { calls.push_back("glPushAttrib " + std::to_string(mask)); };
    // An answer other than zero, so that a result that came through the table differs from the
    // zero given without a context.
    table.glGetError = []() -> GLenum { return GL_INVALID_ENUM; };
    table.glIsEnabled = [](GLenum cap) -> GLboolean {
      return cap == GL_VERTEX_ARRAY && vertexArrayEnabled ? GL_TRUE : GL_FALSE;
    };
    table.glDrawArrays = [](GLenum, GLint, GLsizei) { calls.push_back("glDrawArrays"); };
    table.glCopyTexSubImage1D = [](GLenum, GLint, GLint, GLint, GLint, GLsizei width) {
      calls.push_back("glCopyTexSubImage1D " + std::to_string(width));
    };
    table.glLightfv = [](GLenum, GLenum pname, GLfloat const* params) {
      calls.push_back("glLightfv");
      // Reads as many values as the extension's own count for pname, four for GL_POSITION, so
      // params must hold at least that many.
      values.assign(params, params + GetGLParameterValueCount(pname));
    };
    table.glMaterialiv = [](GLenum, GLenum pname, GLint const* params) {
      calls.push_back("glMaterialiv");
      values.assign(params, params + GetGLParameterValueCount(pname));
    };
    return table;
  }
};

class OpenGLExtensionTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    GLRecorder::calls.clear();
    GLRecorder::values.clear();
    GLRecorder::hasContext = true;
    GLRecorder::vertexArrayEnabled = false;
    SetScriptGLFunctions(&table_);
  }
  // The table is a member and dies with the fixture, so its address is withdrawn while it still
  // exists.
  void TearDown() override {
    SetScriptGLFunctions(nullptr);
    ScriptEngineTest::TearDown();
  }
  // Runs `code` in a fresh local script; true when it compiled.
  bool RunGL(std::string const& code) {
    // Without this, a later LogContains could match a message left by an earlier script of the
    // same test.
    f.log.Empty();
    return Run(code);
  }

  CScriptGLFunctions table_ = GLRecorder::Table();
};

TEST_P(OpenGLExtensionTest, DeclaresTheConstantsAndTheFunctionsOnce) {
  ASSERT_TRUE(Connect());
  asIScriptEngine* script = engine_->GetWrapper().GetEngine();
  // Counted before loading, so that the differences below are what the extension itself adds.
  asUINT const functions = script->GetGlobalFunctionCount();
  asUINT const properties = script->GetGlobalPropertyCount();
  ASSERT_TRUE(engine_->LoadExtension("OpenGL", nullptr));
  EXPECT_EQ(script->GetGlobalPropertyCount() - properties, 572u);
  EXPECT_EQ(script->GetGlobalFunctionCount() - functions, GetParam() ? 184u : 187u);
  // Loading again succeeds but registers nothing more: both differences stay as they were.
  EXPECT_TRUE(engine_->LoadExtension("OpenGL", nullptr));
  EXPECT_EQ(script->GetGlobalFunctionCount() - functions, GetParam() ? 184u : 187u);
  EXPECT_EQ(script->GetGlobalPropertyCount() - properties, 572u);
  // Whatever namespace registration used, the engine's default must be the global one again
  // afterwards.
  EXPECT_STREQ(script->GetDefaultNamespace(), "");

  // The functions of more than six parameters have no generic form.
  EXPECT_EQ(RunGL("glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 8, 8, 0);"), !GetParam());
  // Exactly six parameters, the largest number that still works in both calling forms.
  EXPECT_TRUE(RunGL("glCopyTexSubImage1D(GL_TEXTURE_1D, 0, 0, 0, 0, 16);"));
  EXPECT_EQ(GLRecorder::calls.back(), "glCopyTexSubImage1D 16");

  // Values and types of the constants.
  GLRecorder::calls.clear();
  // The pushes sit inside the condition, so a single wrong constant leaves the record empty and
  // fails the comparison below. GLbitfield must also be usable as a script type.
  EXPECT_TRUE(
      RunGL("if (GL_LOGIC_OP == GL_INDEX_LOGIC_OP && GL_VERTEX_ARRAY_EXT == GL_VERTEX_ARRAY &&"
            "    GL_ALL_ATTRIB_BITS == 0x000FFFFF && GL_TEXTURE_COMPONENTS == GL_TEXTURE_INTERNAL_FORMAT &&"
            "    GL_EXT_bgra == 1 && GL_BGRA_EXT == 0x80E1) {"
            "  GLbitfield bits = GL_COLOR_BUFFER_BIT; glPushAttrib(bits); glPushAttrib(GL_ALL_ATTRIB_BITS);"
            "}"));
  EXPECT_EQ(GLRecorder::calls, (std::vector<std::string>{"glPushAttrib 16384", "glPushAttrib 1048575"}));
}

TEST_P(OpenGLExtensionTest, ArraysMustHoldWhatTheParameterNameMakesOpenGLRead) {
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(engine_->LoadExtension("OpenGL", nullptr));
  struct Case {
    char const* code;
    char const* call;  // null: nothing reaches OpenGL and the script raises an exception
    std::vector<float> values;
  } const cases[] = {
      {"glLightfv(GL_LIGHT0, GL_POSITION, array<GLfloat> = {1, 2, 3, 0.5});", "glLightfv", {1, 2, 3, 0.5f}},
      {"glLightfv(GL_LIGHT0, GL_POSITION, array<GLfloat> = {1, 2, 3});", nullptr, {}},
      {"glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, array<GLfloat> = {0, 0, -1});", "glLightfv", {0, 0, -1}},
      {"glLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, array<GLfloat> = {45});", "glLightfv", {45}},
      {"glLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, array<GLfloat>());", nullptr, {}},
      {"glMaterialiv(GL_FRONT, GL_COLOR_INDEXES, array<GLint> = {1, 2});", nullptr, {}},
      {"glMaterialiv(GL_FRONT, GL_COLOR_INDEXES, array<GLint> = {1, 2, 3});", "glMaterialiv", {1, 2, 3}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.code);
    GLRecorder::calls.clear();
    GLRecorder::values.clear();
    // True only says that the script compiled. The cases with too short an array compile as well
    // and fail while running, which shows in the log.
    ASSERT_TRUE(RunGL(c.code));
    if (c.call != nullptr) {
      // The whole record is compared, so a second call would fail the test too.
      EXPECT_EQ(GLRecorder::calls, std::vector<std::string>{c.call});
      EXPECT_EQ(GLRecorder::values, c.values);
      EXPECT_FALSE(LogContains("Index out of bounds")) << ::testing::PrintToString(Messages());
    } else {
      EXPECT_TRUE(GLRecorder::calls.empty());
      EXPECT_TRUE(LogContains("Index out of bounds")) << ::testing::PrintToString(Messages());
    }
  }
}

TEST_P(OpenGLExtensionTest, CallsNeedAContextAndNoClientArrays) {
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(engine_->LoadExtension("OpenGL", nullptr));
  ASSERT_TRUE(RunGL("glDrawArrays(GL_TRIANGLES, 0, 3); glBegin(GL_TRIANGLES); glEnd();"));
  EXPECT_EQ(GLRecorder::calls, (std::vector<std::string>{"glDrawArrays", "glBegin", "glEnd"}));

  // An enabled client array would make OpenGL read a pointer no script can set.
  GLRecorder::calls.clear();
  GLRecorder::vertexArrayEnabled = true;
  // The exception raised by glDrawArrays ends the script, so the glBegin after it is not recorded
  // either, although glBegin itself reads no array.
  ASSERT_TRUE(RunGL("glDrawArrays(GL_TRIANGLES, 0, 3); glBegin(GL_TRIANGLES);"));
  EXPECT_TRUE(GLRecorder::calls.empty());
  EXPECT_TRUE(LogContains("client arrays")) << ::testing::PrintToString(Messages());

  // Outside a render nothing reaches OpenGL and results are zero.
  GLRecorder::calls.clear();
  GLRecorder::vertexArrayEnabled = false;
  GLRecorder::hasContext = false;
  // Ends by declaring the variable error, which the condition appended by each run below then
  // tests.
  std::string const draw =
      "glBegin(GL_TRIANGLES); glEnd(); glDrawArrays(GL_TRIANGLES, 0, 3);"
      "glLightfv(GL_LIGHT0, GL_POSITION, array<GLfloat> = {1, 2, 3, 4}); GLenum error = glGetError();";
  ASSERT_TRUE(RunGL(draw + "if (error == GL_NO_ERROR) glEnd();"));
  EXPECT_TRUE(GLRecorder::calls.empty());
  GLRecorder::hasContext = true;
  // The same statements with a context: the recorder's glGetError answers GL_INVALID_ENUM, so the
  // appended glEnd runs and gives the second glEnd at the end of the expected list.
  ASSERT_TRUE(RunGL(draw + "if (error == GL_INVALID_ENUM) glEnd();"));
  EXPECT_EQ(GLRecorder::calls,
            (std::vector<std::string>{"glBegin", "glEnd", "glDrawArrays", "glLightfv", "glEnd"}));
}

INSTANTIATE_TEST_SUITE_P(CallingForms, OpenGLExtensionTest, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const& info) {
                           // The suffix of each test's name, so that a failure tells which calling
                           // form it belongs to.
                           return std::string(info.param ? "Generic" : "Native");
                         });

}  // namespace
}  // namespace Omber::AppEngineAngelScript::Testing
