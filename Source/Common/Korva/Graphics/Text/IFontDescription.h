#pragma once

namespace Korva::Graphics {
// What a font is: face, size (with its mode), weight, italic, underline and
// rendering quality.
class IFontDescription
{
public:
  // Size modes: the character height in points, or the cell height, whose
  // point size is ceil(size * 0.75).
  static constexpr int kSizeModeCell = 0;
  static constexpr int kSizeModeCharacter = 1;
  // Qualities (skin values "default", "anti_alias", "cleartype", "no_anti_alias").
  static constexpr int kQualityDefault = 0;
  static constexpr int kQualityAntiAlias = 1;
  static constexpr int kQualityClearType = 2;
  static constexpr int kQualityNoAntiAlias = 3;
  static constexpr int kWeightNormal = 400;
  static constexpr int kWeightBold = 700;

  virtual void SetFaceName(const char* name) = 0;
  virtual const char* GetFaceName() const = 0;
  virtual void SetSize(int size, int mode) = 0;
  virtual int GetSize() const = 0;
  virtual int GetSizeMode() const = 0;
  virtual void SetQuality(int quality) = 0;
  virtual int GetQuality() const = 0;
  virtual void SetWeight(int weight) = 0;
  virtual int GetWeight() const = 0;
  virtual void SetItalic(bool italic) = 0;
  virtual bool IsItalic() const = 0;
  virtual void SetUnderline(bool underline) = 0;
  virtual bool IsUnderline() const = 0;
  virtual void SetExtraFlag(bool flag) = 0;
  virtual bool GetExtraFlag() const = 0;
  virtual ~IFontDescription() = default;
  // Copies every field when the two are not equal (see AreFontsEqual).
  virtual void Assign(const IFontDescription& other) = 0;
};

// The point size a description asks for: the size in character mode,
// ceil(size * 0.75) in cell mode.
int GetCharacterSize(const IFontDescription& description);

// Whether two descriptions name the same native font: equal face names
// (byte for byte), equal point sizes, weights and italic flags. Comparing
// point sizes, whatever the modes, keeps this an equivalence (transitive), so
// a cache keyed by it stays consistent.
bool AreFontsEqual(const IFontDescription& first, const IFontDescription& second);
} // namespace Korva::Graphics
