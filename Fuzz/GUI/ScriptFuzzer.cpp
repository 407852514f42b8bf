// Skin and model scripts as the engine gets them: declarations built into
// the module (the text up to the first NUL) and a body compiled and run (the
// rest). Whatever they hold: a build that fails says why in the log as an
// error (one that succeeds may log errors too: its global initialisers run
// code, which may exec broken text); a compilation fails exactly when it
// logs an error; no run outlasts the engine's time limit by more than the
// slack of its checks; and the engine stays usable for the next script.
//
// The body runs as a canvas's render script: over a bitmap's surface
// published as the current one, with an off-screen OpenGL context current.
// After it, nothing it kept reaches the canvas (the slot is empty, and
// drawing outside a render fails), and OpenGL calls from a script still
// render what they say into a fresh context.

#include "FuzzCheck.h"
#include "ScriptFuzzEngine.h"
#include "SplitInput.h"

#include <Korva/Graphics/Bitmaps/CSharedBitmap.h>
#include <Korva/Graphics/Surfaces/CurrentDrawSurface.h>
#include <Korva/Graphics/Surfaces/IDrawSurface.h>

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

using Korva::Fuzzing::CScriptFuzzEngine;

// Generous: the limit is checked every few dozen loop iterations or calls,
// and a sanitizer build runs scripts far slower.
constexpr auto kSlack = std::chrono::seconds(5);

// A fresh off-screen OpenGL context for one input, current on this thread.
class COffscreenGL
{
public:
  static constexpr int kSize = 4;
  COffscreenGL() : m_context(OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr))
  {
    KORVA_FUZZ_CHECK(m_context != nullptr);
    KORVA_FUZZ_CHECK(OSMesaMakeCurrent(m_context, m_pixels, GL_UNSIGNED_BYTE, kSize, kSize) != 0);
  }
  ~COffscreenGL() { OSMesaDestroyContext(m_context); }
  COffscreenGL(const COffscreenGL&) = delete;
  COffscreenGL& operator=(const COffscreenGL&) = delete;
  const unsigned char* GetPixels() const { return m_pixels; }

private:
  OSMesaContext m_context;
  unsigned char m_pixels[kSize * kSize * 4] = {};
};

// A script clears a fresh context to a colour: its pixels must show it.
void CheckOpenGLStillRenders(CScriptFuzzEngine& fuzz)
{
  const COffscreenGL gl;
  KORVA_FUZZ_CHECK(fuzz.Evaluate("glClearColor(0, 1, 0, 1); glClear(GL_COLOR_BUFFER_BIT); glFinish();"
                                 "return \"\" + glGetError();") == "0");
  KORVA_FUZZ_CHECK(gl.GetPixels()[0] == 0 && gl.GetPixels()[1] == 255 && gl.GetPixels()[3] == 255);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const auto [declarations, body] = Korva::Fuzzing::SplitAtNul(data, size);
  CScriptFuzzEngine& fuzz = CScriptFuzzEngine::Get();
  fuzz.StartInput();

  auto start = std::chrono::steady_clock::now();
  const bool built = fuzz.engine.AddScriptCode("declarations", declarations.c_str(), nullptr, 0) &&
                     fuzz.engine.Build(nullptr);
  KORVA_FUZZ_CHECK(built || fuzz.HasError());
  KORVA_FUZZ_CHECK(std::chrono::steady_clock::now() - start < kSlack);

  if (built)
  {
    fuzz.log.Clear();
    const std::unique_ptr<Korva::AngelScriptEngine::IASScript> script(
      fuzz.engine.CompileScript(body.c_str(), nullptr, "body", 1));
    KORVA_FUZZ_CHECK((script != nullptr) != fuzz.HasError());
    start = std::chrono::steady_clock::now();
    if (script != nullptr)
    {
      Korva::Graphics::CDIBBitmap canvas(Korva::Core::C2DSize(8, 8), 32);
      const std::unique_ptr<Korva::Graphics::IDrawSurface> surface(canvas.CreateDrawSurface());
      const COffscreenGL gl;
      const Korva::Graphics::CCurrentDrawSurfaceScope render(surface.get());
      script->Execute(nullptr);
    }
    KORVA_FUZZ_CHECK(std::chrono::steady_clock::now() - start < kSlack);
  }
  KORVA_FUZZ_CHECK(Korva::Graphics::GetCurrentDrawSurface() == nullptr);

  fuzz.StartInput();
  KORVA_FUZZ_CHECK(fuzz.Evaluate("return \"\" + (1 + 2);") == "3");
  KORVA_FUZZ_CHECK(fuzz.Evaluate("return \"\" + Kv::Graphics::CreateBitmap(3, 2).width;") == "3");
  KORVA_FUZZ_CHECK(fuzz.Evaluate("Kv::Graphics::GetCurrentContext(); return \"drew\";") == "<failed>");
  CheckOpenGLStillRenders(fuzz);
  return 0;
}

// fontconfig's configuration, cairo's default font face and the tables of
// Mesa's off-screen OpenGL are made once per process; not ours to free.
// Named by library: those are built without frame pointers, so the fast
// unwinder stops at their first frame.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\nleak:libcairo.so\nleak:libOSMesa.so\n";
}
