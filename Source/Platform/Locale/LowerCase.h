#pragma once

namespace Korva::Platform {
// An array-new'ed copy of the UTF-8 text in lower case, by the rules of the
// user's locale (the environment's LC_CTYPE when it is a UTF-8 one, else
// C.UTF-8).
// Bytes that are not valid UTF-8 are copied unchanged. Null gives null.
char* ToLowerCaseCopy(const char* text);
} // namespace Korva::Platform
