#pragma once

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

// The value conventions of MODEL attributes.
namespace Korva::AppEngine {
// True only for exactly "true" or "1".
bool ReadBoolAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
// An attribute that defaults to true: false only for exactly "false" or "0".
bool ReadDefaultTrueAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
// The leading decimal number (leading white space and a sign allowed, the
// rest ignored); a text without one is 1 for exactly "true", 0 for exactly
// "false", else fallback. Numbers past the int range saturate.
int ReadIntAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int fallback);
// The longest leading floating-point number ("." the decimal point whatever
// the locale, leading white space, a sign and an exponent allowed); a text
// without one is 1 for exactly "true", 0 for exactly "false", else fallback.
double ReadDoubleAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, double fallback);
} // namespace Korva::AppEngine
