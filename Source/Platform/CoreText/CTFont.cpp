/*
 * Resolves font requests through fontconfig into immutable font objects with a cairo face, and
 * keeps track of the font files added to this process. Every way of making a font ends in
 * CreateMatching, which builds a pattern, lets fontconfig match it and records what was really
 * found. Registration changes fontconfig's current configuration, which later matches consult, and
 * a mutex guards the list of added files.
 */
#include "Platform/CoreText/CTFont.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Korva::Platform {
namespace {
// Guards the application font files of fontconfig's current configuration.
std::mutex& RegisteredFilesLock()
{
  static std::mutex lock;
  return lock;
}

// The files added so far, needed to rebuild fontconfig's set after one is removed. Access it only
// with RegisteredFilesLock held.
std::vector<std::string>& RegisteredFiles()
{
  static std::vector<std::string> files;
  return files;
}

// Copies the property's first value, because the string fontconfig returns belongs to the pattern
// and goes away with it.
std::string StringOf(FcPattern* pattern, const char* object)
{
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
    return std::string();
  return reinterpret_cast<const char*>(value);
}

int IntegerOf(FcPattern* pattern, const char* object, int fallback)
{
  // Starts as the fallback, which stays in place when the pattern lacks the property.
  int value = fallback;
  FcPatternGetInteger(pattern, object, 0, &value);
  return value;
}
} // namespace

CTFont* CTFont::CreateMatching(const char* family, double size, std::uint32_t traits)
{
  if (family == nullptr)
    return nullptr;
  FcPatternHandle request(FcPatternCreate());
  // An empty family is left out of the request, so fontconfig's own defaults choose one.
  if (*family != '\0')
    FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(request.get(), FC_SLANT, (traits & kItalicTrait) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(request.get(), FC_WEIGHT, (traits & kBoldTrait) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddDouble(request.get(), FC_SIZE, size > 0 ? size : kDefaultUIFontSize);
  // fontconfig expects both substitutions before a match: the first applies the configuration's
  // rules, such as family aliases, the second fills in properties still unset.
  FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
  FcDefaultSubstitute(request.get());
  FcResult result = FcResultNoMatch;
  const FcPatternHandle match(FcFontMatch(nullptr, request.get(), &result));
  if (match == nullptr)
    return nullptr;
  CairoFontFaceHandle face(cairo_ft_font_face_create_for_pattern(match.get()));
  if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  CTFont* font = new CTFont();
  // The name asked for is kept beside the one found, so that a copy with other traits is matched
  // from the original request.
  font->m_requestedFamily = family;
  font->m_family = StringOf(match.get(), FC_FAMILY);
  font->m_file = StringOf(match.get(), FC_FILE);
  font->m_faceIndex = IntegerOf(match.get(), FC_INDEX, 0);
  font->m_size = size;
  // Traits come from the match and not the request, so a family without an italic face may yield a
  // font without that trait. Demibold and heavier count as bold.
  if (IntegerOf(match.get(), FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN)
    font->m_traits |= kItalicTrait;
  if (IntegerOf(match.get(), FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD)
    font->m_traits |= kBoldTrait;
  font->m_face = std::move(face);
  return font;
}

CTFont* CTFont::CreateWithName(const char* family, double size) { return CreateMatching(family, size, 0); }

CTFont* CTFont::CreateUIFont(double size)
{
  return CreateMatching("sans-serif", size > 0 ? size : kDefaultUIFontSize, 0);
}

CTFont* CTFont::CreateCopyWithSymbolicTraits(std::uint32_t traits, std::uint32_t mask) const
{
  // Bits outside mask keep the font's present value. For a bold font (2) with traits 1, mask 1
  // gives 3, bold italic, while mask 3 gives 1, italic alone.
  const std::uint32_t wanted = (m_traits & ~mask) | (traits & mask);
  return CreateMatching(m_requestedFamily.c_str(), m_size, wanted);
}

void CTFont::Release()
{
  if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

bool CTFont::RegisterFontFile(const char* path)
{
  if (path == nullptr || *path == '\0')
    return false;
  std::lock_guard<std::mutex> guard(RegisteredFilesLock());
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)))
    return false;
  // Listed only after fontconfig accepted it. A path registered twice is listed twice, and each
  // unregistering removes one entry.
  RegisteredFiles().emplace_back(path);
  return true;
}

void CTFont::UnregisterFontFile(const char* path)
{
  if (path == nullptr)
    return;
  std::lock_guard<std::mutex> guard(RegisteredFilesLock());
  auto& files = RegisteredFiles();
  const auto found = std::find(files.begin(), files.end(), path);
  if (found == files.end())
    return;
  // The entry must go before the rebuild, or the loop below would add the file again.
  files.erase(found);
  // fontconfig forgets application fonts only all at once; the others are
  // added again.
  FcConfigAppFontClear(nullptr);
  for (const std::string& file : files)
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
}
} // namespace Korva::Platform
