/*
 * Converts parameter values to and from text, rounds them, and checks printf formats before use.
 * Parsing picks an integer, real or word reading by parameter type and leaves the output untouched
 * on failure. Printing goes through PrintRealInCLocale, which checks the format again on each
 * call, so a caller cannot bypass the check. The pattern and format checks share
 * SkipConversionFields and so accept the same flags, width and precision.
 */
#include "Korva/DataModel/Objects/Text/ParamValueText.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/CoreUtilities/ThreadCLocale.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Korva::DataModel::Objects {
namespace {
constexpr int kMaxFieldDigits = 3;

bool IsFlag(char c)
{
  return c != '\0' && std::strchr("-+ #0", c) != nullptr;
}
bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Skips the flags, width and precision of a conversion; null when a field has
// more digits than allowed or the text does not have that shape.
const char* SkipConversionFields(const char* p)
{
  while (IsFlag(*p))
    ++p;
  int digits = 0;
  // Reads up to four digits, one more than allowed, so that "1000" is told apart from "100" and
  // refused below.
  while (IsDigit(*p) && digits <= kMaxFieldDigits)
    ++p, ++digits;
  if (digits > kMaxFieldDigits)
    return nullptr;
  if (*p == '.')
  {
    ++p;
    digits = 0;
    while (IsDigit(*p) && digits <= kMaxFieldDigits)
      ++p, ++digits;
    if (digits > kMaxFieldDigits)
      return nullptr;
  }
  return p;
}

bool IsRealConversion(char c)
{
  // strchr also finds the terminator, so without the first test a format ending in "%" would pass
  // as a conversion and the scan would run past its end.
  return c != '\0' && std::strchr("fFeEgGaA", c) != nullptr;
}

bool ParseInteger(const char* text, double& value)
{
  char* end = nullptr;
  errno = 0;
  const long long parsed = strtoll_l(text, &end, 10, CoreUtilities::GetThreadCLocale());
  if (end == text)
    return false;
  // An integer beyond 32 bits is clamped, as a value beyond a range is.
  value = static_cast<double>(parsed < INT_MIN ? INT_MIN : parsed > INT_MAX ? INT_MAX : parsed);
  return true;
}

bool ParseReal(const char* text, double& value)
{
  double parsed = 0.0;
  if (CoreUtilities::ParseDouble(text, parsed) == 0 || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}
} // namespace

double RoundToSignificantDigits(int n, double x)
{
  // Only zero equals its own negative; log10 of it would be minus infinity, which cannot be cast
  // to int.
  if (x == -x || !std::isfinite(x))
    return x;
  if (x < 0.0)
    return -RoundToSignificantDigits(n, -x);
  if (n <= 0)
    return std::floor(x + 0.5);
  // For x = 1234 and n = 2, k is 4 and f is 0.01, so 12.34 rounds to 12 and gives 1200.
  const int k = static_cast<int>(std::log10(x) + 1.0); // truncated toward zero
  // In doubles: n may be as large as an int goes (a skin's digit count).
  const double f = std::pow(10.0, double(n) - double(k));
  const double rounded = std::floor(x * f + 0.5) / f;
  // A huge n makes f infinite and the quotient NaN; x already has fewer digits than asked for, so
  // it is returned as it is.
  return std::isfinite(rounded) ? rounded : x;
}

bool ParseParamValue(const char* text, double& value, EParamType type)
{
  if (text == nullptr)
    return false;
  if (type == kInteger)
    return ParseInteger(text, value);
  if (!IsSwitchType(type))
    return ParseReal(text, value);
  // Numbers are tried first and are not reduced to 0 or 1: "2" gives 2 for a switch too.
  if (ParseInteger(text, value))
    return true;
  if (std::strcmp(text, "true") == 0 || std::strcmp(text, "yes") == 0)
  {
    value = 1.0;
    return true;
  }
  if (std::strcmp(text, "false") == 0 || std::strcmp(text, "no") == 0)
  {
    value = 0.0;
    return true;
  }
  return false;
}

char* FormatParamValue(EParamType type, double value)
{
  char buffer[512];
  // The longest "%.2f" print of a double has 309 integer digits and fits the buffer with room to
  // spare.
  PrintRealInCLocale(buffer, sizeof buffer, IsWholeNumberType(type) ? "%.0f" : "%.2f", value);
  return CoreUtilities::DuplicateString(buffer);
}

bool IsValidValueFormat(const char* pattern)
{
  if (pattern == nullptr || *pattern == '\0')
    return true;
  const char* end = SkipConversionFields(pattern);
  return end != nullptr && *end == '\0';
}

bool IsSingleRealFormat(const char* format)
{
  if (format == nullptr)
    return false;
  int conversions = 0;
  for (const char* p = format; *p != '\0'; ++p)
  {
    if (*p != '%')
      continue;
    if (p[1] == '%')
    {
      ++p;
      continue;
    }
    const char* q = SkipConversionFields(p + 1);
    if (q == nullptr)
      return false;
    if (*q == 'l')
      ++q;
    // Also refuses "%*f", whose width would be read from an argument that is never passed.
    if (!IsRealConversion(*q))
      return false;
    ++conversions;
    p = q;
  }
  return conversions == 1;
}

int PrintRealInCLocale(char* buffer, int size, const char* format, double value)
{
  if (buffer == nullptr || size <= 0)
    return 0;
  buffer[0] = '\0';
  if (!IsSingleRealFormat(format))
    return 0;
  const CoreUtilities::CScopedCLocale cLocale;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int written = std::snprintf(buffer, static_cast<size_t>(size), format, value);
#pragma GCC diagnostic pop
  if (written < 0)
  {
    buffer[0] = '\0';
    return 0;
  }
  // snprintf returns the length it needed, not what it stored: "12.5" in a buffer of 4 returns 4,
  // but only 3 characters fit.
  return written < size ? written : size - 1;
}
} // namespace Korva::DataModel::Objects
