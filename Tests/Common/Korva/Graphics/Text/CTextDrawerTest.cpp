#include "Korva/Graphics/Text/CTextDrawer.h"

#include "Common/Korva/Graphics/CairoReference.h"
#include "Korva/Core/TValue.h"
#include "Korva/Graphics/Text/CFont.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Graphics/Text/TextLayout.h"
#include "Korva/Graphics/Text/TextMeasuring.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

namespace Korva::Graphics {
namespace {
using Testing::CCairoReference;

struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

struct CRedrawRecorder : Core::TIArgCommand<const Core::C2DRectangle&>
{
  std::vector<Core::C2DRectangle> areas;
  void Execute(const Core::C2DRectangle& area) override { areas.push_back(area); }
};

class CTextDrawerTest : public ::testing::Test
{
protected:
  CTextDrawerTest()
  {
    m_text.SetValue("Gain");
    m_description.SetFaceName("Liberation Sans");
    m_description.SetSize(14, 1);
  }

  Core::TValue<const char*> m_text;
  CFontDescription m_description;
};

TEST_F(CTextDrawerTest, AutoSizeFollowsTheTextWithItsMargin)
{
  CTextDrawer drawer(m_text, true);
  drawer.SetFont(CFont(m_description));
  CCounter sizeChanges;
  drawer.GetSizeChangedEvent().AddListener(sizeChanges);
  const CFont font(m_description);
  EXPECT_EQ(drawer.GetSize(), MeasureTextSize("Gain", &font, nullptr, 1.0));
  m_text.SetValue("Output Gain");
  EXPECT_EQ(drawer.GetSize(), MeasureTextSize("Output Gain", &font, nullptr, 1.0));
  EXPECT_EQ(sizeChanges.count, 1);

  CTextFormat turned;
  turned.angle = 90;
  drawer.SetTextFormat(turned);
  const Core::C2DSize flat = MeasureTextSize("Output Gain", &font, nullptr, 1.0);
  EXPECT_EQ(drawer.GetSize(), Core::C2DSize(flat.height, flat.width));

  drawer.SetAutoSize(false, true);
  drawer.SetSize(Core::C2DSize(7, 7));
  m_text.SetValue("Mix");
  EXPECT_EQ(drawer.GetSize().width, 7);
  drawer.GetSizeChangedEvent().RemoveListener(&sizeChanges);
}

TEST_F(CTextDrawerTest, SettingsRedrawOnlyWhenTheyChange)
{
  CTextDrawer drawer(m_text, false);
  drawer.SetSize(Core::C2DSize(30, 10));
  CRedrawRecorder redraws;
  drawer.GetRedrawEvent().AddListener(redraws);
  drawer.SetTextColor(Core::CColor());
  drawer.SetTransparent(false);
  drawer.SetFitMode(0);
  EXPECT_TRUE(redraws.areas.empty());
  drawer.SetTextColor(Core::CColor(1, 2, 3));
  drawer.SetBackgroundColor(Core::CColor(1, 2, 3));
  drawer.SetFitMode(2);
  m_text.SetValue("Mix");
  EXPECT_EQ(redraws.areas, std::vector<Core::C2DRectangle>(4, Core::C2DRectangle(0, 0, 30, 10)));
  drawer.GetRedrawEvent().RemoveListener(&redraws);
}

TEST_F(CTextDrawerTest, OpacityAppliesOnlyWithoutBackground)
{
  CTextDrawer drawer(m_text, false);
  drawer.SetSize(Core::C2DSize(40, 20));
  drawer.SetFont(CFont(m_description));
  EXPECT_FALSE(drawer.SetOpacity(0.5));
  CCairoReference opaque(40, 20);
  opaque.Draw([&](IDrawSurface& s) { drawer.Draw(s); }, [](cairo_t*) {});
  // The background is painted at full opacity.
  EXPECT_EQ(CCairoReference::Pixel(opaque.GetOurs(), 0, 0), 0xFF000000u);

  drawer.SetTransparent(true);
  drawer.SetTextColor(Core::CColor(255, 255, 255));
  EXPECT_TRUE(drawer.SetOpacity(0.5));
  CCairoReference translucent(40, 20);
  translucent.Draw([&](IDrawSurface& s) { drawer.Draw(s); }, [](cairo_t*) {});
  unsigned strongestAlpha = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      strongestAlpha = std::max(strongestAlpha, CCairoReference::Pixel(translucent.GetOurs(), x, y) >> 24);
  EXPECT_GE(strongestAlpha, 126u);
  EXPECT_LE(strongestAlpha, 128u);
  EXPECT_EQ(CCairoReference::Pixel(translucent.GetOurs(), 0, 0), 0u);
}

TEST_F(CTextDrawerTest, DrawsTheFittedTextAsTheLayoutFunctionDoes)
{
  m_text.SetValue("frequency");
  CTextDrawer drawer(m_text, false);
  drawer.SetSize(Core::C2DSize(60, 20));
  drawer.SetTransparent(true);
  drawer.SetFitMode(2);
  drawer.SetTextTransform(CTextDrawer::kTransformUpperCase);
  drawer.SetFont(CFont(m_description));
  CCairoReference images(60, 20);
  EXPECT_TRUE(images.Matches([&](IDrawSurface& s) { drawer.Draw(s); },
                           [&](cairo_t* c) {
                             CairoDrawSurface s(c);
                             CFont font(m_description);
                             s.SetFont(&font);
                             s.GetSource().SetRGB(0, 0, 0);
                             const Core::CCharString fitted = FitTextToWidth(s, "FREQUENCY", 60, EFitMode::kEllipsis);
                             EXPECT_STREQ(fitted.GetString(), "FREQ...");
                             DrawTextInRect(s, fitted.GetString(), Core::C2DRectangle(0, 0, 60, 20), CTextFormat(),
                                            nullptr);
                           }));
  EXPECT_TRUE(CCairoReference::HasInk(images.GetOurs()));
}

TEST_F(CTextDrawerTest, StartsWithTheDefaultFont)
{
  CTextDrawer drawer(m_text, false);
  EXPECT_TRUE(AreFontsEqual(drawer.GetFont().GetDescription(), CFontManager::GetDefaultFontDescription()));
}
} // namespace
} // namespace Korva::Graphics
