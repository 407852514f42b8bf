#pragma once

namespace Korva::Graphics {
// Array-new'ed copies of the UTF-8 text in lower or upper case by the user's
// locale (caller owns); null for null.
char* ToLowerCase(const char* text);
char* ToUpperCase(const char* text);
} // namespace Korva::Graphics
