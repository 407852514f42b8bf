// Label texts from skins and outside data through the drawing layer's text
// functions: precomposition is idempotent and refuses exactly the texts that
// are not UTF-8, and shortening (abbreviation, truncation, ellipsis) keeps a
// valid text valid, within its length, and truncation keeps a prefix.

#include "FuzzCheck.h"

#include "Korva/Graphics/Text/CaseTransforms.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Text/TextLayout.h"
#include "Korva/Graphics/Text/TextMeasuring.h"
#include "Platform/CoreFoundation/UnicodeText.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {
using namespace Korva::Graphics;

bool IsValidUTF8(const char* text)
{
  std::unique_ptr<char[]> composed(Korva::Platform::CreatePrecomposedUTF8(text));
  return composed != nullptr;
}

void CheckPrecomposition(const std::string& text)
{
  std::unique_ptr<char[]> composed(Korva::Platform::CreatePrecomposedUTF8(text.c_str()));
  if (composed == nullptr)
    return;
  std::unique_ptr<char[]> twice(Korva::Platform::CreatePrecomposedUTF8(composed.get()));
  KORVA_FUZZ_CHECK(twice != nullptr && std::strcmp(twice.get(), composed.get()) == 0);
  std::unique_ptr<char[]> upper(ToUpperCase(text.c_str()));
  std::unique_ptr<char[]> lower(ToLowerCase(text.c_str()));
  KORVA_FUZZ_CHECK(upper != nullptr && IsValidUTF8(upper.get()));
  KORVA_FUZZ_CHECK(lower != nullptr && IsValidUTF8(lower.get()));
}

void CheckShortening(const std::string& text, int limit)
{
  const bool valid = IsValidUTF8(text.c_str());
  const Korva::Core::CCharString abbreviated = AbbreviateText(text.c_str(), limit);
  if (static_cast<int>(text.size()) > limit)
    KORVA_FUZZ_CHECK(abbreviated.GetLength() <= limit);
  else
    KORVA_FUZZ_CHECK(abbreviated == text.c_str());
  KORVA_FUZZ_CHECK(!valid || IsValidUTF8(abbreviated.GetString()));
  if (!valid)
    return;
  CMeasuringLock lock;
  IDrawSurface* surface = GetMeasuringSurface();
  KORVA_FUZZ_CHECK(surface != nullptr);
  surface->SaveState();
  surface->GetFont().SetFontSize(10);
  const Korva::Core::CCharString truncated = FitTextToWidth(*surface, text.c_str(), limit, EFitMode::kTruncate);
  KORVA_FUZZ_CHECK(std::strncmp(truncated.GetString(), text.c_str(), truncated.GetLength()) == 0);
  KORVA_FUZZ_CHECK(IsValidUTF8(truncated.GetString()));
  const Korva::Core::CCharString ellipsis = FitTextToWidth(*surface, text.c_str(), limit, EFitMode::kEllipsis);
  KORVA_FUZZ_CHECK(IsValidUTF8(ellipsis.GetString()));
  surface->RestoreState();
}
} // namespace

// fontconfig's configuration and cairo's default font face are made once per
// process where the leak checker cannot see them; not ours to free. Their
// stacks need the slow unwinder to show these names.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:FcInitLoadConfigAndFonts\nleak:cairo_toy_font_face_create\n";
}

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0 || size > 256)
    return 0;
  const int limit = data[0] % 64;
  const std::string text(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
  CheckPrecomposition(text);
  CheckShortening(text, limit);
  return 0;
}
