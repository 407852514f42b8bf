#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Korva::Platform::NativeGUI {

// How wide a text is drawn, in the caller's font and units.
using TextMeasure = std::function<double(const std::string&)>;

// The length in bytes of the longest start of the text, in whole UTF-8
// characters, that fits the width; at least one character, so a caller
// breaking a line always moves on.
size_t FittingPrefix(const std::string& text, double width, const TextMeasure& measure);

// Greedy word wrap of one paragraph at the width: words go on a line while
// they fit, and a word wider than a line alone (a long file name or path)
// breaks where it meets the edge. No line for an empty text. Any thread.
std::vector<std::string> WrapWords(const std::string& text, double width, const TextMeasure& measure);

} // namespace Korva::Platform::NativeGUI
