/*
 * Formats a number through a printf-style format, with optional rounding, zero dropping and metric
 * prefix, and parses such text back. FormatValue produces the number alone, which CParamDataToText
 * also uses for its own tokens; ValueToText wraps it in the template. The full format and its
 * inner pattern describe one setting, and both format setters update the pair before they fire the
 * change event.
 */
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/Objects/Text/ParamValueText.h"
#include "Korva/DataModel/Objects/Text/TextTemplate.h"

#include <cmath>
#include <cstring>

namespace Korva::DataModel::Objects {
namespace {
constexpr const char* kValueToken = "{value}";

// The SI prefix of d = trunc(trunc(log10 v) / 3) for d in −3..4 (none at 0).
// "p" stands for 10^−9 here, and the parser reads it back the same way.
const char* SuffixOf(int d)
{
  static const char* const kSuffixes[] = {"p", "u", "m", "", "k", "M", "G", "T"};
  return d >= -3 && d <= 4 ? kSuffixes[d + 3] : "";
}

double FactorOfSuffix(char c)
{
  // Letter case matters: M is 1e6 and m is 1e-3. Other characters, including the end of the text,
  // leave the number unscaled.
  switch (c)
  {
  case 'T': return 1e12;
  case 'G': return 1e9;
  case 'M': return 1e6;
  case 'k': return 1e3;
  case 'm': return 1e-3;
  case 'u': return 1e-6;
  case 'p': return 1e-9;
  default: return 1.0;
  }
}

void DropTrailingZeros(char* text, int significantDigits)
{
  int length = static_cast<int>(std::strlen(text));
  // Without a decimal point the zeros are part of the number: 100 must not become 1.
  if (length == 0 || std::strchr(text, '.') == nullptr)
    return;
  // More significant digits than the text holds keep all of it.
  const int keep = significantDigits >= length ? length : (significantDigits > 0 ? significantDigits : 0) + 1;
  // With 0 digits, 1.500 becomes 1.5 and 2.000 shrinks to "2.", whose point goes next; with 3
  // digits keep is 4 and 1.500 stops at 1.50.
  while (length > keep && text[length - 1] == '0')
    text[--length] = '\0';
  if (length > 0 && text[length - 1] == '.')
    text[--length] = '\0';
}

} // namespace

CParamValueToText::CParamValueToText(const char* format, bool valueSuffix, const char* textTemplate)
    : m_template(textTemplate != nullptr ? textTemplate : kValueToken),
      m_format(IsSingleRealFormat(format) ? format : kDefaultFormat), m_valueFormat(""), m_valueSuffix(valueSuffix)
{}

// The value pattern starts empty here; printing reads only the full format, so the copy still
// prints like its source.
CParamValueToText::CParamValueToText(const CParamValueToText& source)
    : IParamValueToText(source), m_template(source.m_template), m_format(source.m_format), m_valueFormat(""),
      m_valueSuffix(source.m_valueSuffix), m_significantDigits(source.m_significantDigits),
      m_dropTrailingZeros(source.m_dropTrailingZeros), m_addSpaceAfterValue(source.m_addSpaceAfterValue)
{}

bool CParamValueToText::SetFormat(const char* format)
{
  if (!IsSingleRealFormat(format))
    return false;
  if (m_format == format)
    return true;
  m_format.SetString(format);
  const int length = static_cast<int>(std::strlen(format));
  // "%.2f" gives the inner pattern ".2"; "%f" is too short and gives none.
  if (length >= 3)
    m_valueFormat.SetSubString(m_format, 1, length - 2);
  else
    m_valueFormat.SetString("");
  if (!IsValidValueFormat(m_valueFormat.GetString()))
    m_valueFormat.SetString("");
  m_changed.Notify();
  return true;
}

bool CParamValueToText::SetValueFormat(const char* pattern)
{
  // An unusable pattern is not ignored: unless the pattern is already empty, it resets the format
  // to the default, and the call returns false.
  const bool usable = IsValidValueFormat(pattern);
  const char* wanted = usable && pattern != nullptr ? pattern : "";
  if (m_valueFormat == wanted)
    return usable;
  if (*wanted == '\0')
  {
    m_valueFormat.SetString("");
    m_format.SetString(kDefaultFormat);
  }
  else
  {
    m_valueFormat.SetString(wanted);
    m_format.SetString("%");
    m_format.Append(wanted);
    m_format.Append("f");
  }
  m_changed.Notify();
  return usable;
}

void CParamValueToText::SetValueSuffix(bool on)
{
  SetOption(m_valueSuffix, on);
}
void CParamValueToText::SetSignificantDigits(int digits)
{
  SetOption(m_significantDigits, digits);
}
void CParamValueToText::SetDropTrailingZeros(bool on)
{
  SetOption(m_dropTrailingZeros, on);
}
void CParamValueToText::SetAddSpaceAfterValue(bool on)
{
  SetOption(m_addSpaceAfterValue, on);
}

void CParamValueToText::FormatValue(Core::CCharString& text, double value) const
{
  double v = m_significantDigits >= 1 ? RoundToSignificantDigits(m_significantDigits, value) : value;
  const char* suffix = "";
  // The logarithm needs a positive finite value; zero, negatives, infinities and NaN print without
  // a prefix.
  if (m_valueSuffix && v > 0.0 && std::isfinite(v))
  {
    // 1500 has a log10 near 3.18, so d = 1 and it is scaled to 1.5 with "k". 0.005 truncates to
    // -2, so d = 0 and it gets no prefix; 0.0005 gives d = -1, that is 0.5 with "m".
    const int d = static_cast<int>(std::trunc(std::log10(v))) / 3;
    if (d != 0 && d >= -3 && d <= 4)
    {
      suffix = SuffixOf(d);
      v *= static_cast<double>(std::pow(10.0f, static_cast<float>(-3 * d)));
    }
  }
  char number[kNumberBufferSize];
  PrintRealInCLocale(number, kNumberBufferSize, m_format.GetString(), v);
  // Zeros are dropped before the prefix is appended, because the trimming works from the end of
  // the text.
  if (m_dropTrailingZeros)
    DropTrailingZeros(number, m_significantDigits);
  text.Append(number);
  if (m_addSpaceAfterValue)
    text.Append(" ");
  text.Append(suffix);
}

void CParamValueToText::ValueToText(double value, char*& text) const
{
  Core::CCharString result("");
  ExpandTextTemplate(m_template.GetString(), result, [&](const char* token, int length, Core::CCharString& out) {
    if (!IsTemplateToken(token, length, kValueToken))
      return false;
    FormatValue(out, value);
    return true;
  });
  text = result.Duplicate();
}

bool CParamValueToText::TextToValue(const char* text, double& value) const
{
  double parsed = 0.0;
  if (!ParseParamValue(text, parsed, kReal))
    return false;
  if (m_valueSuffix && !CoreUtilities::IsNullOrEmpty(text))
  {
    // The first character that cannot belong to the number selects the factor: in 1.5k the scan
    // stops at k, and the parsed number is multiplied by 1000.
    const char* p = text;
    while (*p != '\0' && std::strchr("0123456789.,+- ", *p) != nullptr)
      ++p;
    parsed *= FactorOfSuffix(*p);
  }
  value = parsed;
  return true;
}

CParamValueToTextWithOffText::CParamValueToTextWithOffText(const char* format, const char* offText, bool valueSuffix,
                                                           const char* textTemplate, double limit)
    : CParamValueToText(format, valueSuffix, textTemplate), m_offText(offText != nullptr ? offText : ""), m_limit(limit)
{}

void CParamValueToTextWithOffText::ValueToText(double value, char*& text) const
{
  // The off text replaces the whole expanded template, not just the number.
  if (IsOff(value))
    text = m_offText.Duplicate();
  else
    CParamValueToText::ValueToText(value, text);
}

bool CParamValueToTextWithOffText::TextToValue(const char* text, double& value) const
{
  // The match is exact, case included, and null is compared as an empty text. A value shown as off
  // reads back as the limit itself.
  if (std::strcmp(text != nullptr ? text : "", m_offText.GetString()) != 0)
    return CParamValueToText::TextToValue(text, value);
  value = m_limit;
  return true;
}
} // namespace Korva::DataModel::Objects
