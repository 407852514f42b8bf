#pragma once

#include <string>

namespace Korva::AppEngine {
// The value with 17 significant digits in the "C" locale (fixed-point with
// fixed set); output changes only when the conversion worked, and with shrink
// set gives back its spare capacity.
void FormatDouble(double value, std::string& output, bool shrink, bool fixed);
} // namespace Korva::AppEngine
