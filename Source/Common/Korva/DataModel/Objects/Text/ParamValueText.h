#pragma once

#include "Korva/DataModel/Objects/Params/EParamType.h"

namespace Korva::DataModel::Objects {
// Rounds x to n significant digits, halves away from zero; n ≤ 0 rounds to an
// integer. The digit count comes from the truncated log10, so a value below
// 0.1 that is not a power of ten keeps one digit fewer (0.0123 to 2 digits
// gives 0.01). Zeros, infinities and NaN are returned unchanged.
double RoundToSignificantDigits(int n, double x);

// Parses by type: an integer prefix (kInteger, clamped to 32 bits), a real
// prefix in the "C" locale (kReal and unknown types), or for kBoolean and
// kTrigger an integer prefix or the exact words "true"/"yes" (1) and
// "false"/"no" (0). A NaN or infinite text never parses. value is written only
// on success.
bool ParseParamValue(const char* text, double& value, EParamType type);

// A new text (freed with array delete) of value printed in the "C" locale:
// "%.0f" for boolean, integer and trigger, "%.2f" for every other type.
char* FormatParamValue(EParamType type, double value);

// A value format pattern, the part of a printf format between "%" and the
// conversion letter: null or empty, or flags ("-+ #0"), a width of up to three
// digits and an optional "." with up to three digits of precision.
bool IsValidValueFormat(const char* pattern);

// A printf format that prints exactly one double: any literal text and "%%",
// and one conversion "%[flags][width][.precision][l](f|F|e|E|g|G|a|A)" whose
// width and precision have up to three digits. Formats from skins and models
// are checked with this before they are ever handed to printf.
bool IsSingleRealFormat(const char* format);

// Prints value with a format that IsSingleRealFormat accepts, in the "C"
// locale, into buffer (cut to size − 1 characters). The number of characters
// written; 0 and an empty buffer for a refused format.
int PrintRealInCLocale(char* buffer, int size, const char* format, double value);
} // namespace Korva::DataModel::Objects
