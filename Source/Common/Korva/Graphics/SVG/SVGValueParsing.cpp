/*
 * Turns the text of SVG attributes into numbers, lengths, colours and matrices. ParseNumber is the
 * base of it: it consumes from the front of the caller's view, so lists, rgb() channels and
 * transform arguments come from calling it repeatedly. Values scaled by a unit or a percentage are
 * clamped a second time, as the scaling may carry them past the limit. No state is kept between
 * calls.
 */
#include "Korva/Graphics/SVG/SVGValueParsing.h"

#include "Korva/Graphics/SVG/SVGColourKeywords.h"
#include "Korva/Graphics/SVG/SVGParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

namespace Korva::Graphics::SVGValues {
namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

double Clamp(double value)
{
  return std::clamp(value, -SVGLimits::kMaxCoordinate, SVGLimits::kMaxCoordinate);
}

std::uint32_t Pack(double r, double g, double b)
{
  // Adding 0.5 before the truncating cast rounds to nearest, and the clamp comes first so that 255
  // becomes 255.5 and still yields 255.
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
  return byte(r) | byte(g) << 8 | byte(b) << 16;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  // tolower is undefined for negative values, which a plain char may hold, hence the cast.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<std::uint32_t> ParseHexColour(std::string_view hex)
{
  std::vector<int> digits;
  for (char c : hex)
  {
    const int d = HexDigit(c);
    // The first character that is no hex digit ends the colour, so "fff;" still counts three
    // digits. The count then decides: four or five digits give nothing.
    if (d < 0)
      break;
    digits.push_back(d);
  }
  // Times 17 doubles a digit: 8 becomes 136, which is 0x88, and f becomes 255.
  if (digits.size() == 3)
    return Pack(digits[0] * 17, digits[1] * 17, digits[2] * 17);
  if (digits.size() == 6)
    return Pack(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
  return std::nullopt;
}

std::optional<std::uint32_t> ParseRGBFunction(std::string_view text)
{
  const size_t open = text.find('(');
  const size_t close = text.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return std::nullopt;
  std::string_view arguments = text.substr(open + 1, close - open - 1);
  double channels[3];
  for (double& channel : channels)
  {
    // Each call moves arguments past the number and skips the comma before the next one. Fewer
    // than three numbers give no colour; text after the third is ignored.
    const std::optional<double> value = ParseNumber(arguments);
    if (!value)
      return std::nullopt;
    channel = *value;
    if (!arguments.empty() && arguments.front() == '%')
    {
      // Maps 0 to 100 percent onto 0 to 255, so 40% comes to about 102.
      channel *= 2.55;
      arguments.remove_prefix(1);
    }
  }
  return Pack(channels[0], channels[1], channels[2]);
}

CSVGMatrix Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
} // namespace

// Only the text is lowered, so a capital letter in the prefix can never match.
bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix)
{
  if (text.size() < lowerPrefix.size())
    return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i])
      return false;
  return true;
}

bool EqualsNoCase(std::string_view text, std::string_view lowerKeyword)
{
  return text.size() == lowerKeyword.size() && StartsWithNoCase(text, lowerKeyword);
}

bool IsCurrentColour(std::string_view text) { return EqualsNoCase(Trim(text), "currentcolor"); }

bool IsTransparentColour(std::string_view text) { return EqualsNoCase(Trim(text), "transparent"); }

std::string_view Trim(std::string_view text)
{
  while (!text.empty() && IsSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

bool SkipSeparators(std::string_view& text)
{
  while (!text.empty() && IsSpace(text.front()))
    text.remove_prefix(1);
  if (!text.empty() && text.front() == ',')
    text.remove_prefix(1);
  // A second comma stays in place and makes ParseNumber fail, so the list "1,,2" yields just 1.
  while (!text.empty() && IsSpace(text.front()))
    text.remove_prefix(1);
  return !text.empty();
}

std::optional<double> ParseNumber(std::string_view& text)
{
  SkipSeparators(text);
  std::string_view rest = text;
  // from_chars reads a minus sign but no plus sign.
  if (!rest.empty() && rest.front() == '+')
    rest.remove_prefix(1);
  double value = 0;
  // An "e" without digits after it is no exponent, so "2em" reads 2 and leaves "em" for the unit.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // A number outside the range of double counts as 0 but is still consumed, so the rest of a list
  // is read.
  if (error == std::errc::result_out_of_range)
    value = 0;
  else if (error != std::errc() || end == rest.data())
    return std::nullopt;
  // Measured from text, not rest, so that a skipped plus sign is consumed as well.
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  // from_chars also accepts "inf" and "nan", which are refused here.
  if (!std::isfinite(value))
    return std::nullopt;
  return Clamp(value);
}

std::vector<double> ParseNumberList(std::string_view text)
{
  std::vector<double> numbers;
  // Stops at the first thing that is no number and keeps what came before. "3-4" needs no
  // separator, as the minus sign ends the 3.
  while (std::optional<double> value = ParseNumber(text))
    numbers.push_back(*value);
  return numbers;
}

std::optional<CLength> ParseLength(std::string_view text)
{
  text = Trim(text);
  std::optional<double> number = ParseNumber(text);
  if (!number)
    return std::nullopt;
  struct CUnit
  {
    std::string_view name;
    double factor;
  };
  // Pixels per unit: 36pt gives 36 * 96 / 72 = 48. em and ex are fixed sizes here, whatever the
  // font.
  static constexpr CUnit kUnits[] = {{"px", 1},          {"pt", 96.0 / 72}, {"pc", 16},  {"mm", 96 / 25.4},
                                     {"cm", 96 / 2.54}, {"in", 96},        {"em", 16}, {"ex", 8}};
  text = Trim(text);
  // The percentage stays unresolved, since only ResolveLength has the reference.
  if (!text.empty() && text.front() == '%')
    return CLength{*number, true};
  // Compares the next two characters, in lower case only; without a match the number is taken as
  // pixels.
  for (const CUnit& unit : kUnits)
    if (text.substr(0, 2) == unit.name)
      return CLength{Clamp(*number * unit.factor), false};
  return CLength{*number, false};
}

double ResolveLength(std::string_view text, double reference, double fallback)
{
  const std::optional<CLength> length = ParseLength(text);
  if (!length)
    return fallback;
  return length->percent ? Clamp(length->value / 100 * reference) : length->value;
}

std::optional<std::uint32_t> ParseColour(std::string_view text, std::uint32_t currentColour)
{
  text = Trim(text);
  // The empty test also keeps text.front() below valid.
  if (text.empty() || IsTransparentColour(text))
    return std::nullopt;
  // The mask clears the top byte, keeping the result in 0x00BBGGRR form.
  if (IsCurrentColour(text))
    return currentColour & 0xFFFFFF;
  if (text.front() == '#')
    return ParseHexColour(text.substr(1));
  if (StartsWithNoCase(text, "rgb("))
    return ParseRGBFunction(text);
  return FindColourKeyword(text).value_or(kUnknownColourName);
}

// Entries stay finite however deep transforms nest: each is kept within
// +-1e9 (a product that is no number becomes 0).
CSVGMatrix Multiply(const CSVGMatrix& m, const CSVGMatrix& n)
{
  // The product applies n first, then m: a scale by 2 times a translation by 5 moves by 10.
  CSVGMatrix result{m[0] * n[0] + m[2] * n[1],        m[1] * n[0] + m[3] * n[1],
                    m[0] * n[2] + m[2] * n[3],        m[1] * n[2] + m[3] * n[3],
                    m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]};
  // std::clamp would pass a NaN through, so that test comes first.
  for (double& entry : result)
    entry = std::isnan(entry) ? 0 : std::clamp(entry, -1e9, 1e9);
  return result;
}

bool Invert(const CSVGMatrix& m, CSVGMatrix& inverse)
{
  const double determinant = m[0] * m[3] - m[1] * m[2];
  // A nearly flat matrix is refused and inverse is left untouched: a scale of 0.0005 on both axes
  // has the determinant 2.5e-7.
  if (determinant > -1e-6 && determinant < 1e-6)
    return false;
  const double k = 1 / determinant;
  inverse = {m[3] * k, -m[1] * k, -m[2] * k, m[0] * k, (m[2] * m[5] - m[3] * m[4]) * k,
             (m[1] * m[4] - m[0] * m[5]) * k};
  return true;
}

void Apply(const CSVGMatrix& m, double& x, double& y)
{
  // The second line needs the old x after the first has overwritten it.
  const double ox = x;
  x = m[0] * ox + m[2] * y + m[4];
  y = m[1] * ox + m[3] * y + m[5];
}

CSVGMatrix ParseTransform(std::string_view text)
{
  CSVGMatrix result{1, 0, 0, 1, 0, 0};
  while (true)
  {
    text = Trim(text);
    while (!text.empty() && (text.front() == ',' || IsSpace(text.front())))
      text.remove_prefix(1);
    const size_t open = text.find('(');
    const size_t close = text.find(')');
    // The list ends when no bracket pair is left, and the steps composed so far are returned.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
      return result;
    const std::string_view name = Trim(text.substr(0, open));
    const std::vector<double> a = ParseNumberList(text.substr(open + 1, close - open - 1));
    text.remove_prefix(close + 1);
    const size_t n = a.size();
    CSVGMatrix step{1, 0, 0, 1, 0, 0};
    const double toRadians = std::numbers::pi / 180;
    // Names match in exact case. An unknown name or too few arguments drops the steps already
    // composed too: "scale(2) foo(1)" gives the identity.
    if (name == "matrix" && n == 6)
      step = {a[0], a[1], a[2], a[3], a[4], a[5]};
    else if (name == "translate" && n >= 1)
      step = Translation(a[0], n >= 2 ? a[1] : 0);
    else if (name == "scale" && n >= 1)
      step = {a[0], 0, 0, n >= 2 ? a[1] : a[0], 0, 0};
    else if (name == "rotate" && n >= 1)
    {
      const double c = std::cos(a[0] * toRadians), s = std::sin(a[0] * toRadians);
      step = {c, s, -s, c, 0, 0};
      // Moves the centre to the origin, rotates and moves back, so rotate(90, 10, 0) leaves the
      // point (10, 0) in place.
      if (n >= 3)
        step = Multiply(Translation(a[1], a[2]), Multiply(step, Translation(-a[1], -a[2])));
    }
    else if (name == "skewX" && n >= 1)
      step = {1, 0, std::tan(a[0] * toRadians), 1, 0, 0};
    else if (name == "skewY" && n >= 1)
      step = {1, std::tan(a[0] * toRadians), 0, 1, 0, 0};
    else
      return {1, 0, 0, 1, 0, 0};
    // The later step acts on a point first: "translate(10) scale(2)" takes x = 1 to 2, then to 12.
    result = Multiply(result, step);
  }
}
} // namespace Korva::Graphics::SVGValues
