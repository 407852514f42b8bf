/*
 * Checks font descriptions, the cache that shares native fonts, name lookup, text measuring and
 * font file registration. Descriptions are compared by point size, so different size and mode
 * pairs can mean one font; the cache tests build on that by letting several CSharedFont holders
 * meet in a single CFontManager entry. The entry counts and holder counts show when a native font
 * is taken, swapped or dropped. Text widths are held against two independent references,
 * FreeType's own glyph metrics and cairo's extents. The tests expect the Liberation fonts to be
 * installed.
 */
#include "Korva/Graphics/Text/CFont.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Text/FontFunctions.h"
#include "Support/TestFolder.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace Korva::Graphics {
namespace {
// Mode 1 takes the size as points, mode 0 as a cell height that is converted, so 16 in mode 0 is a
// 12-point font. Quality and underline are left at the defaults of a new description; tests that
// need others set them afterwards.
CFontDescription Describe(const char* face, int size, int mode, int weight = 400, bool italic = false)
{
  CFontDescription description;
  description.SetFaceName(face);
  description.SetSize(size, mode);
  description.SetWeight(weight);
  description.SetItalic(italic);
  return description;
}

TEST(HashFaceName, IsFNV1a64)
{
  EXPECT_EQ(HashFaceName(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(HashFaceName("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(HashFaceName("foobar"), 0x85944171f73967e8ull);
  // A null name hashes like one without bytes: nothing is mixed in, so the start value comes back.
  EXPECT_EQ(HashFaceName(nullptr), 0xcbf29ce484222325ull);
}

TEST(CFontDescription, EqualityComparesPointSizes)
{
  const struct
  {
    CFontDescription first, second;
    bool equal;
  } cases[] = {
      {Describe("Arial", 12, 1), Describe("Arial", 16, 0), true},
      {Describe("Arial", 12, 1), Describe("Arial", 12, 0), false},
      // Both in cell mode: 16 and 15 are both 12 points.
      {Describe("Arial", 16, 0), Describe("Arial", 15, 0), true},
      {Describe("Arial", 16, 0), Describe("Arial", 16, 1), false},
      {Describe("Arial", 12, 1), Describe("arial", 12, 1), false},
      {Describe("Arial", 12, 1, 700), Describe("Arial", 12, 1, 400), false},
      {Describe("Arial", 12, 1, 400, true), Describe("Arial", 12, 1), false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.first.GetSize() << "/" << c.first.GetSizeMode() << " vs "
                                    << c.second.GetSize() << "/" << c.second.GetSizeMode());
    // Checked in both directions, because a conversion applied to one side alone could pass in one
    // order and fail in the other.
    EXPECT_EQ(AreFontsEqual(c.first, c.second), c.equal);
    EXPECT_EQ(AreFontsEqual(c.second, c.first), c.equal);
  }
}

TEST(CFontDescription, SettersNotifyOnlyRealChanges)
{
  CFontDescription description;
  int changes = 0;
  struct CCounter : Core::ICommand
  {
    int* count;
    void Execute() override { ++*count; }
  } counter;
  counter.count = &changes;
  description.GetChangeEvent().AddListener(counter);
  // These are the values a new description already holds, so setting them again must stay silent.
  description.SetFaceName("");
  description.SetSize(0, 1);
  description.SetQuality(1);
  EXPECT_EQ(changes, 0);
  // The size stays 0 and the mode alone differs, which still counts as a change for the setter.
  description.SetSize(0, 0);
  description.SetFaceName("Arial");
  description.SetUnderline(true);
  EXPECT_EQ(changes, 3);
  // Mode and underline differ from the current state here, yet no event is expected: a size of 0
  // gives the same point size in either mode, so it is still the same font.
  description.Assign(Describe("Arial", 0, 1));
  EXPECT_EQ(changes, 3);
  description.Assign(Describe("Arial", 10, 1));
  EXPECT_EQ(changes, 4);
  // Assign also carries over the underline flag, so the one set above is gone.
  EXPECT_FALSE(description.IsUnderline());
  // The counter was declared after the description and is destroyed before it, so it has to leave
  // the listener list first.
  description.GetChangeEvent().RemoveListener(&counter);
}

// Each font asks for its own point size, whatever the order in which equal
// and unequal descriptions reach the cache.
TEST(CFontManager, EveryFontGetsItsOwnPointSize)
{
  CFontManager manager;
  CSharedFont cell16(manager, Describe("Liberation Sans", 16, 0));
  CSharedFont char16(manager, Describe("Liberation Sans", 16, 1));
  CSharedFont char12(manager, Describe("Liberation Sans", 12, 1));
  ASSERT_NE(cell16.GetNativeFont(), nullptr);
  // 16 in cell mode is 16 * 0.75 = 12 points, while the same number in mode 1 stays 16.
  EXPECT_EQ(cell16.GetNativeSize(nullptr), 12);
  EXPECT_EQ(char16.GetNativeSize(nullptr), 16);
  EXPECT_EQ(char12.GetNativeSize(nullptr), 12);
  EXPECT_EQ(char12.GetNativeFont(), cell16.GetNativeFont());
  // Three holders but two entries: one for 12 points, shared by cell16 and char12, and one for 16
  // points.
  EXPECT_EQ(manager.GetEntryCount(), 2u);
  // Looking up by char12's description finds the entry that cell16 holds too, since the key
  // matches in points and not in the raw size and mode.
  EXPECT_EQ(manager.GetHolderCount(char12.GetDescription()), 2);
}

TEST(CFontManager, ReleasingNeverFreesAFontStillBorrowed)
{
  CFontManager manager;
  // Three descriptions of one 12-point font, two of them in cell mode.
  auto cell16 = std::make_unique<CSharedFont>(manager, Describe("Liberation Sans", 16, 0));
  auto cell15 = std::make_unique<CSharedFont>(manager, Describe("Liberation Sans", 15, 0));
  auto char12 = std::make_unique<CSharedFont>(manager, Describe("Liberation Sans", 12, 1));
  NativeFontRef shared = cell16->GetNativeFont();
  EXPECT_EQ(cell15->GetNativeFont(), shared);
  EXPECT_EQ(char12->GetNativeFont(), shared);
  EXPECT_EQ(manager.GetEntryCount(), 1u);
  EXPECT_EQ(manager.GetHolderCount(char12->GetDescription()), 3);
  // The first holder to ask for the font goes first. The entry has to live on for the others,
  // whichever description it was created from.
  cell16.reset();
  cell15.reset();
  // The one holder left still draws with a live font.
  EXPECT_EQ(char12->GetNativeFont(), shared);
  EXPECT_EQ(shared->GetSize(), 12);
  EXPECT_EQ(manager.GetHolderCount(char12->GetDescription()), 1);
  // The last release drops the entry, and the shared reference is not used past this point.
  char12.reset();
  EXPECT_EQ(manager.GetEntryCount(), 0u);
}

TEST(CFontManager, QualityAndUnderlineShareOneEntry)
{
  CFontManager manager;
  CFontDescription underlined = Describe("Liberation Serif", 11, 1);
  // Underline and quality do not select another native font, so this description must land in the
  // same entry as the plain one.
  underlined.SetUnderline(true);
  underlined.SetQuality(3);
  auto plain = std::make_unique<CSharedFont>(manager, Describe("Liberation Serif", 11, 1));
  auto other = std::make_unique<CSharedFont>(manager, underlined);
  EXPECT_EQ(plain->GetNativeFont(), other->GetNativeFont());
  EXPECT_EQ(manager.GetHolderCount(underlined), 2);
  plain.reset();
  EXPECT_EQ(manager.GetHolderCount(underlined), 1);
  other.reset();
  EXPECT_EQ(manager.GetEntryCount(), 0u);
  // The entry is already gone. This call has no expectation of its own: releasing a description
  // the cache does not know must simply be tolerated.
  manager.ReleaseFont(underlined);
}

TEST(CSharedFont, AChangeSwapsTheEntryWhenTheFontIsNextAskedFor)
{
  CFontManager manager;
  CSharedFont font(manager, Describe("Liberation Sans", 10, 1));
  // Asking once makes the holder take its 10-point entry; without it there would be no old entry
  // to swap.
  font.GetNativeFont();
  font.GetDescription().SetSize(14, 1);
  // Changing the description moves nothing yet: the 10-point entry is still held and a 14-point
  // one does not exist.
  EXPECT_EQ(manager.GetHolderCount(Describe("Liberation Sans", 10, 1)), 1);
  EXPECT_EQ(manager.GetHolderCount(Describe("Liberation Sans", 14, 1)), 0);
  // Asking for the size is what triggers the swap, releasing the old entry and taking the new one.
  EXPECT_EQ(font.GetNativeSize(nullptr), 14);
  EXPECT_EQ(manager.GetHolderCount(Describe("Liberation Sans", 10, 1)), 0);
  EXPECT_EQ(manager.GetHolderCount(Describe("Liberation Sans", 14, 1)), 1);
}

TEST(CFont, ArialResolvesToLiberationSansAndWeightsPickBold)
{
  // A weight of 600 must still pick the regular face, while 700 below picks bold, so the switch
  // lies between them.
  CFont regular(Describe("Arial", 12, 1, 600));
  ASSERT_NE(regular.GetNativeFont(), nullptr);
  EXPECT_STREQ(regular.GetNativeFont()->GetFamilyName(), "Liberation Sans");
  EXPECT_EQ(regular.GetNativeFont()->GetSymbolicTraits() & Platform::CTFont::kBoldTrait, 0u);
  CFont bold(Describe("Arial", 12, 1, 700, true));
  // Compares the whole trait set, so a further trait bit would fail the test as well as a missing
  // one.
  EXPECT_EQ(bold.GetNativeFont()->GetSymbolicTraits(), Platform::CTFont::kBoldTrait | Platform::CTFont::kItalicTrait);
  EXPECT_NE(std::string(bold.GetNativeFont()->GetFilePath()).find("LiberationSans-BoldItalic"), std::string::npos);
}

TEST(CFont, NativeFontsDescribeThemselvesAndNullResetsTheDescription)
{
  CFont font(Platform::CTFont::CreateWithName("Liberation Mono", 9.6));
  EXPECT_STREQ(font.GetDescription().GetFaceName(), "Liberation Mono");
  // The native size 9.6 is stored in the description as the nearest whole number, 10.
  EXPECT_EQ(font.GetDescription().GetSize(), 10);
  EXPECT_EQ(font.GetDescription().GetQuality(), 2);
  font.SetNativeFont(nullptr);
  const CFontDescription defaults;
  // Equality works in points and would accept another mode with a matching size, so the mode is
  // checked separately below, and so is the quality.
  EXPECT_TRUE(AreFontsEqual(font.GetDescription(), defaults));
  EXPECT_EQ(font.GetDescription().GetQuality(), 1);
  EXPECT_EQ(font.GetDescription().GetSizeMode(), 1);
  EXPECT_EQ(font.GetNativeFont(), nullptr);
}

TEST(CFontManager, DefaultFontIsTheUIFontKeptForTheProcess)
{
  CSharedFont& font = CFontManager::GetDefaultFont();
  EXPECT_EQ(font.GetDescription().GetSizeMode(), 1);
  EXPECT_EQ(font.GetDescription().GetQuality(), 2);
  // The size is not fixed by the test, so it is only required to be positive.
  EXPECT_GT(font.GetDescription().GetSize(), 0);
  EXPECT_NE(font.GetNativeFont(), nullptr);
  // The manager is shared by the whole process and other holders may exist, so the count is a
  // lower bound.
  EXPECT_GE(CFontManager::GetInstance().GetHolderCount(font.GetDescription()), 1);
}

// The advance of a text as FreeType lays its glyphs, hinted metrics rounded
// to whole pixels as cairo asks for them on image surfaces.
double FreeTypeAdvance(const char* file, int index, double size, const char* text)
{
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(library, file, index, &face), 0);
  // FreeType takes sizes in 1/64 point, so 12 becomes 768. At 72 dpi a point is one pixel, and a
  // width of 0 means the same as the height.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
  double advance = 0;
  for (const char* c = text; *c; ++c)
  {
    // Every byte is looked up as one character, so the texts must be ASCII. The cast keeps a byte
    // above 127 from turning into a negative code.
    FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<unsigned char>(*c)), FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
    // Rounds per glyph and not once at the end: two advances of 6.4 give 6 + 6 = 12, where
    // rounding the sum would give 13.
    advance += std::round(face->glyph->metrics.horiAdvance / 64.0);
  }
  // The face belongs to the library, so it is closed before the library is.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return advance;
}

TEST(CairoDrawSurface, TextAdvancesAreFreeTypesMetricsOfTheResolvedFont)
{
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* context = cairo_create(image);
  CairoDrawSurface surface(context);
  const char* texts[] = {"Hello, World", "Volume -12.5 dB", "WAVE iii mmm"};
  // The sizes are whole numbers, so the cast to int below loses nothing and both sides measure at
  // the same size.
  for (double size : {9.0, 12.0, 17.0})
  {
    CFont font(Describe("Arial", static_cast<int>(size), 1));
    surface.SetFont(&font);
    for (const char* text : texts)
    {
      SCOPED_TRACE(testing::Message() << text << " at " << size);
      const double expected = FreeTypeAdvance(font.GetNativeFont()->GetFilePath(), font.GetNativeFont()->GetFaceIndex(),
                                              size, text);
      // Exact comparison works here because the expected value is a sum of whole pixels, which a
      // double holds without error.
      EXPECT_EQ(surface.GetTextSize(text, kTextBoundaries).x, expected);
      cairo_text_extents_t extents;
      // Measuring through the context directly shows that SetFont also put the font and size on
      // the cairo context.
      cairo_text_extents(context, text, &extents);
      EXPECT_EQ(extents.x_advance, expected);
    }
  }
  cairo_destroy(context);
  cairo_surface_destroy(image);
}

TEST(CairoDrawSurface, TextExtentsFollowTheLineOrTheInk)
{
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* context = cairo_create(image);
  CairoDrawSurface surface(context);
  CFont font(Describe("Liberation Serif", 20, 1, 400, true));
  surface.SetFont(&font);
  cairo_font_extents_t line;
  // Read after SetFont, since the line metrics come from the font now set on the context.
  cairo_font_extents(context, &line);
  // An empty text still has the height of a line, with its top one ascent above the baseline and
  // no width.
  const CDrawRectangle empty = surface.GetTextExtents("", kTextAsTypographicLine);
  EXPECT_EQ(empty.sizeX, 0);
  EXPECT_EQ(empty.originY, -line.ascent);
  EXPECT_EQ(empty.sizeY, line.ascent + line.descent);
  // An italic "j" reaches left of its origin.
  cairo_text_extents_t ink;
  cairo_text_extents(context, "j", &ink);
  // A precondition of the checks below: without an overhang to the left they would not show that
  // the origin moves.
  ASSERT_LT(ink.x_bearing, 0);
  const CDrawRectangle j = surface.GetTextExtents("j", kTextBoundaries);
  EXPECT_EQ(j.originX, ink.x_bearing);
  // The box runs from the ink's left edge to the advance. With a bearing of -2 and an advance of 6
  // it would be 8 wide.
  EXPECT_EQ(j.sizeX, ink.x_advance - ink.x_bearing);
  EXPECT_EQ(j.sizeY, ink.height);
  // The font is declared after the surface and destroyed before it, so it is detached while it
  // still exists.
  surface.SetFont(nullptr);
  cairo_destroy(context);
  cairo_surface_destroy(image);
}
} // namespace
} // namespace Korva::Graphics

namespace Korva::Graphics {
namespace {
TEST(RegisterFontFile, AcceptsFontFilesOnly)
{
  Korva::Testing::CTestFolder folder;
  const std::string notAFont = folder.Join("notes.ttf");
  // The name ends like a font file, so a refusal has to come from the content.
  FILE* file = std::fopen(notAFont.c_str(), "w");
  std::fputs("not a font", file);
  std::fclose(file);
  EXPECT_FALSE(RegisterFontFile(notAFont.c_str()));
  EXPECT_FALSE(RegisterFontFile(folder.Join("missing.ttf").c_str()));
  EXPECT_FALSE(RegisterFontFile(nullptr));
  // A font file of a skin: a copy of an installed face in the skin's folder.
  const std::string shipped = folder.Join("SkinFont.ttf");
  // Stops the test if the copy fails, for instance when the face is not installed at this path.
  ASSERT_EQ(std::system(("cp /usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf '" + shipped + "'").c_str()),
            0);
  EXPECT_TRUE(RegisterFontFile(shipped.c_str()));
  // The copy has the same family name as the installed face, so this checks that the family still
  // resolves while both are registered.
  CFont serif(Describe("Liberation Serif", 12, 1, 700));
  ASSERT_NE(serif.GetNativeFont(), nullptr);
  EXPECT_STREQ(serif.GetNativeFont()->GetFamilyName(), "Liberation Serif");
  UnregisterFontFile(shipped.c_str());
  // This file was refused above, so unregistering one that was never registered has to be
  // harmless.
  UnregisterFontFile(notAFont.c_str());
}
} // namespace
} // namespace Korva::Graphics
