/*
 * Makes PNG files with ImageMagick and by patching header bytes, decodes them with LoadPNGFile or
 * LoadImageFile, and checks the pixels, the size, the transparency flag, or the refusal. The
 * fixture converts one source picture into the table's variants once per suite, in a folder the
 * tests share. The refusal test builds its input from rgba8.png, so that row must stay in the
 * table. Decoded contexts go into a holder that releases them at the end of the scope, even when
 * an assertion leaves the test early.
 */
#include "Common/Korva/Graphics/ImageComparison.h"
#include "Common/Korva/Graphics/ImageTools.h"
#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace Korva::Graphics {
namespace {
using Korva::Testing::CTestFolder;

// Takes over the reference a loader returns and gives it back once. Don't copy a holder: both
// copies would release the same context.
struct CContextHolder
{
  explicit CContextHolder(NativeContextRef context) : context(context) {}
  ~CContextHolder()
  {
    if (context != nullptr)
      context->Release();
  }
  // Copies row by row, since a row in memory may be longer than width * 4 bytes; the padding is
  // left out. The context must not be null.
  std::vector<unsigned char> Bytes() const
  {
    std::vector<unsigned char> bytes;
    const unsigned char* data = context->GetData();
    for (int y = 0; y < context->GetHeight(); ++y)
      bytes.insert(bytes.end(), data + y * context->GetBytesPerRow(),
                   data + y * context->GetBytesPerRow() + context->GetWidth() * 4);
    return bytes;
  }
  NativeContextRef context;
};

struct CPNGCase
{
  const char* name;
  // The named case must stand earlier in the table, because the files are made in table order:
  // grey2 comes before grey2-trns.
  const char* from; // the case whose file it is made from; null: the source
  const char* options; // ImageMagick options turning the source into the case
  int tolerance;       // 16-bit samples: ImageMagick rounds, libpng strips
  // The value the loader must report through its transparency flag.
  bool transparent;
};

// Every colour type and bit depth, tRNS chunks and Adam7 interlacing, made by
// ImageMagick from one source with an alpha gradient.
const CPNGCase kCases[] = {
    {"palette", nullptr, "-alpha off -define png:color-type=3 -define png:bit-depth=8", 0, false},
    {"grey1", nullptr, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=1", 0, false},
    {"grey2", nullptr, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=2", 0, false},
    {"grey2-trns", "grey2", "-transparent black -define png:color-type=0 -define png:bit-depth=2", 0, true},
    {"palette-trns", "grey2", "-transparent black PNG8:", 0, true},
    {"grey4", nullptr, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=4", 0, false},
    {"grey8", nullptr, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=8", 0, false},
    {"grey16", nullptr, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=16", 1, false},
    {"greyalpha8", nullptr, "-colorspace gray -define png:color-type=4 -define png:bit-depth=8", 0, true},
    {"greyalpha16", nullptr, "-colorspace gray -define png:color-type=4 -define png:bit-depth=16", 2, true},
    {"rgb8", nullptr, "-alpha off -define png:color-type=2 -define png:bit-depth=8", 0, false},
    {"rgb8-trns", nullptr, "-alpha off -transparent 'rgb(10,250,30)' -define png:color-type=2 -define png:bit-depth=8", 0, true},
    {"rgb16", nullptr, "-alpha off -define png:color-type=2 -define png:bit-depth=16", 1, false},
    {"rgba8", nullptr, "-define png:color-type=6 -define png:bit-depth=8", 0, true},
    {"rgba16", nullptr, "-define png:color-type=6 -define png:bit-depth=16", 2, true},
    {"rgba8-adam7", nullptr, "-define png:color-type=6 -define png:bit-depth=8 -interlace PNG", 0, true},
    {"palette-adam7", nullptr, "-alpha off -define png:color-type=3 -interlace PNG", 0, false},
};

class PNGDecoding : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    s_folder = new CTestFolder;
    const std::string source = s_folder->Join("source.png");
    // Thirteen pixels leave the packed rows ending inside a byte: at 1 bit a row takes 2 bytes
    // with 3 bits unused, at 4 bits 7 bytes with 4 unused. The bottom row is rgb(10,250,30), the
    // colour that rgb8-trns makes transparent.
    ASSERT_TRUE(Testing::Run("convert -size 13x7 gradient:'rgba(200,100,50,0.5)-rgba(10,250,30,1)' '" + source + "'"));
    for (const CPNGCase& c : kCases)
    {
      std::string options = c.options;
      std::string prefix;
      // "PNG8:" has to stand directly before the output name, so it is cut from the options and
      // put there. Whatever follows it is dropped, so it must come last: "-transparent black
      // PNG8:" becomes "-transparent black " with the prefix "PNG8:".
      if (const size_t at = options.find("PNG8:"); at != std::string::npos)
      {
        prefix = "PNG8:";
        options.erase(at);
      }
      const std::string from = c.from != nullptr ? s_folder->Join(std::string(c.from) + ".png") : source;
      ASSERT_TRUE(Testing::Run("convert '" + from + "' " + options + " " + prefix + "'" + Path(c) + "'")) << c.name;
    }
  }
  static void TearDownTestSuite()
  {
    delete s_folder;
    s_folder = nullptr;
  }
  static std::string Path(const CPNGCase& c) { return s_folder->Join(std::string(c.name) + ".png"); }
  static CTestFolder* s_folder;
};
CTestFolder* PNGDecoding::s_folder = nullptr;

TEST_F(PNGDecoding, EveryColourTypeAndDepthMatchesImageMagick)
{
  for (const CPNGCase& c : kCases)
  {
    // Starts as the opposite of the expected value, so a loader that leaves the flag untouched
    // fails.
    bool transparent = !c.transparent;
    CContextHolder decoded(LoadPNGFile(Path(c).c_str(), &transparent));
    ASSERT_NE(decoded.context, nullptr) << c.name;
    EXPECT_EQ(decoded.context->GetWidth(), 13);
    EXPECT_EQ(decoded.context->GetHeight(), 7);
    EXPECT_EQ(transparent, c.transparent) << c.name;
    const std::vector<unsigned char> reference = Testing::ImageMagickPremultipliedBGRA(Path(c));
    EXPECT_TRUE(Testing::ImagesMatch(Testing::ImageOf(decoded.context), Testing::ImageOf(reference, 13, 7),
                                     Testing::CImageTolerance::AtMost(c.tolerance), c.name));
  }
}

TEST_F(PNGDecoding, PremultipliesOnePixelAsDocumented)
{
  const std::string path = s_folder->Join("pixel.png");
  ASSERT_TRUE(Testing::Run("convert -size 1x1 'xc:rgba(200,100,50,0.50196)' -define png:color-type=6 '" + path + "'"));
  bool transparent = false;
  CContextHolder decoded(LoadImageFile(path.c_str(), &transparent));
  ASSERT_NE(decoded.context, nullptr);
  // Blue, green, red, alpha: 0.50196 * 255 gives alpha 128, then 50 * 128 / 255 = 25.1, 100 * 128
  // / 255 = 50.2 and 200 * 128 / 255 = 100.4, rounded.
  EXPECT_EQ(decoded.Bytes(), (std::vector<unsigned char>{25, 50, 100, 128}));
  EXPECT_TRUE(transparent);
}

// Hostile and broken files: each is refused without a crash, a leak (the
// sanitizer build checks) or a huge allocation.
TEST_F(PNGDecoding, HostileFilesAreRefused)
{
  std::ifstream in(s_folder->Join("rgba8.png"), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The checksum PNG chunks carry. A patched header needs a matching one, or it could be refused
  // for its checksum before its size is looked at.
  auto crc32 = [](const std::string& bytes, size_t from, size_t count) {
    unsigned crc = 0xffffffffu;
    for (size_t i = from; i < from + count; ++i)
    {
      crc ^= static_cast<unsigned char>(bytes[i]);
      // The subtraction gives a mask of ones when the low bit is set and zero otherwise, so the
      // polynomial is applied without a branch.
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  // Width and height are big-endian at offsets 16 and 20, after the 8-byte signature, the chunk
  // length and the chunk type. 100000 is 0x000186A0 and is written as 00 01 86 A0.
  auto withIHDRSize = [&good, &crc32](unsigned width, unsigned height) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i)
    {
      bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
      bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // Four type bytes from offset 12 and 13 data bytes make 17, so the checksum itself sits at 29.
    const unsigned crc = crc32(bytes, 12, 17); // chunk type and data
    for (int i = 0; i < 4; ++i)
      bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return bytes;
  };
  struct Case
  {
    const char* name;
    std::string bytes;
  };
  // The cuts fall after the signature, between width and height, and halfway through the file. A
  // row of 0x7fffffff pixels at 4 bytes each no longer fits in 32 bits.
  const Case cases[] = {
      {"empty", ""},
      {"signature only", good.substr(0, 8)},
      {"truncated header", good.substr(0, 20)},
      {"truncated data", good.substr(0, good.size() / 2)},
      {"huge", withIHDRSize(100000, 100000)},
      {"over the area limit", withIHDRSize(16384, 16385)},
      {"overflowing", withIHDRSize(0x7fffffff, 0x7fffffff)},
      {"no png", "GIF89a not a png at all"},
  };
  for (const Case& c : cases)
  {
    const std::string path = s_folder->Join(std::string("hostile-") + c.name + ".png");
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // loader opens it.
    std::ofstream(path, std::ios::binary) << c.bytes;
    // Starts true: a refused file must clear the flag.
    bool transparent = true;
    CContextHolder decoded(LoadPNGFile(path.c_str(), &transparent));
    EXPECT_EQ(decoded.context, nullptr) << c.name;
    EXPECT_FALSE(transparent) << c.name;
  }
  EXPECT_EQ(LoadPNGFile(s_folder->Join("missing.png").c_str(), nullptr), nullptr);
  EXPECT_EQ(LoadImageFile("", nullptr), nullptr);
}

// Whole, valid files: a skin image may decode to 32 Mi pixels with sides of
// up to 32767, judged from the header before the pixels are allocated. The
// decoder by extension (libpng) and the platform decoder (any other name)
// keep the same budget.
TEST_F(PNGDecoding, ValidImagesOutsideTheBudgetAreRefusedFromTheirHeader)
{
  struct Case
  {
    unsigned width, height;
    bool loads;
  };
  // The area limit is 33,554,432 pixels: 8193 x 4096 is 4096 over it and 4096 x 8192 meets it. The
  // last two rows are far below that area, so their side length alone decides.
  const Case cases[] = {
      {16000, 16000, false}, // 1 GiB decoded from a 300 kB file
      {8193, 4096, false},   // just over 32 Mi pixels
      {4096, 8192, true},    // exactly 32 Mi pixels
      {256, 32767, true},    // a film strip of 127 frames of 256 x 256
      {1, 32768, false},     // a side longer than cairo's surfaces
  };
  for (const Case& c : cases)
  {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
    // The same bytes under two names, so that the extension alone picks the decoder.
    const std::string png = s_folder->Join(name + ".png"), other = s_folder->Join(name + ".image");
    ASSERT_TRUE(Testing::WriteBlackPNG(png, c.width, c.height)) << name;
    ASSERT_TRUE(Testing::Run("cp '" + png + "' '" + other + "'"));
    for (const std::string& path : {png, other})
    {
      CImageLoadReport report;
      CContextHolder decoded(LoadImageFile(path.c_str(), nullptr, &report));
      EXPECT_EQ(decoded.context != nullptr, c.loads) << path;
      EXPECT_EQ(report.outcome, c.loads ? CImageLoadReport::kLoaded : CImageLoadReport::kOverBudget) << path;
      // The size is reported for refused images too, since it is known from the header.
      EXPECT_EQ(report.width, c.width) << path;
      EXPECT_EQ(report.height, c.height) << path;
      if (decoded.context != nullptr)
      {
        EXPECT_EQ(decoded.context->GetHeight(), int(c.height)) << path;
      }
    }
    std::remove(png.c_str());
    std::remove(other.c_str());
  }
}
} // namespace
} // namespace Korva::Graphics
