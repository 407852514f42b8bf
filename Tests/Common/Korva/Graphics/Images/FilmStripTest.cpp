/*
 * Tests the drawers that show one image of a catalog, or one frame of a film strip, at a time.
 * ImageMagick's convert command builds two strips of ten 40 x 40 frames once for the suite, each
 * frame with its own red level, so the red of a drawn pixel tells which frame is in view. Hit
 * tests use fake resources that record the point they were asked about, and a recorder collects
 * the redraw areas. The strip tests need convert to be installed.
 */
#include "Common/Korva/Graphics/FakeImageResource.h"
#include "Common/Korva/Graphics/ImageTools.h"
#include "Korva/Graphics/Resources/CGraphicResourcesManager.h"
#include "Korva/Graphics/Images/CMultiFilmStripDrawer.h"
#include "Korva/Graphics/Images/CMultiImageDrawer.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"
#include "Common/Korva/Graphics/RedrawRecorder.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::Graphics {
namespace {
// Frame i of the strips is filled with red level 20 i.
class FilmStrips : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    s_folder = new Korva::Testing::CTestFolder;
    std::string frames;
    // The quotes keep the shell from interpreting the parentheses. Only red varies, from 0 to 180.
    for (int i = 0; i < 10; ++i)
      frames += " xc:'rgb(" + std::to_string(20 * i) + ",0,255)'";
    // -append stacks the frames into 40 x 400; +append below sets them side by side into 400 x 40.
    ASSERT_TRUE(Testing::Run("convert -size 40x40" + frames + " -append '" + Path("vertical.png") + "'"));
    ASSERT_TRUE(Testing::Run("convert -size 40x40" + frames + " +append '" + Path("horizontal.png") + "'"));
  }
  static void TearDownTestSuite()
  {
    delete s_folder;
    s_folder = nullptr;
  }
  // Usable only between the suite's setup and teardown, while s_folder exists.
  static std::string Path(const char* name) { return s_folder->Join(name); }

  // The red level the drawer shows at the centre and at its corners, or -1
  // when they differ (a frame boundary in view).
  static int ShownFrameLevel(CMultiFilmStripDrawer& drawer)
  {
    CDIBBitmap target(drawer.GetSize(), 32);
    target.Clear();
    {
      // The inner scope ends the draw surface before the target's pixels are read.
      std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
      drawer.Draw(*surface);
    }
    const Core::C2DSize size = drawer.GetSize();
    const int level = GetPixelRGB(target, {size.width / 2, size.height / 2}).red;
    // Opposite corners differ in both x and y, so a boundary shows up whichever way the strip
    // runs. Frame 0 has level 0, which -1 cannot be confused with.
    for (const Core::C2DPoint& corner : {Core::C2DPoint(0, 0), Core::C2DPoint(size.width - 1, size.height - 1)})
      if (GetPixelRGB(target, corner).red != level)
        return -1;
    return level;
  }

  static Korva::Testing::CTestFolder* s_folder;
  CGraphicResourcesManager manager;
};
Korva::Testing::CTestFolder* FilmStrips::s_folder = nullptr;

TEST_F(FilmStrips, FramesFollowTheKnobValue)
{
  struct Strip
  {
    const char* file;
    bool vertical;
  };
  for (const Strip& strip : {Strip{"vertical.png", true}, Strip{"horizontal.png", false}})
  {
    CMultiFilmStripDrawer drawer;
    // The count must come first: an image set at an index outside the catalog is deleted instead
    // of kept.
    drawer.GetCatalog().SetCount(1);
    drawer.GetCatalog().SetImage(0, manager.CreateImageResource(Path(strip.file).c_str(), 1.0), nullptr);
    drawer.SetFramesCount(10);
    drawer.SetVertical(strip.vertical);
    // Needs the image, the frame count and the direction: 400 pixels along the strip divided by 10
    // frames gives 40.
    drawer.SizeToFrames();
    ASSERT_EQ(drawer.GetSize(), Core::C2DSize(40, 40)) << strip.file;
    struct Case
    {
      double value;
      int frame;
    };
    // frame = int(value x (frames - 1) + 0.5), as the image knob picks it
    for (const Case& c : {Case{0.0, 0}, Case{0.05, 0}, Case{0.06, 1}, Case{1.0 / 3, 3}, Case{0.5, 5}, Case{0.94, 8},
                          Case{0.95, 9}, Case{1.0, 9}})
    {
      // The cases sit on both sides of the rounding steps: 0.05 gives 0.95 and so frame 0, 0.06
      // gives 1.04 and so frame 1; 0.94 gives 8.96 and so 8, 0.95 gives 9.05 and so 9.
      const int frame = static_cast<int>(c.value * 9 + 0.5);
      EXPECT_EQ(frame, c.frame) << c.value;
      drawer.SetFrame(frame);
      EXPECT_EQ(ShownFrameLevel(drawer), 20 * c.frame) << strip.file << " value " << c.value;
    }
  }
}

TEST_F(FilmStrips, AFramePastTheStripShowsNothing)
{
  CMultiFilmStripDrawer drawer;
  drawer.GetCatalog().SetCount(1);
  drawer.GetCatalog().SetImage(0, manager.CreateImageResource(Path("vertical.png").c_str(), 1.0), nullptr);
  drawer.SetFramesCount(10);
  drawer.SizeToFrames();
  // The frames are 0 to 9, so frame 10 would begin at row 400, just below the strip.
  drawer.SetFrame(10);
  CDIBBitmap target(drawer.GetSize(), 32);
  target.Clear();
  {
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    drawer.Draw(*surface);
  }
  EXPECT_TRUE(HasTransparentPixel(target));
  drawer.SetImageIndex(3); // no image there
  EXPECT_FALSE(drawer.IsOpaqueAt({5, 5}));
  EXPECT_TRUE(drawer.IsTransparent());
}

TEST_F(FilmStrips, HitTestsShiftAlongTheStrip)
{
  CMultiFilmStripDrawer drawer;
  drawer.GetCatalog().SetCount(1);
  // The pointer is kept only to read lastHit; the test does not delete the mask, which now belongs
  // to the catalog.
  auto* mask = new Testing::CFakeImageResource({40, 400});
  drawer.GetCatalog().SetImage(0, new Testing::CFakeImageResource({40, 400}), mask);
  drawer.SetFramesCount(10);
  drawer.SizeToFrames();
  drawer.SetFrame(2);
  EXPECT_TRUE(drawer.IsOpaqueAt({5, 5}));
  // Frame 2 starts at row 2 x 40 = 80, so y = 5 becomes 85 while x stays.
  EXPECT_EQ(mask->lastHit, Core::C2DPoint(5, 85));
  EXPECT_FALSE(drawer.IsOpaqueAt({40, 5}));
  // Shifted by 80, this point would land on row 79 of the strip, inside frame 1, so the drawer's
  // own bounds must reject it first.
  EXPECT_FALSE(drawer.IsOpaqueAt({5, -1}));
}

TEST_F(FilmStrips, RedrawsOnlyForVisibleChanges)
{
  CMultiFilmStripDrawer drawer;
  drawer.GetCatalog().SetCount(3);
  drawer.GetCatalog().SetImage(0, manager.CreateImageResource(Path("vertical.png").c_str(), 1.0), nullptr);
  drawer.GetCatalog().SetImage(1, manager.CreateImageResource(Path("vertical.png").c_str(), 1.0), nullptr);
  drawer.GetCatalog().SetImage(2, manager.CreateImageResource(Path("horizontal.png").c_str(), 1.0), nullptr);
  drawer.SetFramesCount(10);
  drawer.SizeToFrames(); // the widest and the tallest image, one frame high
  Testing::CRedrawRecorder redraws;
  // Added after the setup, so that only the changes below are recorded.
  drawer.GetRedrawEvent().AddListener(redraws);
  drawer.SetFrame(0);
  drawer.SetImageIndex(1); // the same file: nothing changes on screen
  EXPECT_TRUE(redraws.areas.empty());
  drawer.SetImageIndex(2);
  drawer.SetFrame(4);
  // One redraw for the new image and one for the new frame, each covering the whole 400 x 40
  // drawer.
  EXPECT_EQ(redraws.areas, (std::vector<Core::C2DRectangle>(2, Core::C2DRectangle(0, 0, 400, 40))));
  // redraws was declared after the drawer and is destroyed before it, so it must not stay
  // registered.
  drawer.GetRedrawEvent().RemoveListener(&redraws);
}

TEST(CMultiImageDrawer, ShowsOneImageClippedToItsSize)
{
  CMultiImageDrawer drawer;
  EXPECT_EQ(drawer.GetMaxImageSize(), Core::C2DSize(0, 0));
  drawer.GetCatalog().SetCount(2);
  drawer.GetCatalog().SetImage(0, new Testing::CFakeImageResource({10, 50}), nullptr);
  drawer.GetCatalog().SetImage(1, new Testing::CFakeImageResource({30, 20}), nullptr);
  // Each dimension has its own maximum: the width comes from the second image, the height from the
  // first.
  EXPECT_EQ(drawer.GetMaxImageSize(), Core::C2DSize(30, 50));
  drawer.SetSize({20, 20});
  Testing::CRedrawRecorder redraws;
  drawer.GetRedrawEvent().AddListener(redraws);
  drawer.SetImageIndex(0);
  drawer.SetImageIndex(1);
  // Index 0 was already current, so only the change to 1 fires.
  EXPECT_EQ(redraws.areas.size(), 1u);
  drawer.GetRedrawEvent().RemoveListener(&redraws);
  CDIBBitmap target(Core::C2DSize(40, 40), 32);
  target.Clear();
  {
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    drawer.Draw(*surface);
  }
  // The last pixel of the 20 x 20 drawer, still within the 30 x 20 image.
  EXPECT_EQ(GetPixelRGB(target, {19, 19}), Core::CColor(255, 0, 0));
  EXPECT_EQ(GetPixelRGB(target, {25, 5}), Core::CColor(0, 0, 0)); // clipped
  EXPECT_TRUE(drawer.IsOpaqueAt({25, 5})); // the hit test has no bounds of its own
}
} // namespace
} // namespace Korva::Graphics
