/*
 * Converts parameter values to display text and back in two styles, item names and ratios. Both
 * hand out a newly allocated text, and both fall back to plain number parsing when the typed text
 * is not in their own notation. Items are found by position, so the list and its first value are
 * set together.
 */
#include "Korva/DataModel/Objects/Text/CEnumToText.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/Objects/Text/ParamValueText.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace Korva::DataModel::Objects {
namespace {
std::string Folded(const char* text, bool caseSensitive)
{
  std::string result = text != nullptr ? text : "";
  // The unsigned char cast is needed because toupper is undefined for negative char values.
  if (!caseSensitive)
    for (char& c : result)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// The item index of a value: rounded half away from zero, minus the first
// value; false for NaN and values beyond 32 bits.
bool ItemIndex(double value, int firstValue, long long& index)
{
  // With first value 1, 2.5 rounds to 3 and gives index 2, while -0.5 rounds to -1 and gives -2.
  // The negated test below also catches NaN, and long long keeps the subtraction from overflowing.
  const double rounded = std::trunc(value >= 0.0 ? value + 0.5 : value - 0.5);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
    return false;
  index = static_cast<long long>(rounded) - firstValue;
  return true;
}
} // namespace

CEnumToText::CEnumToText(const char* items, int firstValue, bool realFallback) : m_realFallback(realFallback)
{
  SetItems(items, firstValue);
}

void CEnumToText::SetItems(const char* items, int firstValue)
{
  m_firstValue = firstValue;
  m_items.clear();
  if (CoreUtilities::IsNullOrEmpty(items))
    return;
  const char* start = items;
  for (;;)
  {
    // "A;;B" yields A, an empty item and B; a trailing separator yields an empty last item.
    const char* separator = std::strchr(start, ';');
    Core::CCharString item("");
    item.Append(
        start, separator != nullptr ? static_cast<int>(separator - start) : static_cast<int>(std::strlen(start)), true);
    m_items.push_back(item);
    if (separator == nullptr)
      break;
    start = separator + 1;
  }
}

void CEnumToText::ValueToText(double value, char*& text) const
{
  long long index = 0;
  if (ItemIndex(value, m_firstValue, index) && index >= 0 && index < static_cast<long long>(m_items.size()))
    text = m_items[static_cast<size_t>(index)].Duplicate();
  else
    text = m_outOfBounds.Duplicate();
}

bool CEnumToText::TextToValue(const char* text, double& value) const
{
  if (text == nullptr)
    return false;
  const std::string wanted = Folded(text, m_caseSensitive);
  // The first match wins, so among duplicate names only the lowest value can be typed by name.
  for (size_t i = 0; i < m_items.size(); ++i)
  {
    if (Folded(m_items[i].GetString(), m_caseSensitive) == wanted)
    {
      value = static_cast<double>(m_firstValue) + static_cast<double>(i);
      return true;
    }
  }
  return ParseParamValue(text, value, m_realFallback ? kReal : kInteger);
}

CRatioToText::CRatioToText(const char* format, bool reciprocal)
    : m_format(IsSingleRealFormat(format) ? format : "%.1f"), m_reciprocal(reciprocal)
{}

void CRatioToText::ValueToText(double value, char*& text) const
{
  char number[kBufferSize];
  Core::CCharString result("");
  if (value == 0.0)
    result.SetString("oo:1");
  else if (value == 1.0)
    result.SetString("1:1");
  else if (value > 0.0 && value < 1.0)
  {
    // With "%.1f", 0.25 prints its inverse and gives 4.0:1, while 4 takes the last branch and
    // gives 1:4.0.
    PrintRealInCLocale(number, kBufferSize - 2, m_format.GetString(), 1.0 / value);
    result.SetString(number);
    result.Append(":1");
  }
  else
  {
    PrintRealInCLocale(number, kBufferSize - 2, m_format.GetString(), value);
    result.SetString("1:");
    result.Append(number);
  }
  text = result.Duplicate();
}

bool CRatioToText::TextToValue(const char* text, double& value) const
{
  if (text == nullptr)
    return false;
  if (std::strncmp(text, "oo", 2) == 0)
  {
    value = 0.0;
    return true;
  }
  double a = 0.0;
  double b = 0.0;
  const char* colon = std::strchr(text, ':');
  // 4:1 gives a = 4, b = 1 and the value 0.25. A zero left side would divide by zero, so such text
  // goes on to the plain number parser.
  if (colon != nullptr && ParseParamValue(std::string(text, colon).c_str(), a, kReal) && a != 0.0 &&
      ParseParamValue(colon + 1, b, kReal))
  {
    value = b / a;
    return true;
  }
  double parsed = 0.0;
  if (!ParseParamValue(text, parsed, kReal))
    return false;
  // With reciprocal set, 4 becomes 0.25 and 0.5 stays as it is.
  value = m_reciprocal && parsed > 1.0 ? 1.0 / parsed : parsed;
  return true;
}
} // namespace Korva::DataModel::Objects
