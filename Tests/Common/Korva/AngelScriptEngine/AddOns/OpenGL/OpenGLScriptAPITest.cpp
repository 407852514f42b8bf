/*
 * Checks the OpenGL script add-on against the values of the GL header and against real rendering.
 * The constant table is compared with a list built from the header's macros, then each entry is
 * looked up in a script engine. The other cases run script calls on a Mesa off-screen context that
 * the fixture makes current, and read pixels and state back with direct GL calls. Script and test
 * meet only in that current context, so it has to be current before a script issues GL calls.
 */
#include "Common/Korva/AngelScriptEngine/ScriptTestSupport.h"

#include "Korva/AngelScriptEngine/AddOns/OpenGL/OpenGLScriptAPI.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Korva::AngelScriptEngine {
namespace {
using Testing::CScriptFixture;

struct SHeaderConstant
{
  const char* name;
  unsigned long long value;
};

// The header's own macros, listed by the generator: the compiler reads
// their values, not the generator.
const SHeaderConstant kHeaderConstants[] = {
#include "OpenGLScriptConstantMacros.inc"
};

// An off-screen software context of Mesa, current on this thread.
class COffscreenGL
{
public:
  static constexpr int kSize = 16;

  // Asks for 16 depth bits and no stencil or accumulation buffer. The pixel buffer takes four
  // bytes a pixel, 16 * 16 * 4 = 1024 in all.
  COffscreenGL() : m_context(OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr)), m_pixels(kSize * kSize * 4)
  {
    // Mesa renders straight into m_pixels, so the vector must not be resized or freed while the
    // context is in use. If the context could not be created, m_current stays false.
    if (m_context != nullptr)
      m_current = OSMesaMakeCurrent(m_context, m_pixels.data(), GL_UNSIGNED_BYTE, kSize, kSize) != 0;
  }
  // The destructor body runs before the members are destroyed, so the context goes while its pixel
  // buffer still exists.
  ~COffscreenGL()
  {
    if (m_context != nullptr)
      OSMesaDestroyContext(m_context);
  }
  // A copy would destroy the same context a second time.
  COffscreenGL(const COffscreenGL&) = delete;
  COffscreenGL& operator=(const COffscreenGL&) = delete;

  // The constructor reports no failure itself, so cases that render assert this first.
  bool IsCurrent() const { return m_current; }
  // The RGBA of a pixel, read back with glReadPixels.
  std::vector<unsigned char> Pixel(int x, int y) const
  {
    std::vector<unsigned char> rgba(4);
    // GL counts y from the bottom row. One RGBA pixel of unsigned bytes is exactly the four bytes
    // allocated.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

private:
  OSMesaContext m_context;
  std::vector<unsigned char> m_pixels;
  bool m_current = false;
};

class OpenGLScriptTest : public ::testing::TestWithParam<EScriptCallForm>
{
protected:
  // Both members are built before this body runs, so the off-screen context already exists when
  // the add-on is registered.
  OpenGLScriptTest() : script(GetParam()) { EXPECT_TRUE(script.engine.RequireAddOn("OpenGL")) << script.Messages(); }

  bool LogHolds(const std::string& text) const { return script.Messages().find(text) != std::string::npos; }

  CScriptFixture script;
  COffscreenGL gl;
};

TEST(OpenGLScriptConstants, EqualTheHeadersValuesInTheirOrder)
{
  int count = 0;
  const SOpenGLScriptConstant* constants = GetOpenGLScriptConstants(count);
  // The loop below indexes both lists with one counter, so differing lengths must stop the case
  // here.
  ASSERT_EQ(count, 572);
  ASSERT_EQ(std::size(kHeaderConstants), 572u);
  int bitfields = 0;
  for (int index = 0; index < count; ++index)
  {
    EXPECT_STREQ(constants[index].name, kHeaderConstants[index].name);
    EXPECT_EQ(constants[index].value, kHeaderConstants[index].value) << constants[index].name;
    // The comparison adds 1 for an entry typed GLbitfield and 0 for another; the sum is checked
    // after the loop.
    bitfields += std::strcmp(constants[index].scriptType, "GLbitfield") == 0;
  }
  EXPECT_EQ(bitfields, 22);
  EXPECT_STREQ(constants[0].name, "GL_VERSION_1_1");
}

TEST_P(OpenGLScriptTest, ScriptsSeeEveryConstantWithItsValueAndType)
{
  AngelScript::asIScriptEngine* engine = script.engine.GetEngine();
  int count = 0;
  const SOpenGLScriptConstant* constants = GetOpenGLScriptConstants(count);
  for (int index = 0; index < count; ++index)
  {
    const int property = engine->GetGlobalPropertyIndexByName(constants[index].name);
    // Fatal because a negative result means the name is unknown, and it would be used as an index
    // just below.
    ASSERT_GE(property, 0) << constants[index].name;
    const char* name = nullptr;
    int typeId = 0;
    bool isConst = false;
    void* address = nullptr;
    engine->GetGlobalPropertyByIndex(property, &name, nullptr, &typeId, &isConst, nullptr, &address);
    EXPECT_TRUE(isConst);
    // The engine returns the address of the registered value, which is read as 32 unsigned bits
    // and compared with the table.
    EXPECT_EQ(*static_cast<const std::uint32_t*>(address), constants[index].value) << name;
  }
  // Or-ed masks of both types convert to either.
  EXPECT_TRUE(script.Run("GLbitfield a = GL_COLOR_BUFFER_BIT | GL_ALL_ATTRIB_BITS;"
                         "GLenum b = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT; glClear(b); glPushAttrib(a);"
                         "glPopAttrib();"))
      << script.Messages();
  // A lower bound, because the engine may hold global functions from elsewhere too.
  EXPECT_GE(engine->GetGlobalFunctionCount(), 187u);
}

TEST_P(OpenGLScriptTest, ScriptCallsRenderIntoTheCurrentContext)
{
  ASSERT_TRUE(gl.IsCurrent());
  // The projection makes one unit one pixel, so the quad from x = 0 to 8 fills the left half in
  // red and leaves the right half blue. GL keeps the first error until it is read, so
  // GL_INVALID_ENUM from glEnable(12345) also shows that no earlier call failed. Reading it clears
  // it, which the second glGetError confirms.
  ASSERT_TRUE(script.Run(R"(
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 16, 0, 16, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3ub(255, 0, 0);
    glBegin(GL_QUADS);
    glVertex2i(0, 0); glVertex2i(8, 0); glVertex2i(8, 16); glVertex2i(0, 16);
    glEnd();
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 4, 4, 0);
    glFinish();
    if (glIsEnabled(GL_LIGHTING) != 0) throw("lighting");
    glEnable(GL_LIGHTING);
    if (glIsEnabled(GL_LIGHTING) != 1) throw("no lighting");
    glDisable(GL_LIGHTING);
    glEnable(12345);
    if (glGetError() != GL_INVALID_ENUM) throw("error flag");
    if (glGetError() != GL_NO_ERROR) throw("error flag kept");)"))
      << script.Messages();
  EXPECT_EQ(gl.Pixel(2, 8), (std::vector<unsigned char>{255, 0, 0, 255}));
  EXPECT_EQ(gl.Pixel(12, 8), (std::vector<unsigned char>{0, 0, 255, 255}));
}

TEST_P(OpenGLScriptTest, ArrayCallsPassTheirValuesAndRefuseShortArrays)
{
  ASSERT_TRUE(gl.IsCurrent());
  // GL transforms a light position by the modelview matrix when it is set, so the identity is
  // loaded first and the values read back unchanged. Integer colours are scaled, with 0x7FFFFFFF
  // standing for 1.0.
  ASSERT_TRUE(script.Run(R"(
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    array<GLfloat> position = {1, 2, 3, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    array<GLfloat> shininess = {32};
    glMaterialfv(GL_FRONT, GL_SHININESS, shininess);
    array<GLint> spot = {0, 0, -1};
    glLightiv(GL_LIGHT1, GL_SPOT_DIRECTION, spot);
    array<GLint> diffuse = {0, 0x7FFFFFFF, 0, 0x7FFFFFFF};
    glMaterialiv(GL_FRONT, GL_DIFFUSE, diffuse);)"))
      << script.Messages();
  GLfloat position[4] = {};
  glGetLightfv(GL_LIGHT0, GL_POSITION, position);
  EXPECT_EQ(position[0], 1.0f);
  EXPECT_EQ(position[1], 2.0f);
  EXPECT_EQ(position[2], 3.0f);
  EXPECT_EQ(position[3], 0.0f);
  GLfloat shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_EQ(shininess, 32.0f);
  GLfloat diffuse[4] = {};
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  EXPECT_NEAR(diffuse[1], 1.0f, 1e-6);

  // The needed length depends on the parameter: 4 values for a position, 1 for shininess, 3 for a
  // spot direction. The unknown 0x1234 is held to 4, so three values are refused there as well.
  const struct
  {
    const char* code;
    const char* message;
  } refused[] = {
      {"array<GLfloat> one = {1}; glLightfv(GL_LIGHT0, GL_POSITION, one);", "glLightfv: the parameter reads 4"},
      {"array<GLfloat> none; glMaterialfv(GL_FRONT, GL_SHININESS, none);", "glMaterialfv: the parameter reads 1"},
      {"array<GLint> two = {1, 2}; glLightiv(GL_LIGHT1, GL_SPOT_DIRECTION, two);", "glLightiv: the parameter reads 3"},
      {"array<GLint> three = {1, 2, 3}; glMaterialiv(GL_FRONT, 0x1234, three);", "glMaterialiv: the parameter reads 4"},
  };
  for (const auto& c : refused)
  {
    EXPECT_FALSE(script.Run(c.code)) << c.code;
    EXPECT_TRUE(LogHolds(c.message)) << c.code << "\n" << script.Messages();
  }
  // Reads the light again, replacing the values fetched before the refused calls.
  glGetLightfv(GL_LIGHT0, GL_POSITION, position);
  EXPECT_EQ(position[1], 2.0f); // the refused call changed nothing
}

TEST_P(OpenGLScriptTest, RequiringTheAddOnAgainRegistersNothing)
{
  // Taken after the fixture's first request, so an equal count later means the second request
  // added no functions.
  const AngelScript::asUINT functions = script.engine.GetEngine()->GetGlobalFunctionCount();
  EXPECT_TRUE(script.engine.RequireAddOn("OpenGL"));
  EXPECT_EQ(script.engine.GetEngine()->GetGlobalFunctionCount(), functions);
}

INSTANTIATE_TEST_SUITE_P(BothCallForms, OpenGLScriptTest, ::testing::ValuesIn(Testing::kBothCallForms),
                         Testing::CallFormName);

} // namespace
} // namespace Korva::AngelScriptEngine
