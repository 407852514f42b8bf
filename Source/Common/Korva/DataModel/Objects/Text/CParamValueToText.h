#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"

namespace Korva::DataModel::Objects {
// The general converter: a template in which "{value}" stands for the number,
// printed with a printf format in the "C" locale, optionally rounded to
// significant digits, with SI-prefix suffixes (p u m k M G T), trailing zeros
// dropped and a space before the suffix. Skins configure it through
// "value_format", "value_suffix", "drop_trailing_zeros", "significant_digits"
// and "add_space_after_value".
//
// The format reaches printf, so only a format that prints exactly one double
// is ever stored (IsSingleRealFormat): SetFormat refuses any other and keeps
// the previous one.
class CParamValueToText : public virtual IParamValueToText
{
public:
  static constexpr const char* kDefaultFormat = "%.1f";
  // Room of the printed number, terminator included; longer prints are cut.
  static constexpr int kNumberBufferSize = 512;

  // A refused format gives kDefaultFormat; a null template gives "{value}".
  CParamValueToText(const char* format, bool valueSuffix, const char* textTemplate);
  // Copies template, format, suffix, significant digits and both flags; the
  // copy has its own change event and an empty value format pattern.
  CParamValueToText(const CParamValueToText& source);
  CParamValueToText& operator=(const CParamValueToText&) = delete;
  ~CParamValueToText() override = default;

  void ValueToText(double value, char*& text) const override;
  bool TextToValue(const char* text, double& value) const override;
  IParamValueToText* Clone() const override { return new CParamValueToText(*this); }

  // Stores a new format and derives the value format pattern from it (the
  // characters between "%" and the conversion letter, kept only when valid).
  // False, with nothing changed, for a format that does not print exactly one
  // double. Fires the change event only on a change.
  bool SetFormat(const char* format);
  const char* GetFormat() const { return m_format.GetString(); }
  // A valid pattern p makes the format "%" p "f". Null, empty or a pattern
  // that IsValidValueFormat refuses: the default format and an empty pattern,
  // false for a refused one (the skin loader reports that the default is
  // used). Nothing happens when the pattern equals the current one; otherwise
  // the change event fires.
  bool SetValueFormat(const char* pattern);
  const char* GetValueFormat() const { return m_valueFormat.GetString(); }

  void SetValueSuffix(bool on);
  bool GetValueSuffix() const { return m_valueSuffix; }
  void SetSignificantDigits(int digits);
  int GetSignificantDigits() const { return m_significantDigits; }
  void SetDropTrailingZeros(bool on);
  bool GetDropTrailingZeros() const { return m_dropTrailingZeros; }
  void SetAddSpaceAfterValue(bool on);
  bool GetAddSpaceAfterValue() const { return m_addSpaceAfterValue; }
  const char* GetTemplate() const { return m_template.GetString(); }

  Core::IEventProvider& GetChangeEvent() { return m_changed; }

  // Appends the formatted number (without the template) to text.
  void FormatValue(Core::CCharString& text, double value) const;

private:
  template <typename T>
  void SetOption(T& field, T value)
  {
    if (field == value)
      return;
    field = value;
    m_changed.Notify();
  }

  Core::CCharString m_template;
  Core::CCharString m_format;
  Core::CCharString m_valueFormat;
  bool m_valueSuffix;
  Core::CEventProvider m_changed;
  int m_significantDigits = -1;
  bool m_dropTrailingZeros = false;
  bool m_addSpaceAfterValue = false;
};

// A converter that shows a fixed text for values at a limit or beyond it and
// reads that text back as the limit (a null text compares as empty).
class CParamValueToTextWithOffText : public CParamValueToText
{
public:
  void ValueToText(double value, char*& text) const override;
  bool TextToValue(const char* text, double& value) const override;

  const char* GetOffText() const { return m_offText.GetString(); }

protected:
  CParamValueToTextWithOffText(const char* format, const char* offText, bool valueSuffix, const char* textTemplate,
                               double limit);
  double GetLimit() const { return m_limit; }
  // Whether value is at the limit or beyond it; NaN never is.
  virtual bool IsOff(double value) const = 0;

private:
  Core::CCharString m_offText;
  double m_limit;
};

// Shows the off text at or below a threshold (a low cut at its lowest shows
// "--").
class CParamValueToTextWithOffThreshold : public CParamValueToTextWithOffText
{
public:
  CParamValueToTextWithOffThreshold(const char* format, const char* offText, bool valueSuffix, const char* textTemplate,
                                    double threshold)
      : CParamValueToTextWithOffText(format, offText, valueSuffix, textTemplate, threshold)
  {}
  IParamValueToText* Clone() const override { return new CParamValueToTextWithOffThreshold(*this); }
  double GetThreshold() const { return GetLimit(); }

protected:
  bool IsOff(double value) const override { return value <= GetLimit(); }
};

// Shows the off text at or above a ceiling (a reverb length at its longest
// shows "oo").
class CParamValueToTextWithOffCeiling : public CParamValueToTextWithOffText
{
public:
  CParamValueToTextWithOffCeiling(const char* format, const char* offText, bool valueSuffix, const char* textTemplate,
                                  double ceiling)
      : CParamValueToTextWithOffText(format, offText, valueSuffix, textTemplate, ceiling)
  {}
  IParamValueToText* Clone() const override { return new CParamValueToTextWithOffCeiling(*this); }
  double GetCeiling() const { return GetLimit(); }

protected:
  bool IsOff(double value) const override { return value >= GetLimit(); }
};
} // namespace Korva::DataModel::Objects
