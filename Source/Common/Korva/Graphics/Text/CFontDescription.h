#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Graphics/Text/IFontDescription.h"

namespace Korva::Graphics {
// A font description whose change event fires after every change; setters
// that store the value already held change nothing and fire nothing.
class CFontDescription : public IFontDescription
{
public:
  CFontDescription() = default;
  explicit CFontDescription(const IFontDescription& other) { Assign(other); }
  // Copies every field; the copy gets an empty change event of its own.
  CFontDescription(const CFontDescription& other);
  CFontDescription& operator=(const CFontDescription&) = delete;
  ~CFontDescription() override = default;

  void SetFaceName(const char* name) override;
  const char* GetFaceName() const override { return m_faceName.GetString(); }
  void SetSize(int size, int mode) override;
  int GetSize() const override { return m_size; }
  int GetSizeMode() const override { return m_sizeMode; }
  void SetQuality(int quality) override;
  int GetQuality() const override { return m_quality; }
  void SetWeight(int weight) override;
  int GetWeight() const override { return m_weight; }
  void SetItalic(bool italic) override;
  bool IsItalic() const override { return m_italic; }
  void SetUnderline(bool underline) override;
  bool IsUnderline() const override { return m_underline; }
  void SetExtraFlag(bool flag) override;
  bool GetExtraFlag() const override { return m_extraFlag; }
  void Assign(const IFontDescription& other) override;
  void Assign(const CFontDescription& other) { Assign(static_cast<const IFontDescription&>(other)); }

  Core::CEventProvider& GetChangeEvent() { return m_changed; }

private:
  template <typename T>
  void Store(T& field, T value);

  Core::CCharString m_faceName;
  int m_size = 0;
  int m_quality = kQualityAntiAlias;
  int m_weight = kWeightNormal;
  bool m_italic = false;
  bool m_underline = false;
  bool m_extraFlag = false;
  int m_sizeMode = kSizeModeCharacter;
  Core::CEventProvider m_changed;
};
} // namespace Korva::Graphics
