#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"

#include <vector>

namespace Korva::DataModel::Objects {
// Shows an integer parameter as item names ("Off;On") and parses names back,
// without regard to case unless asked. The rounded value minus the first
// value selects the item; other values read as the out-of-bounds text. Text
// that names no item is parsed as a number (real or integer).
class CEnumToText : public virtual IParamValueToText
{
public:
  CEnumToText(const char* items, int firstValue, bool realFallback);

  // Splits at every ";": n separators give n + 1 items, empty ones included;
  // an empty or null text gives no items.
  void SetItems(const char* items, int firstValue);
  int GetFirstValue() const { return m_firstValue; }
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  void SetOutOfBoundsText(const char* text) { m_outOfBounds.SetString(text != nullptr ? text : ""); }
  void SetCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }

  void ValueToText(double value, char*& text) const override;
  bool TextToValue(const char* text, double& value) const override;
  IParamValueToText* Clone() const override { return new CEnumToText(*this); }

private:
  std::vector<Core::CCharString> m_items;
  int m_firstValue = 0;
  bool m_caseSensitive = false;
  bool m_realFallback;
  Core::CCharString m_outOfBounds{"Out Of Bounds"};
};

// Shows values as ratios ("1:4", "4.0:1", "1:1", "oo:1") and parses them back.
// With reciprocal set, a plain number above 1 means that many to one.
class CRatioToText : public virtual IParamValueToText
{
public:
  static constexpr int kBufferSize = 100;

  // A format that does not print exactly one double gives "%.1f".
  CRatioToText(const char* format, bool reciprocal);

  void ValueToText(double value, char*& text) const override;
  bool TextToValue(const char* text, double& value) const override;
  IParamValueToText* Clone() const override { return new CRatioToText(*this); }

  const char* GetFormat() const { return m_format.GetString(); }
  bool IsReciprocal() const { return m_reciprocal; }

private:
  Core::CCharString m_format;
  bool m_reciprocal;
};
} // namespace Korva::DataModel::Objects
