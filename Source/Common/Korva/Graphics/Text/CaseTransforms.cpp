/*
 * Passes each text straight to the platform's case conversion and hands the new copy to the
 * caller.
 */
#include "Korva/Graphics/Text/CaseTransforms.h"

#include "Platform/CoreFoundation/UnicodeText.h"

namespace Korva::Graphics {
char* ToLowerCase(const char* text) { return Platform::CreateLowerCaseUTF8(text); }

char* ToUpperCase(const char* text) { return Platform::CreateUpperCaseUTF8(text); }
} // namespace Korva::Graphics
