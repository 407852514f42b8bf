#include "Common/Korva/Graphics/ImageTools.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/Graphics/Resources/CGraphicResourcesManager.h"
#include "Korva/Graphics/Resources/CGraphicResourcesManagerProxy.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Resources/ISharedImageResource.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace Korva::Graphics {
namespace {
using Bitmap = std::unique_ptr<ISharedBitmap>;
using Resource = std::unique_ptr<ISharedImageResource>;

const char* const kSquareSVG =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='6'><rect x='0' y='0' width='10' height='5' "
    "fill='#ffffff'/><rect x='2' y='2' width='2' height='2' fill='black'/></svg>";

class GraphicResources : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    s_folder = new Korva::Testing::CTestFolder;
    ASSERT_TRUE(Testing::Run("convert -size 8x4 xc:'rgb(200,100,50)' -define png:color-type=2 '" + Path("opaque.png") + "'"));
    ASSERT_TRUE(Testing::Run("convert -size 8x4 gradient:'rgba(0,0,255,0.2)-rgba(0,255,0,1)' -define png:color-type=6 '" +
                             Path("alpha.png") + "'"));
    ASSERT_TRUE(Testing::Run("convert -size 8x4 xc:white '" + Path("white.png") + "'"));
    ASSERT_TRUE(Testing::Run("convert -size 3x2 xc:white '" + Path("small-mask.png") + "'"));
    std::ofstream(Path("square.svg")) << kSquareSVG;
    std::ofstream(Path("SQUARE.SVG")) << kSquareSVG;
  }
  static void TearDownTestSuite()
  {
    delete s_folder;
    s_folder = nullptr;
  }
  static std::string Path(const std::string& name) { return s_folder->Join(name); }
  static Korva::Testing::CTestFolder* s_folder;
  CGraphicResourcesManager manager;
};
Korva::Testing::CTestFolder* GraphicResources::s_folder = nullptr;

TEST_F(GraphicResources, DecodesOnceAndSharesThePixels)
{
  const std::string path = Path("copy.png");
  ASSERT_TRUE(Testing::Run("cp '" + Path("opaque.png") + "' '" + path + "'"));
  bool transparent = true;
  Bitmap first(manager.GetImage(path.c_str(), &transparent, 1.0));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(transparent);
  std::remove(path.c_str());
  Bitmap second(manager.GetImage(path.c_str(), nullptr, 1.0));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetPixels(), second->GetPixels());
  EXPECT_EQ(manager.GetBytesInUse(), 8 * 4 * 4);
  // Scale 2 derives from the cached natural image.
  Bitmap doubled(manager.GetImage(path.c_str(), nullptr, 2.0));
  ASSERT_NE(doubled, nullptr);
  EXPECT_EQ(doubled->GetSize(), Core::C2DSize(16, 8));
  EXPECT_EQ(manager.GetBytesInUse(), 8 * 4 * 4 + 16 * 8 * 4);
}

TEST_F(GraphicResources, AFailedLoadIsRememberedUntilAFullPurge)
{
  const std::string path = Path("late.png");
  bool transparent = true;
  EXPECT_EQ(Bitmap(manager.GetImage(path.c_str(), &transparent, 1.0)), nullptr);
  EXPECT_FALSE(transparent);
  ASSERT_TRUE(Testing::Run("cp '" + Path("opaque.png") + "' '" + path + "'"));
  EXPECT_EQ(Bitmap(manager.GetImage(path.c_str(), nullptr, 1.0)), nullptr);
  manager.Purge(false);
  EXPECT_EQ(Bitmap(manager.GetImage(path.c_str(), nullptr, 1.0)), nullptr);
  manager.Purge(true);
  EXPECT_NE(Bitmap(manager.GetImage(path.c_str(), nullptr, 1.0)), nullptr);
  EXPECT_EQ(Bitmap(manager.GetImage("", nullptr, 1.0)), nullptr);
}

TEST_F(GraphicResources, AlphaMasksExistOnlyForTransparentImages)
{
  EXPECT_EQ(Bitmap(manager.GetAlphaBitmap(Path("opaque.png").c_str(), 1.0)), nullptr);
  Bitmap mask(manager.GetAlphaBitmap(Path("alpha.png").c_str(), 1.0));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetBitsPerPixel(), 8);
  // Alpha runs from 0.2 at the top row to 1 at the bottom.
  EXPECT_NEAR(GetPixelRGB(*mask, {0, 0}).red, 51, 2);
  EXPECT_EQ(GetPixelRGB(*mask, {0, 3}).red, 255);
  Bitmap grey(manager.GetGrayBitmap(Path("opaque.png").c_str(), 1.0));
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(GetPixelRGB(*grey, {1, 1}).red, (50 + 2 * 100 + 200) / 4);
}

TEST_F(GraphicResources, ComposedImagesTakeTheMaskAsAlpha)
{
  bool transparent = false;
  Bitmap composed(manager.GetComposedImage(Path("alpha.png").c_str(), Path("white.png").c_str(), &transparent, 1.0));
  ASSERT_NE(composed, nullptr);
  EXPECT_TRUE(transparent);
  EXPECT_EQ(static_cast<const unsigned char*>(composed->GetPixels())[3], 255);
  // A mask of another size is scaled to the colour image, not overread.
  Bitmap small(manager.GetComposedImage(Path("opaque.png").c_str(), Path("small-mask.png").c_str(), nullptr, 1.0));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(static_cast<const unsigned char*>(small->GetPixels())[8 * 4 * 4 - 1], 255);
  // A missing mask gives the colour image, and is asked for again.
  const std::string mask = Path("mask-later.png");
  Bitmap alone(manager.GetComposedImage(Path("opaque.png").c_str(), mask.c_str(), &transparent, 1.0));
  ASSERT_NE(alone, nullptr);
  ASSERT_TRUE(Testing::Run("convert -size 8x4 xc:black '" + mask + "'"));
  manager.Purge(true); // the mask's own failed entry goes; the composition was never cached
  Bitmap later(manager.GetComposedImage(Path("opaque.png").c_str(), mask.c_str(), &transparent, 1.0));
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(static_cast<const unsigned char*>(later->GetPixels())[3], 0);
}

TEST_F(GraphicResources, PurgeAndTrimKeepWhatDrawersStillHold)
{
  Bitmap held(manager.GetImage(Path("opaque.png").c_str(), nullptr, 1.0));
  Bitmap(manager.GetImage(Path("alpha.png").c_str(), nullptr, 1.0));
  manager.SetMemoryLimit(1 << 20);
  manager.TrimToMemoryLimit();
  EXPECT_EQ(manager.GetBytesInUse(), 2 * 8 * 4 * 4);
  manager.SetMemoryLimit(0);
  manager.TrimToMemoryLimit();
  EXPECT_EQ(manager.GetBytesInUse(), 8 * 4 * 4);
  held.reset();
  manager.Purge(false);
  EXPECT_EQ(manager.GetBytesInUse(), 0);
}

TEST_F(GraphicResources, SVGNamesAreComparedCaseSensitively)
{
  Resource vector(manager.CreateImageResource(Path("square.svg").c_str(), 2.0));
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(vector->GetSize(), Core::C2DSize(20, 12));
  EXPECT_FALSE(vector->SetOpacity(0.5)); // vectors draw at full opacity
  EXPECT_TRUE(vector->IsOpaqueAt({1, 1}));
  EXPECT_FALSE(vector->IsOpaqueAt({5, 5})); // the dark square
  EXPECT_FALSE(vector->IsOpaqueAt({5, 11})); // the open bottom row
  EXPECT_TRUE(vector->IsTransparent());
  Resource raster(manager.CreateImageResource(Path("SQUARE.SVG").c_str(), 2.0));
  ASSERT_NE(raster, nullptr); // the raster path, where LoadImageFile still reads SVG
  EXPECT_TRUE(raster->SetOpacity(0.5));
  EXPECT_EQ(raster->GetSize(), Core::C2DSize(20, 12));
}

// A bitmap resource rendered from an SVG at scale 2 is already twice the
// size: it is not enlarged a second time.
TEST_F(GraphicResources, SVGBitmapResourcesAreScaledOnce)
{
  Resource grey(manager.CreateGrayBitmapResource(Path("square.svg").c_str(), 2.0));
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->GetSize(), Core::C2DSize(20, 12));
  Resource composed(manager.CreateComposedImageResource(Path("square.svg").c_str(), Path("white.png").c_str(), 2.0));
  ASSERT_NE(composed, nullptr);
  EXPECT_EQ(composed->GetSize(), Core::C2DSize(20, 12));
}

// Rescaled copies of an alpha-mask resource come from the mask, not from the
// image's grey copy.
TEST_F(GraphicResources, AlphaResourcesRescaleTheirOwnMask)
{
  const std::string name = Path("alpha.png");
  Bitmap(manager.GetGrayBitmap(name.c_str(), 1.0)); // a grey copy under the plain name
  Resource mask(manager.CreateAlphaBitmapResource(name.c_str(), 1.0));
  ASSERT_NE(mask, nullptr);
  Bitmap doubled(mask->GetBitmap(2.0));
  ASSERT_NE(doubled, nullptr);
  EXPECT_EQ(doubled->GetSize(), Core::C2DSize(16, 8));
  EXPECT_EQ(GetPixelRGB(*doubled, {0, 7}).red, 255); // opaque bottom row: white in the mask
}

// An image beyond the budget (its file's size, an SVG's size at the scale
// asked for, or a scaled copy) is refused with one error naming it and the
// size it asks for; the failure is remembered, so the error is not repeated.
TEST_F(GraphicResources, ImagesBeyondTheBudgetAreReportedInTheMessageLog)
{
  ASSERT_TRUE(Testing::WriteBlackPNG(Path("huge.png"), 16000, 16000));
  ASSERT_TRUE(Testing::WriteBlackPNG(Path("strip.png"), 1, 20000));
  std::ofstream(Path("huge.svg")) << "<svg xmlns='http://www.w3.org/2000/svg' width='8000' height='8000'/>";
  CoreUtilities::CMemMessageLog log;
  manager.SetMessageLog(&log);
  struct Case
  {
    const char* name;
    double scale;
    const char* error; // null: loads without a message
  };
  const Case cases[] = {
      {"huge.png", 1.0, "it would decode to 16000 x 16000 pixels, more than"},
      {"strip.png", 1.0, nullptr},
      {"strip.png", 2.0, "it would decode to 2 x 40000 pixels at scale 2, more than"},
      {"huge.svg", 1.0, "it would decode to 8000 x 8000 pixels, more than"},
      {"huge.svg", 0.5, nullptr},
  };
  for (const Case& c : cases)
  {
    log.Clear();
    const std::string path = Path(c.name);
    Bitmap image(manager.GetImage(path.c_str(), nullptr, c.scale));
    EXPECT_EQ(image != nullptr, c.error == nullptr) << c.name << " " << c.scale;
    ASSERT_EQ(log.GetMessageCount(), c.error != nullptr ? 1 : 0) << c.name << " " << c.scale;
    if (c.error == nullptr)
      continue;
    const std::string text = log.GetMessageText(0);
    EXPECT_EQ(log.GetMessageType(0), Core::IMessageLog::kError);
    EXPECT_NE(text.find("\"" + path + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
  }
  log.Clear();
  EXPECT_EQ(Bitmap(manager.GetImage(Path("huge.png").c_str(), nullptr, 1.0)), nullptr);
  EXPECT_EQ(log.GetMessageCount(), 0);
  manager.SetMessageLog(nullptr);
}

TEST_F(GraphicResources, ProxyNamesStayInsideTheirFolders)
{
  const std::string skin = Path("skin"), data = Path("data");
  ASSERT_TRUE(Testing::Run("mkdir -p '" + skin + "' '" + data + "' && cp '" + Path("opaque.png") + "' '" + skin +
                           "/knob.png' && cp '" + Path("alpha.png") + "' '" + data + "/shared.png'"));
  CGraphicResourcesManagerProxy proxy(&manager);
  proxy.SetResourceFolders({skin, data});
  struct Case
  {
    std::string name;
    bool found;
  };
  const Case cases[] = {
      {"knob.png", true},
      {"shared.png", true},
      {"./sub/../knob.png", true},
      {skin + "/knob.png", true},
      {"../opaque.png", false},
      {"sub/../../opaque.png", false},
      {Path("opaque.png"), false},
      {skin + "/../opaque.png", false},
      {"/etc/passwd", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Bitmap(proxy.GetImage(c.name.c_str(), nullptr, 1.0)) != nullptr, c.found) << c.name;
  EXPECT_EQ(Resource(proxy.CreateImageResource("../opaque.png", 1.0)), nullptr);
}

TEST_F(GraphicResources, ProxyKeepsItsOwnLayerOfTheCache)
{
  const std::string name = Path("opaque.png");
  {
    CGraphicResourcesManagerProxy proxy(&manager);
    Resource resource(proxy.CreateImageResource(name.c_str(), 1.0));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(manager.GetBytesInUse(), 8 * 4 * 4);
    proxy.Purge(false); // the resource still holds the image
    EXPECT_EQ(manager.GetBytesInUse(), 8 * 4 * 4);
  }
  // Gone with the proxy: only it held the target's entry.
  EXPECT_EQ(manager.GetBytesInUse(), 0);
}

// Lookups load through the target (proxy lock, then target lock); purges
// take the locks in the same order, so these threads never deadlock.
TEST_F(GraphicResources, ProxyLookupsAndPurgesRunTogether)
{
  CGraphicResourcesManagerProxy proxy(&manager);
  const std::string names[] = {Path("opaque.png"), Path("alpha.png"), Path("white.png")};
  std::atomic<bool> stop{false};
  std::thread looker([&] {
    for (int round = 0; round < 300; ++round)
      for (const std::string& name : names)
        Bitmap(proxy.GetImage(name.c_str(), nullptr, round % 2 == 0 ? 1.0 : 2.0));
    stop = true;
  });
  std::thread purger([&] {
    while (!stop)
    {
      proxy.Purge(false);
      manager.Lock();
      Bitmap(manager.GetImage(names[0].c_str(), nullptr, 1.0));
      manager.Unlock();
    }
  });
  looker.join();
  purger.join();
  SUCCEED();
}
} // namespace
} // namespace Korva::Graphics
