#include "Korva/Graphics/Text/TextLayout.h"

#include "Common/Korva/Graphics/CairoReference.h"
#include "Korva/Graphics/Text/CFont.h"
#include "Korva/Graphics/Text/CPrecomposedTextBuffer.h"
#include "Korva/Graphics/Text/CaseTransforms.h"
#include "Korva/Graphics/Surfaces/CurrentDrawSurface.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Platform/CoreFoundation/UnicodeText.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <thread>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Graphics {
namespace {
using Testing::CCairoReference;
using Testing::CImageTolerance;

TEST(AbbreviateText, DropsSpacesThenPunctuationVowelsDoublesAndLetters)
{
  const struct
  {
    const char* text;
    int maxLength;
    const char* expected;
  } cases[] = {
      {"a b c d", 5, "a bcd"},
      {"Master Volume", 13, "Master Volume"},
      {"Master Volume", 20, "Master Volume"},
      {"Master Volume", 12, "MasterVolume"},
      {"Master Volume", 10, "MasterVolm"},
      {"Master Volume", 6, "MstrVm"},
      {"Master Volume", 4, "MsrV"},
      {"Output Gain (dB)", 10, "OtptGn(dB)"},
      {"Hello, World", 9, "HelloWrld"},
      {"Low Cut Frequency", 8, "LwCtFrqc"},
      {"Feedback", 6, "Fedbck"},
      {"HPF 1000", 4, "HPF1"},
      {"", 0, ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.text << " to " << c.maxLength);
    const Core::CCharString result = AbbreviateText(c.text, c.maxLength);
    EXPECT_STREQ(result.GetString(), c.expected);
    EXPECT_LE(result.GetLength(), std::max(c.maxLength, 0));
  }
}

// Non-ASCII characters are never dropped by the rounds, and a final cut
// lands between whole characters, so the result stays valid UTF-8.
TEST(AbbreviateText, CutsOnlyBetweenCharacters)
{
  const struct
  {
    const char* text;
    int maxLength;
    const char* expected;
  } cases[] = {
      {"\xC3\x84\xC3\x96\xC3\x9C", 5, "\xC3\x84\xC3\x96"},               // "ÄÖÜ": 6 bytes, at most 5
      {"\xC3\x84\xC3\x96\xC3\x9C", 3, "\xC3\x84"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC"},                    // "€€"
      {"Gr\xC3\xB6\xC3\x9F" "e", 4, "G\xC3\xB6"},                       // "Größe": e, r, then a cut
      {"e\xCC\x81" "\xC3\xA9", 3, "e\xCC\x81"},                          // e + combining acute stays whole
      {"e\xCC\x81" "\xC3\xA9", 2, ""},
      {"\xF0\x9F\x8E\xB9 Keys", 5, "\xF0\x9F\x8E\xB9K"},                 // "🎹 Keys"
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.text << " to " << c.maxLength);
    const Core::CCharString result = AbbreviateText(c.text, c.maxLength);
    EXPECT_STREQ(result.GetString(), c.expected);
    std::unique_ptr<char[]> checked(Platform::CreatePrecomposedUTF8(result.GetString()));
    EXPECT_NE(checked, nullptr) << "not valid UTF-8";
  }
}

// Text laid out at a fixed advance: every character of the monospaced face
// is 6 units wide at 10 points (Liberation Mono's 0.6 em).
class FittingTest : public ::testing::Test
{
protected:
  FittingTest() : m_image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4)), m_context(cairo_create(m_image))
  {
    m_surface = std::make_unique<CairoDrawSurface>(m_context);
    CFontDescription description;
    description.SetFaceName("Liberation Mono");
    description.SetSize(10, 1);
    m_font = std::make_unique<CFont>(description);
    m_surface->SetFont(m_font.get());
  }
  ~FittingTest() override
  {
    m_surface.reset();
    cairo_destroy(m_context);
    cairo_surface_destroy(m_image);
  }

  std::string Fit(const char* text, int width, EFitMode mode)
  {
    return FitTextToWidth(*m_surface, text, width, mode).GetString();
  }

  cairo_surface_t* m_image;
  cairo_t* m_context;
  std::unique_ptr<CairoDrawSurface> m_surface;
  std::unique_ptr<CFont> m_font;
};

TEST_F(FittingTest, GlyphsOfTheMonospacedFaceAreSixUnitsWide)
{
  // cairo's hinted advances carry rounding noise (6.0000000000000009 each).
  ASSERT_DOUBLE_EQ(m_surface->GetTextSize("Frequency", kTextAsTypographicLine).x, 54);
}

TEST_F(FittingTest, ModesShortenTextsThatDoNotFit)
{
  const struct
  {
    const char* text;
    int width;
    EFitMode mode;
    const char* expected;
  } cases[] = {
      {"Frequency", 54, EFitMode::kTruncate, "Frequency"},
      {"Frequency", 54, EFitMode::kEllipsis, "Frequency"},
      {"Frequency", 54, EFitMode::kAbbreviate, "Frequency"},
      {"Frequency", 53, EFitMode::kNone, "Frequency"},
      {"Frequency", 53, EFitMode::kTruncate, "Frequenc"},
      {"Frequency", 30, EFitMode::kTruncate, "Frequ"},
      {"Frequency", 30, EFitMode::kEllipsis, "Fr..."},
      {"Frequency", 30, EFitMode::kAbbreviate, "Frqnc"},
      {"Frequency", 5, EFitMode::kTruncate, ""},
      {"Frequency", 5, EFitMode::kEllipsis, "..."},
      {"Master Volume", 36, EFitMode::kAbbreviate, "MstrVm"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.text << " in " << c.width << " mode " << int(c.mode));
    EXPECT_EQ(Fit(c.text, c.width, c.mode), c.expected);
  }
}

// A label that does not fit keeps its first whole characters: cutting a
// byte off a two-byte character would leave invalid text that measures and
// draws as nothing.
TEST_F(FittingTest, NonASCIILabelsKeepTheirLeadingCharacters)
{
  const struct
  {
    const char* text;
    int width;
    EFitMode mode;
    const char* expected;
  } cases[] = {
      {"Lautst\xC3\xA4rke", 42, EFitMode::kTruncate, "Lautst\xC3\xA4"},
      {"Lautst\xC3\xA4rke", 36, EFitMode::kTruncate, "Lautst"},
      {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84", 18, EFitMode::kTruncate, "\xC3\x84\xC3\x84\xC3\x84"},
      {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84", 18, EFitMode::kEllipsis, "..."},
      {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", 24, EFitMode::kEllipsis, "\xC3\x84..."},
      {"\xD0\x93\xD1\x80\xD0\xBE\xD0\xBC\xD0\xBA\xD0\xBE", 24, EFitMode::kTruncate, "\xD0\x93\xD1\x80\xD0\xBE\xD0\xBC"},
      {"\xD0\x93\xD1\x80\xD0\xBE\xD0\xBC\xD0\xBA\xD0\xBE", 24, EFitMode::kAbbreviate, "\xD0\x93\xD1\x80\xD0\xBE\xD0\xBC"},
      // e followed by a combining acute: one character, cut as one.
      {"Caf" "e\xCC\x81" "s", 24, EFitMode::kTruncate, "Caf" "e\xCC\x81"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.text << " in " << c.width);
    EXPECT_EQ(Fit(c.text, c.width, c.mode), c.expected);
  }
}

std::string Hex(const std::string& text)
{
  std::string hex;
  char byte[3];
  for (unsigned char c : text)
  {
    std::snprintf(byte, sizeof byte, "%02x", c);
    hex += byte;
  }
  return hex;
}

// Python's own normalisation of UTF-8 texts, hex in and out, one line each.
std::vector<std::string> PythonNFC(const std::vector<std::string>& texts)
{
  std::string command = "python3 -c \"import sys,unicodedata\nfor a in sys.argv[1:]: "
                        "print(unicodedata.normalize('NFC', bytes.fromhex(a[1:]).decode('utf-8')).encode('utf-8').hex())\"";
  for (const std::string& text : texts)
    command += " h" + Hex(text);
  std::vector<std::string> results;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return results;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr)
  {
    std::string result = line;
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r'))
      result.pop_back();
    results.push_back(result);
  }
  pclose(pipe);
  return results;
}

TEST(CPrecomposedTextBuffer, ComposesAsPythonsUnicodedataDoes)
{
  const char* texts[] = {
      "e\xCC\x81",                                   // e + combining acute
      "Cafe\xCC\x81 de\xCC\x81ja\xCC\x80",            // several
      "A\xCC\x8Angstro\xCC\x88m",                     // Å, ö
      "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8",         // Hangul jamo to a syllable
      "s\xCC\xA3\xCC\x87",                            // two marks reordered and composed
      "\xE2\x84\xAB",                                 // the angstrom sign becomes Å
      "already composed \xC3\xA9",
      "plain ASCII",
      "",
  };
  const std::vector<std::string> expected = PythonNFC(std::vector<std::string>(std::begin(texts), std::end(texts)));
  ASSERT_EQ(expected.size(), std::size(texts));
  CPrecomposedTextBuffer buffer;
  for (size_t index = 0; index < std::size(texts); ++index)
  {
    SCOPED_TRACE(Hex(texts[index]));
    const char* composed = buffer.Set(texts[index]);
    ASSERT_NE(composed, nullptr);
    EXPECT_EQ(Hex(composed), expected[index]);
  }
  EXPECT_EQ(Hex(buffer.Set("e\xCC\x81")), "c3a9");
}

// A null text is nothing to draw; one that is not valid UTF-8 (a file name
// of any bytes) is drawn with U+FFFD for its stray bytes, the rest composed,
// rather than as nothing at all.
TEST(CPrecomposedTextBuffer, NullGivesNullAndStrayBytesShowAsReplacementCharacters)
{
  CPrecomposedTextBuffer buffer;
  EXPECT_STREQ(buffer.Set(""), "");
  EXPECT_EQ(buffer.Set(nullptr), nullptr);
  EXPECT_STREQ(buffer.Set("\xFF"), "\xEF\xBF\xBD");
  EXPECT_STREQ(buffer.Set("ok\xC3"), "ok\xEF\xBF\xBD");
  EXPECT_STREQ(buffer.Set("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // an encoded surrogate
  EXPECT_STREQ(buffer.Set("Take \xFF e\xCC\x81"), "Take \xEF\xBF\xBD \xC3\xA9");
  EXPECT_STREQ(buffer.Set("x"), "x");
}

// A file name of any bytes becomes text to show: each byte that starts no
// well-formed sequence (stray, cut short, overlong, a surrogate) is one
// U+FFFD, and well-formed text is kept byte for byte.
TEST(ReplaceIllFormedUTF8, EachStrayByteBecomesOneReplacementCharacter)
{
  const struct
  {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Gesang \xC3\x9C" "bung.wav", "Gesang \xC3\x9C" "bung.wav"},
      {"\xE6\x97\xA5\xF0\x9F\x8E\xB5", "\xE6\x97\xA5\xF0\x9F\x8E\xB5"},
      {"Take \xFF\xFE.wav", "Take \xEF\xBF\xBD\xEF\xBF\xBD.wav"},
      {"cut \xC3", "cut \xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80!", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Platform::ReplaceIllFormedUTF8(c.text), c.shown) << Hex(c.text);
}

TEST(CaseTransforms, MapByTheFullRules)
{
  std::unique_ptr<char[]> upper(ToUpperCase("stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9"));
  EXPECT_STREQ(upper.get(), "STRASSE \xC3\x89T\xC3\x89");
  std::unique_ptr<char[]> lower(ToLowerCase("\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91 OUT"));
  EXPECT_STREQ(lower.get(), "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1 out");
  EXPECT_EQ(ToUpperCase(nullptr), nullptr);
  std::unique_ptr<char[]> broken(ToUpperCase("a\xFF"));
  EXPECT_STREQ(broken.get(), "a\xFF");
}

TEST(CurrentDrawSurface, NestsPerThreadAndKnowsWhichRendersStillRun)
{
  EXPECT_EQ(GetCurrentDrawSurface(), nullptr);
  EXPECT_EQ(GetCurrentDrawSurfaceRenderId(), 0u);
  auto* a = reinterpret_cast<IDrawSurface*>(0x10);
  auto* b = reinterpret_cast<IDrawSurface*>(0x20);
  std::uint64_t outerId = 0;
  std::uint64_t innerId = 0;
  {
    const CCurrentDrawSurfaceScope outer(a);
    outerId = outer.GetRenderId();
    {
      const CCurrentDrawSurfaceScope inner(b);
      innerId = inner.GetRenderId();
      EXPECT_EQ(GetCurrentDrawSurface(), b);
      EXPECT_TRUE(IsDrawSurfaceRendering(a, outerId));
      EXPECT_TRUE(IsDrawSurfaceRendering(b, innerId));
      EXPECT_FALSE(IsDrawSurfaceRendering(a, innerId));
      // Another thread has a slot of its own.
      std::thread([&] {
        EXPECT_EQ(GetCurrentDrawSurface(), nullptr);
        EXPECT_FALSE(IsDrawSurfaceRendering(b, innerId));
      }).join();
    }
    EXPECT_EQ(GetCurrentDrawSurface(), a);
    EXPECT_FALSE(IsDrawSurfaceRendering(b, innerId));
    EXPECT_TRUE(IsDrawSurfaceRendering(a, outerId));
    // A new render of the same surface is a render of its own.
    const CCurrentDrawSurfaceScope again(b);
    EXPECT_NE(again.GetRenderId(), innerId);
    EXPECT_FALSE(IsDrawSurfaceRendering(b, innerId));
  }
  EXPECT_EQ(GetCurrentDrawSurface(), nullptr);
  EXPECT_FALSE(IsDrawSurfaceRendering(a, outerId));
}

TEST(GetRotatedTextSize, AddsTheMarginAndBoundsTheRotatedBox)
{
  const struct
  {
    double width, height, angle;
    Core::C2DSize expected;
  } cases[] = {
      {40.4, 12.5, 0, {43, 16}},     // 43.4 and 15.5 round half away from zero
      {40.4, 12.5, 90, {16, 43}},    // a quarter turn swaps them
      {40.4, 12.5, -90, {16, 43}},
      {40.4, 12.5, 180, {43, 16}},
      {40.4, 12.5, 45, {42, 42}},    // 0.707 * (43 + 16) = 41.7
      {0, 0, 30, {4, 4}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.angle);
    CTextFormat format;
    format.angle = c.angle;
    const double size[2] = {c.width, c.height};
    EXPECT_EQ(GetRotatedTextSize(size, format), c.expected);
  }
}

// Draws "Gain" in a box with the layout function and compares with the same
// text placed by hand with cairo: the origin that puts the line's extents
// box at the aligned position, snapped to a pixel.
TEST(DrawTextInRect, PlacesTheLineAsCairoDoesByHand)
{
  CFontDescription description;
  description.SetFaceName("Liberation Sans");
  description.SetSize(12, 1);
  description.SetQuality(IFontDescription::kQualityAntiAlias);
  CFont font(description);
  const struct
  {
    int vertical, horizontal;
    double angle;
  } cases[] = {{1, 1, 0}, {0, 0, 0}, {2, 2, 0}, {1, 0, 90}, {1, 2, 270}, {1, 1, 180}};
  for (const auto& c : cases)
  {
    const std::string caseName = std::to_string(c.vertical) + "-" + std::to_string(c.horizontal) + "-at-" +
                                 std::to_string(static_cast<int>(c.angle));
    SCOPED_TRACE(caseName);
    CCairoReference images(60, 60);
    CTextFormat format;
    format.verticalAlignment = c.vertical;
    format.horizontalAlignment = c.horizontal;
    format.angle = c.angle;
    EXPECT_TRUE(images.Matches(
                  [&](IDrawSurface& s) {
                    s.GetFont().SetFont(&font);
                    s.GetSource().SetRGB(0, 0, 0);
                    DrawTextInRect(s, "Gain", Core::C2DRectangle(5, 5, 50, 50), format, nullptr);
                  },
                  [&](cairo_t* cr) {
                    cairo_font_options_t* options = cairo_font_options_create();
                    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
                    cairo_set_font_options(cr, options);
                    cairo_font_options_destroy(options);
                    cairo_set_font_face(cr, font.GetNativeFont()->GetCairoFontFace());
                    cairo_set_font_size(cr, 12);
                    cairo_text_extents_t ink;
                    cairo_text_extents(cr, "Gain", &ink);
                    cairo_font_extents_t line;
                    cairo_font_extents(cr, &line);
                    const double w = ink.x_advance, h = line.ascent + line.descent;
                    // The box is square, so every quarter turn leaves it 50 x 50.
                    double x = c.horizontal == 1 ? (50 - w) / 2 : c.horizontal == 2 ? 50 - w : 0;
                    double y = c.vertical == 2 ? 50 - h : (50 - h) / 2;
                    cairo_translate(cr, 5, 5);
                    if (c.angle == 90)
                    {
                      cairo_translate(cr, 0, 50);
                      cairo_rotate(cr, -std::numbers::pi / 2);
                    }
                    else if (c.angle == 270)
                    {
                      cairo_translate(cr, 50, 0);
                      cairo_rotate(cr, std::numbers::pi / 2);
                    }
                    else if (c.angle == 180)
                    {
                      cairo_translate(cr, 50, 50);
                      cairo_rotate(cr, std::numbers::pi);
                    }
                    double ox = x, oy = y + line.ascent;
                    cairo_user_to_device(cr, &ox, &oy);
                    ox = std::round(ox);
                    oy = std::round(oy);
                    cairo_device_to_user(cr, &ox, &oy);
                    cairo_move_to(cr, ox, oy);
                    cairo_show_text(cr, "Gain");
                  }, CImageTolerance::AtMost(1), caseName));
    EXPECT_TRUE(CCairoReference::HasInk(images.GetOurs()));
  }
}
} // namespace
} // namespace Korva::Graphics
