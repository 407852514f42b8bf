#pragma once

#include "Platform/CoreGraphics/GraphicsHandles.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Korva::Platform {
// The stand-in for the desktop's fonts: a family name resolved by fontconfig
// to an installed face (so "Arial" becomes the metric-compatible "Liberation
// Sans" where that is installed), a size in points and the italic and bold
// traits, drawn by cairo through FreeType. Reference counted (atomically);
// immutable once made, so a font may be used from several threads.
class CTFont
{
public:
  // Symbolic traits, as the desktop numbers them.
  static constexpr std::uint32_t kItalicTrait = 1u << 0;
  static constexpr std::uint32_t kBoldTrait = 1u << 1;

  // The face fontconfig picks for the family (its best match, never an
  // exact-name requirement), upright and of normal weight. Null only when
  // fontconfig finds no font at all or for a null name.
  static CTFont* CreateWithName(const char* family, double size);
  // The user-interface font; a size of 0 or less gives its default size.
  static CTFont* CreateUIFont(double size);
  // A font of the same family and size with the traits given by mask set to
  // those in traits; null when no face can be found.
  CTFont* CreateCopyWithSymbolicTraits(std::uint32_t traits, std::uint32_t mask) const;

  CTFont(const CTFont&) = delete;
  CTFont& operator=(const CTFont&) = delete;

  void Retain() { m_references.fetch_add(1, std::memory_order_relaxed); }
  void Release();

  double GetSize() const { return m_size; }
  // The family of the face actually used.
  const char* GetFamilyName() const { return m_family.c_str(); }
  // The traits of the face actually used.
  std::uint32_t GetSymbolicTraits() const { return m_traits; }
  const char* GetFilePath() const { return m_file.c_str(); }
  int GetFaceIndex() const { return m_faceIndex; }
  // The cairo face of the font; owned by the font (take a reference to keep it).
  cairo_font_face_t* GetCairoFontFace() const { return m_face.get(); }

  // Makes the fonts of a file known to this process; false when fontconfig
  // cannot read it.
  static bool RegisterFontFile(const char* path);
  // Forgets a file registered before; fonts already made keep their faces.
  static void UnregisterFontFile(const char* path);

  // Size of the user-interface font when none is asked for, in points.
  static constexpr double kDefaultUIFontSize = 13.0;

private:
  CTFont() = default;
  ~CTFont() = default;
  static CTFont* CreateMatching(const char* family, double size, std::uint32_t traits);

  std::atomic<int> m_references{1};
  std::string m_requestedFamily;
  std::string m_family;
  std::string m_file;
  int m_faceIndex = 0;
  double m_size = 0;
  std::uint32_t m_traits = 0;
  CairoFontFaceHandle m_face;
};

using CTFontRef = CTFont*;
} // namespace Korva::Platform
