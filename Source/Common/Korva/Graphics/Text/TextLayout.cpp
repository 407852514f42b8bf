/*
 * Shortens a text to a width, places it in a box at any angle, and computes the box a turned text
 * needs. FitTextToWidth removes a little at a time and measures again until the text fits, with
 * AbbreviateText choosing what goes in abbreviation mode. Measuring uses the font set on the
 * surface, so the caller must set it first. DrawTextInRect undoes the growth that
 * GetRotatedTextSize applies, to find the level box inside the turned one.
 */
#include "Korva/Graphics/Text/TextLayout.h"

#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Platform/CoreFoundation/UnicodeText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Korva::Graphics {
namespace {
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr const char* kEllipsis = "...";
constexpr double kWidthNoise = 1e-6;

// Punctuation the abbreviation may drop: brackets carry meaning ("(dB)").
bool IsDroppablePunctuation(char c)
{
  // Bytes of multi-byte characters are refused, so no UTF-8 sequence is broken; the unsigned value
  // also keeps ispunct within its valid range.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x80 && std::ispunct(byte) && c != '(' && c != ')';
}

// strchr also finds the terminating null, so '\0' has to be ruled out separately.
bool IsLowerVowel(char c) { return std::strchr("aeiouy", c) != nullptr && c != '\0'; }

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

bool IsDroppableLetter(char c) { return IsLowerLetter(c) || IsDroppablePunctuation(c); }

// The words of a text and the number of bytes still to be removed from them; the rounds stop as
// soon as that number reaches 0.
struct CAbbreviation
{
  std::vector<std::string> words;
  int remaining;

  // Visits the words last to first and, inside each, the characters from
  // last to first down to index first, removing those the test accepts.
  template <typename Test>
  void Round(int first, Test accept)
  {
    // Going backwards keeps the indexes still to be visited valid after an erase.
    for (auto word = words.rbegin(); word != words.rend() && remaining > 0; ++word)
      for (int index = static_cast<int>(word->size()) - 1; index >= first && remaining > 0; --index)
        if (accept(*word, index))
        {
          word->erase(static_cast<size_t>(index), 1);
          --remaining;
        }
  }

  // Inner characters from the second-to-last back to the second, then the
  // last, one word at a time from the last word.
  void LetterRound()
  {
    for (auto word = words.rbegin(); word != words.rend() && remaining > 0; ++word)
    {
      for (int index = static_cast<int>(word->size()) - 2; index >= 1 && remaining > 0; --index)
        if (IsDroppableLetter((*word)[index]))
        {
          word->erase(static_cast<size_t>(index), 1);
          --remaining;
        }
      // Taken again because the word may have shrunk. The first character always stays: with 3 to
      // remove, "Gain" loses "i", "a" and then "n", leaving "G".
      const int last = static_cast<int>(word->size()) - 1;
      if (last >= 1 && remaining > 0 && IsDroppableLetter((*word)[last]))
      {
        word->erase(static_cast<size_t>(last), 1);
        --remaining;
      }
    }
  }
};

Core::CCharString DropSpacesNearestTheEnd(const std::string& text, int excess)
{
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1)
    fields.push_back(text.substr(start, space - start));
  fields.push_back(text.substr(start));
  std::string result = fields.back();
  int dropped = 0;
  // Joins from the end, so the last spaces go first: "a b c" with an excess of 1 becomes "a bc".
  for (int index = static_cast<int>(fields.size()) - 2; index >= 0; --index)
  {
    const bool drop = dropped < excess;
    if (drop)
      ++dropped;
    result = fields[static_cast<size_t>(index)] + (drop ? "" : " ") + result;
  }
  return Core::CCharString(result.c_str());
}

int RoundedWidth(IDrawSurface& surface, const char* text)
{
  return static_cast<int>(surface.GetFont().GetTextSize(text, kTextAsTypographicLine).x + 0.5);
}
} // namespace

Core::CCharString AbbreviateText(const char* text, int maxLength)
{
  const std::string source = text != nullptr ? text : "";
  // Lengths are in bytes. An excess of 0 goes on to DropSpacesNearestTheEnd, which then drops
  // nothing.
  const int excess = static_cast<int>(source.size()) - maxLength;
  if (excess < 0)
    return Core::CCharString(source.c_str());
  int spaces = 0;
  for (char c : source)
    spaces += c == ' ';
  if (spaces >= excess)
    return DropSpacesNearestTheEnd(source, excess);

  // Joining the words removes every space, so the rounds owe only the rest. "Filter Cutoff" cut to
  // 8 has an excess of 5, one of it the space; the vowel round takes the other 4 and leaves
  // "FltrCtff".
  CAbbreviation abbreviation{{}, excess - spaces};
  size_t start = 0;
  for (size_t end = 0; end <= source.size(); ++end)
    if (end == source.size() || source[end] == ' ')
    {
      if (end > start)
        abbreviation.words.push_back(source.substr(start, end - start));
      start = end + 1;
    }
  // The rounds run from the least loss to the greatest: punctuation, vowels, doubled characters,
  // then other small letters. Only punctuation may go from the start of a word.
  abbreviation.Round(0, [](const std::string& word, int index) { return IsDroppablePunctuation(word[index]); });
  abbreviation.Round(1, [](const std::string& word, int index) { return IsLowerVowel(word[index]); });
  // Starting at 1 also keeps word[index - 1] inside the word.
  abbreviation.Round(1, [](const std::string& word, int index) {
    return word[index] == word[index - 1] && IsDroppableLetter(word[index]);
  });
  abbreviation.LetterRound();

  std::string joined;
  for (const std::string& word : abbreviation.words)
    joined += word;
  // Capitals, digits, brackets and non-ASCII characters can outlast the rounds, so what is still
  // owed is cut from the end, at a character boundary.
  if (abbreviation.remaining > 0)
  {
    const int wanted = std::max(static_cast<int>(joined.size()) - abbreviation.remaining, 0);
    joined.resize(static_cast<size_t>(Platform::GetCharacterBoundaryAtOrBefore(joined.c_str(), wanted)));
  }
  return Core::CCharString(joined.c_str());
}

Core::CCharString FitTextToWidth(IDrawSurface& surface, const char* text, int availableWidth, EFitMode mode)
{
  Core::CCharString fitted(text);
  if (mode == EFitMode::kNone || text == nullptr)
    return fitted;
  // Hinted advances come back from user space with a little rounding noise
  // (6.0000000000000009 for 6); a text exactly as wide as the box fits.
  int width =
      static_cast<int>(std::ceil(surface.GetFont().GetTextSize(text, kTextAsTypographicLine).x - kWidthNoise));
  Core::CCharString working(text);
  while (width > availableWidth && !working.IsEmpty())
  {
    if (mode == EFitMode::kAbbreviate)
    {
      // Abbreviates the whole text anew, with a limit one byte below the last result; the result
      // shrinks on every pass, so the loop ends.
      working = AbbreviateText(text, working.GetLength() - 1);
      width = RoundedWidth(surface, working.GetString());
      continue;
    }
    working.Truncate(Platform::GetPreviousCharacterBoundary(working.GetString(), working.GetLength()));
    if (mode == EFitMode::kEllipsis)
    {
      // Measured with the dots because they are drawn too. A text cut down to nothing still gets
      // them, whatever their width.
      Core::CCharString withEllipsis(working);
      withEllipsis.Append(kEllipsis);
      width = RoundedWidth(surface, withEllipsis.GetString());
    }
    else
    {
      width = RoundedWidth(surface, working.GetString());
    }
  }
  if (working != fitted)
  {
    fitted = working;
    if (mode == EFitMode::kEllipsis)
      fitted.Append(kEllipsis);
  }
  return fitted;
}

void DrawTextInRect(IDrawSurface& surface, const char* text, const Core::C2DRectangle& rectangle,
                    const CTextFormat& format, const Geometry::Rectangle<double>* extents)
{
  const CScopedDrawState saved(surface);
  surface.GetTransform().Translate(rectangle.GetX(), rectangle.GetY());
  double boxWidth = rectangle.GetWidth();
  double boxHeight = rectangle.GetHeight();
  const double angle = format.angle;
  if (angle != 0)
  {
    const double W = boxWidth, H = boxHeight;
    const double si = std::fabs(std::sin(angle * kDegreesToRadians));
    const double co = std::fabs(std::cos(angle * kDegreesToRadians));
    // At 45 degrees and its odd multiples the denominator below would be 0. The height then comes
    // from the text itself, and H = co * (boxWidth + boxHeight) gives the width.
    if (std::fabs(co - si) < 1e-6)
    {
      const double lineHeight = surface.GetFont().GetTextExtents(text, kTextAsTypographicLine).sizeY;
      boxWidth = H / co - lineHeight;
      boxHeight = lineHeight;
    }
    else
    {
      const double denominator = co * co - si * si;
      boxWidth = (co * W - si * H) / denominator;
      boxHeight = (co * H - si * W) / denominator;
    }
    // Brings a negative angle into the range of the cases below, so -90 becomes 270. Each case
    // finds the corner where the line starts: at 90 degrees dy is the full height, and the text
    // runs upwards from the bottom left.
    const double turned = std::fmod(angle + 360, 360);
    double dx, dy;
    if (turned <= 90)
      dx = 0, dy = si * boxWidth;
    else if (turned <= 180)
      dx = co * boxWidth, dy = H;
    else if (turned <= 270)
      dx = W, dy = H - si * boxWidth;
    else
      dx = W - co * boxWidth, dy = 0;
    surface.GetTransform().Translate(dx, dy);
    surface.GetTransform().Rotate(-angle);
  }
  const Geometry::Rectangle<double> e =
      extents != nullptr ? *extents : surface.GetFont().GetTextExtents(text, kTextAsTypographicLine);
  double x = 0;
  if (format.horizontalAlignment == CTextFormat::kAlignCentre)
    x = (boxWidth - e.sizeX) / 2;
  else if (format.horizontalAlignment == CTextFormat::kAlignBottomOrRight)
    x = boxWidth - e.sizeX;
  const double y = format.verticalAlignment == CTextFormat::kAlignBottomOrRight ? boxHeight - e.sizeY
                                                                                 : (boxHeight - e.sizeY) / 2;
  // Subtracting the extents' origin puts the measured box, rather than the pen position, at x and
  // y.
  double originX = x - e.originX;
  double originY = y - e.originY;
  surface.SnapToDevicePixels(originX, originY);
  surface.GetPath().MoveTo(originX, originY);
  surface.WriteText(text);
}

Core::C2DSize GetRotatedTextSize(const double size[2], const CTextFormat& format)
{
  // The margin is added before turning: a text of 40 by 14 needs 43 by 17 when level and 17 by 43
  // at 90 degrees.
  const int W = static_cast<int>(std::round(size[0] + 3));
  const int H = static_cast<int>(std::round(size[1] + 3));
  if (format.angle == 0)
    return Core::C2DSize(W, H);
  const double s = std::fabs(std::sin(format.angle * kDegreesToRadians));
  const double c = std::fabs(std::cos(format.angle * kDegreesToRadians));
  return Core::C2DSize(static_cast<int>(s * H + c * W + 0.5), static_cast<int>(c * H + s * W + 0.5));
}
} // namespace Korva::Graphics
