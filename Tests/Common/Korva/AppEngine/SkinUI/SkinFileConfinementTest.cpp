// Every file a skin names stays in the skin's folder: scripts, worker
// models, images, masks, cursors, fonts and a script's own includes, compared
// by the files they resolve to, so that a link inside the skin that leads
// out does not get through. A refused file is an error naming it, and the
// load goes on without it.
#include "SkinUITestSupport.h"
#include "Support/TestFolder.h"

#include "Korva/Graphics/Images/CImageGraphics.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

const char* const kRefused = "': not read, the file lies outside the skin's folder and the data folders";

void WritePng(const std::string& path, int width, int height)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// skin/ holds the skin and a picture; outside/ beside it holds what a
// hostile skin reaches for, each file written so that reading it would show
// in the log; skin/ also holds links to outside/.
class SkinFileConfinement : public ::testing::Test
{
protected:
  void SetUp() override
  {
    namespace fs = std::filesystem;
    fs::create_directories(Skin(""));
    fs::create_directories(Outside(""));
    WritePng(Skin("inside.png"), 7, 5);
    WritePng(Outside("picture.png"), 9, 3);
    std::ofstream(Outside("evil.as")) << "evilToken evilToken;\n";
    std::ofstream(Outside("model.xml")) << "<MODEL><PARAM id='p'/><PARAM_LINK from='p' to='evilParam'/></MODEL>";
    std::ofstream(Outside("part.xml")) << "<PART><PARAM id='q'/><PARAM_LINK from='q' to='evilPart'/></PART>";
    fs::create_symlink(Outside("picture.png"), Skin("link.png"));
    fs::create_symlink(Outside("part.xml"), Skin("link.xml"));
    fs::create_symlink("../outside", Skin("linked"));
  }

  std::string Skin(const std::string& name) const { return m_folder.Join("skin/" + name); }
  std::string Outside(const std::string& name) const { return m_folder.Join("outside/" + name); }

  // Writes text as skin/top.xml and loads it from there.
  bool LoadTop(CLoadedSkin& skin, const std::string& text)
  {
    std::ofstream(Skin("top.xml")) << text;
    return skin.loader->LoadFile(Skin("top.xml").c_str(), nullptr);
  }

  static bool Mentions(const CLoadedSkin& skin, const std::string& text)
  {
    return skin.AllMessages().find(text) != std::string::npos;
  }

  Korva::Testing::CTestFolder m_folder;
};

TEST_F(SkinFileConfinement, FilesOutsideTheSkinAreRefusedByNameAndTheLoadGoesOn)
{
  const struct
  {
    std::string element;
    std::string refused;
  } cases[] = {
      {"<SCRIPT src='../outside/evil.as'/>", Outside("evil.as")},
      {"<SCRIPT src='linked/evil.as'/>", Skin("linked/evil.as")},
      {"<WORKER_MODEL id='w' src='../outside/model.xml'/>", Outside("model.xml")},
      {"<WORKER_MODEL id='w' src='linked/model.xml'/>", Skin("linked/model.xml")},
      {"<IMAGE image='../../../../../../../../../../etc/passwd'/>", "/etc/passwd"},
      {"<IMAGE image='link.png'/>", Skin("link.png")},
      {"<IMAGE image='inside.png' image_mask='../outside/picture.png'/>", Outside("picture.png")},
      {"<TEXT value='a' cursor='../outside/picture.png'/>", Outside("picture.png")},
      {"<LOAD_FONT file='linked/font.ttf'/>", Skin("linked/font.ttf")},
      {"<INCLUDE file='link.xml'/>", Skin("link.xml")},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.element);
    CLoadedSkin skin;
    const bool loaded = LoadTop(skin, "<SKIN>\n" + test.element + "\n</SKIN>");
    // An INCLUDE refused fails its pass, as a missing one does.
    EXPECT_EQ(loaded, test.element.rfind("<INCLUDE", 0) != 0) << skin.AllMessages();
    EXPECT_TRUE(skin.Logged(0, "Line 2:'" + test.refused + kRefused)) << skin.AllMessages();
    for (const char* unread : {"evilToken", "evilParam", "evilPart", "root:"})
      EXPECT_FALSE(Mentions(skin, unread)) << skin.AllMessages();
  }
}

TEST_F(SkinFileConfinement, ImagesThroughALinkedFileAreRefusedAndThoseInsideLoad)
{
  for (const auto& [image, size] : {std::pair<const char*, Core::C2DSize>{"inside.png", {7, 5}},
                                    {"link.png", {0, 0}},
                                    {"linked/picture.png", {0, 0}}})
  {
    SCOPED_TRACE(image);
    CLoadedSkin skin;
    ASSERT_TRUE(LoadTop(skin, std::string("<SKIN background_image='") + image + "'/>")) << skin.AllMessages();
    auto* background = dynamic_cast<Graphics::CImageGraphics*>(skin.widget.GetBackgroundGraphics());
    if (size.width == 0)
    {
      EXPECT_EQ(background, nullptr);
      EXPECT_TRUE(skin.Logged(0, "Line 1:'" + Skin(image) + kRefused)) << skin.AllMessages();
    }
    else
    {
      ASSERT_NE(background, nullptr) << skin.AllMessages();
      EXPECT_EQ(background->GetImageSize(), size);
      EXPECT_TRUE(skin.Messages(0).empty()) << skin.AllMessages();
    }
  }
}

// A script's "#include" reads only what the skin may: not /etc/passwd (none
// of its text reaches the log), not a file beside the skin's folder nor one
// through a link; each is said and the script builds on without it, while
// a file inside is included.
TEST_F(SkinFileConfinement, AScriptIncludesOnlyFilesOfTheSkin)
{
  std::ofstream(Skin("lib.as")) << "int fromLib = 4;\n";
  for (const std::string& refused : {std::string("/etc/passwd"), Skin("../outside/evil.as"), Skin("linked/evil.as")})
  {
    SCOPED_TRACE(refused);
    std::ofstream(Skin("main.as")) << "#include \"lib.as\"\n#include \"" << refused << "\"\n";
    CLoadedSkin skin;
    EXPECT_TRUE(LoadTop(skin, "<SKIN><PARAM id='n' max='100' exposed='true'/><SCRIPT src='main.as'/>"
                              "<ACTION id='a' type='Script' script='n = fromLib;'/></SKIN>"))
        << skin.AllMessages();
    EXPECT_TRUE(Mentions(skin, "'" + refused + "': not included, the file lies outside the folders scripts may read"))
        << skin.AllMessages();
    for (const char* unread : {"evilToken", "root:"})
      EXPECT_FALSE(Mentions(skin, unread)) << skin.AllMessages();
    EXPECT_FALSE(Mentions(skin, "fromLib")) << "lib.as was included: " << skin.AllMessages();
  }
}

// A top document opened by a relative path that climbs ("../skin/top.xml")
// still includes the files beside it.
TEST_F(SkinFileConfinement, ATopDocumentOpenedThroughDotDotIncludesItsNeighbours)
{
  std::filesystem::create_directories(m_folder.Join("work"));
  std::ofstream(Skin("part.xml")) << "<TEXT value='from the part'/>";
  std::ofstream(Skin("top.xml")) << "<SKIN><INCLUDE file='part.xml'/></SKIN>";
  const std::filesystem::path kept = std::filesystem::current_path();
  std::filesystem::current_path(m_folder.Join("work"));
  CLoadedSkin skin;
  const bool loaded = skin.loader->LoadFile("../skin/top.xml", nullptr);
  std::filesystem::current_path(kept);
  EXPECT_TRUE(loaded) << skin.AllMessages();
  EXPECT_TRUE(skin.Messages(0).empty()) << skin.AllMessages();
  EXPECT_EQ(CLoadedSkin::ChildCount(skin.Root()), 1);
}
} // namespace
} // namespace Korva::AppEngine
