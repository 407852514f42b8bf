/*
 * Breaks text greedily at spaces to fit a width, as judged by the caller's measure, and cuts words
 * that are too long between UTF-8 characters.
 */
#include "Platform/NativeGUI/TextWrapping.h"

#include <algorithm>

namespace Korva::Platform::NativeGUI {

size_t FittingPrefix(const std::string& text, double width, const TextMeasure& measure)
{
  size_t fits = 0;
  for (size_t at = 1; at <= text.size(); ++at)
  {
    if (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      continue;
    // The first character is accepted unmeasured, so a non-empty text never yields 0 and the
    // cutting loop in WrapWords always advances.
    if (fits != 0 && measure(text.substr(0, at)) > width)
      break;
    fits = at;
  }
  return fits;
}

std::vector<std::string> WrapWords(const std::string& text, double width, const TextMeasure& measure)
{
  std::vector<std::string> lines;
  std::string line;
  for (size_t position = 0; position <= text.size();)
  {
    const size_t space = std::min(text.find(' ', position), text.size());
    const std::string word = text.substr(position, space - position);
    const std::string candidate = line.empty() ? word : line + " " + word;
    if (!line.empty() && measure(candidate) > width)
    {
      lines.push_back(line);
      line = word;
    }
    else
      line = candidate;
    // With one unit per character and width 3, "ab cdefgh" becomes "ab", "cde" and "fgh"; a single
    // character wider than the width stays whole.
    while (measure(line) > width)
    {
      const size_t cut = FittingPrefix(line, width, measure);
      if (cut >= line.size())
        break;
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
    position = space + 1;
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

} // namespace Korva::Platform::NativeGUI
