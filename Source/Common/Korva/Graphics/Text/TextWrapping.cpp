/*
 * Breaks text into lines that fit a width, measuring candidate lines with MeasureText. WrapText
 * splits at line feeds and hands each paragraph to one CLineBreaker, which fills lines word by
 * word and collects them until TakeLines moves them out. A word too wide for a line of its own is
 * cut between characters.
 */
#include "Korva/Graphics/Text/TextWrapping.h"

#include "Korva/Graphics/Text/TextMeasuring.h"
#include "Platform/CoreFoundation/UnicodeText.h"

#include <algorithm>
#include <string_view>

namespace Korva::Graphics {
namespace {
class CLineBreaker
{
public:
  CLineBreaker(const IFont* font, IDrawSurface* surface, double scale, double width)
      : m_font(font), m_surface(surface), m_scale(scale), m_width(width)
  {
  }

  // One paragraph (no line feed) into lines.
  void Break(std::string_view paragraph)
  {
    std::string line;
    std::size_t start = 0;
    // The test includes the end position, so an empty paragraph still runs once and gives one
    // empty line.
    while (start <= paragraph.size())
    {
      const std::size_t space = std::min(paragraph.find(' ', start), paragraph.size());
      const std::string word(paragraph.substr(start, space - start));
      start = space + 1;
      // An empty line takes the word as it is, which drops leading spaces.
      if (line.empty())
        line = word;
      else if (const std::string joined = line + " " + word; Fits(joined))
        line = joined;
      else
      {
        m_lines.push_back(line);
        line = word;
      }
      CutOverlongWord(line);
    }
    m_lines.push_back(line);
  }

  std::vector<std::string> TakeLines() { return std::move(m_lines); }

private:
  bool Fits(const std::string& text) const { return MeasureText(text.c_str(), m_font, m_surface, m_scale).sizeX <= m_width; }

  // A line that is one word wider than the width gives its lines of whole
  // characters, leaving the rest.
  void CutOverlongWord(std::string& line)
  {
    while (!Fits(line))
    {
      const std::size_t cut = LongestFittingPrefix(line);
      // A single character wider than the width cannot be cut further and stays on the line.
      if (cut >= line.size())
        return;
      m_lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
  }

  // At least one whole character.
  std::size_t LongestFittingPrefix(const std::string& text) const
  {
    std::size_t fitting = 0;
    for (std::size_t length = 1; length <= text.size(); ++length)
    {
      const auto boundary = static_cast<std::size_t>(
          Platform::GetCharacterBoundaryAtOrBefore(text.c_str(), static_cast<int>(length)));
      if (boundary != length)
        continue;
      // The first whole character is accepted unmeasured, so each cut shortens the line and the
      // loop in CutOverlongWord ends.
      if (fitting != 0 && !Fits(text.substr(0, length)))
        break;
      fitting = length;
    }
    return fitting != 0 ? fitting : text.size();
  }

  const IFont* m_font;
  IDrawSurface* m_surface;
  double m_scale;
  double m_width;
  std::vector<std::string> m_lines;
};
} // namespace

std::vector<std::string> WrapText(const char* text, const IFont* font, IDrawSurface* surface, double scale,
                                  double width)
{
  // A null text is wrapped as an empty one.
  const std::string_view all(text != nullptr ? text : "");
  CLineBreaker breaker(font, surface, scale, width);
  std::size_t start = 0;
  while (start <= all.size())
  {
    const std::size_t feed = std::min(all.find('\n', start), all.size());
    breaker.Break(all.substr(start, feed - start));
    start = feed + 1;
  }
  return breaker.TakeLines();
}
} // namespace Korva::Graphics
