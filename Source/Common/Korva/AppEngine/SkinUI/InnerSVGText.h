#pragma once

#include <string>

namespace Korva::AppEngine {
// The content a skin writes into an inline drawing, made safe to put inside
// its root element: well-formed mark-up that closes every element it opens
// is kept as it is; anything else (a "</svg>" that would end the root early,
// a second document, a stray "<" or "&") is escaped, so it stays text inside
// the root and the document stays well-formed.
std::string InnerSVGText(const char* text);
} // namespace Korva::AppEngine
