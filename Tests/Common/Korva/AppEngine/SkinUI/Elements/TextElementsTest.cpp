// Fonts and colours as elements inherit and change them, the text widgets'
// exposures, and LOAD_FONT checked against fontconfig's own tools.
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"
#include "Support/TestFolder.h"

#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Graphics/Text/CTextDrawer.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

// Gives the drawer of this one widget and does not look into its children. A null pointer and a
// widget that is no CTextLightWidget both end in null, as dynamic_cast gives null for either. The
// drawer belongs to the widget, so the result must not be used after the skin that holds it is
// gone.
Graphics::CTextDrawer* DrawerOf(GUI::ILightWidget* widget)
{
  auto* text = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(widget);
  return text != nullptr ? &text->GetTextDrawer() : nullptr;
}

// The drawer of the first TEXT found depth first.
Graphics::CTextDrawer* FirstText(GUI::ILightWidget* widget)
{
  // The widget itself comes before its children, so a text that had children would win over a text
  // below it.
  if (Graphics::CTextDrawer* drawer = DrawerOf(widget))
    return drawer;
  for (int index = 0; index < CLoadedSkin::ChildCount(widget); ++index)
    if (Graphics::CTextDrawer* drawer = FirstText(CLoadedSkin::Child(widget, index)))
      return drawer;
  return nullptr;
}

// Loads the body in a skin of its own and reads the size from the font of the first text. The
// result is -1 when there is no text, which stays apart from 0, a size that one of the cases below
// expects.
int FontSizeIn(const std::string& body, double skinScale = 1.0)
{
  CLoadedSkin skin(skinScale);
  // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value and so
  // compile only in functions that return void.
  EXPECT_TRUE(skin.Load("<SKIN>" + body + "</SKIN>")) << skin.AllMessages();
  Graphics::CTextDrawer* drawer = FirstText(skin.Root());
  return drawer != nullptr ? drawer->GetFont().GetDescription().GetSize() : -1;
}

TEST(TextElements, FontSizesAbsolutePercentageAndRelative)
{
  struct CCase
  {
    const char* body;
    int size;
  };
  // Scalings multiply down the tree: 14 * 1.5 * 2 = 42. An unsigned percentage is taken of the
  // inherited size and the fraction dropped: 13 * 150% = 19.5 gives 19. A signed value is added:
  // 13 + 2 = 15, and 13 - 20 stops at 0. With a sign the percent mark changes nothing, so '+10%'
  // gives 13 + 10 = 23 and not 14. With 'pt' the size comes from font_height.
  const CCase cases[] = {
      {"<CELL scaling='1.5'><TEXT scaling='2' font_size='14' value='x'/></CELL>", 42},
      {"<CELL font_size='13'><TEXT font_size='150%' value='x'/></CELL>", 19},
      {"<CELL font_size='13'><TEXT font_size='+2' value='x'/></CELL>", 15},
      {"<CELL font_size='13'><TEXT font_size='-20' value='x'/></CELL>", 0},
      {"<CELL font_size='13'><TEXT font_size='+10%' value='x'/></CELL>", 23},
      {"<CELL font_size='13'><TEXT font_size='pt' font_height='20' value='x'/></CELL>", 20},
      {"<CELL font_size='13'><CELL><TEXT value='inherited'/></CELL></CELL>", 13},
  };
  for (const CCase& test : cases)
    EXPECT_EQ(FontSizeIn(test.body), test.size) << test.body;
}

// The SKIN element's scaling multiplies the default font's size in twice:
// once with the scale factor, once alone. Skins are drawn to that size.
TEST(TextElements, TopLevelScalingMultipliesTheDefaultSizeTwice)
{
  // Asked for at run time, so that the test does not depend on which default size is set. With a
  // base of 12, once is 24 and the size expected at the end is 48.
  const int base = Graphics::CFontManager::GetDefaultFontDescription().GetSize();
  EXPECT_EQ(FontSizeIn("<TEXT value='x'/>"), base);
  const int once = RoundHalfAway(base * 2.0);
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN scaling='2'><TEXT value='x'/></SKIN>")) << skin.AllMessages();
  ASSERT_NE(FirstText(skin.Root()), nullptr);
  EXPECT_EQ(FirstText(skin.Root())->GetFont().GetDescription().GetSize(), RoundHalfAway(once * 2.0));
}

TEST(TextElements, MixingSizeModesWarnsOnlyForRelativeSizes)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><TEXT font_size_mode='cell' font_size='150%' value='a'/>"
                        "<TEXT font_size_mode='cell' font_size='12' value='b'/></SKIN>"));
  // Level 1 is where the warning arrives; the errors of the other tests are looked up at level 0.
  // Exactly one entry shows that the absolute size of the second text passes without a warning.
  const std::vector<std::string> warnings = skin.Messages(1);
  ASSERT_EQ(warnings.size(), 1u) << skin.AllMessages();
  EXPECT_EQ(warnings[0], "TEXT font_size=150%: mixing font size modes may result in unexpected font size");
}

TEST(TextElements, TextColoursAndTheirComponents)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><EXPOSED_OBJECTS object_ids='t.text_color.r;t.text_color.g;t.text_color.b;"
                        "t.font_weight;t.font_size'/>"
                        "<CELL text_color='#ff8000'><TEXT id='t' value='x' font_weight='bold'/></CELL>"
                        "<TEXT text_color='#fff' value='y'/><TEXT text_color='ff8000' value='z'/></SKIN>"))
      << skin.AllMessages();
  // The CELL takes no place of its own among the root's children: DrawerOf does not descend, so
  // child 0 has to be the text written inside it. EXPOSED_OBJECTS takes no index either.
  Graphics::CTextDrawer* first = DrawerOf(CLoadedSkin::Child(skin.Root(), 0));
  Graphics::CTextDrawer* second = DrawerOf(CLoadedSkin::Child(skin.Root(), 1));
  Graphics::CTextDrawer* third = DrawerOf(CLoadedSkin::Child(skin.Root(), 2));
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->GetTextColor(), Core::CColor(255, 128, 0));
  // The digits are read as one hexadecimal number and filled up with zeros on the left: fff is
  // 000fff, hence red 0, green 0x0f = 15 and blue 0xff = 255.
  EXPECT_EQ(second->GetTextColor(), Core::CColor(0, 15, 255)); // no short form
  EXPECT_EQ(third->GetTextColor(), GUI::GetSystemColor(0));    // no '#': the inherited colour

  DataModel::ICaptureParam* green = skin.Param("t.text_color.g");
  ASSERT_NE(green, nullptr);
  EXPECT_DOUBLE_EQ(green->GetValue(), 128 / 255.0);
  // A component runs from 0 to 1 and is stored as a byte, rounded: 0.5 * 255 = 127.5 gives 128.
  // Values beyond either end are clamped, so 2.0 stores 255 and -1.0 stores 0.
  for (const auto& [written, stored] : {std::pair{0.5, 128}, {2.0, 255}, {-1.0, 0}})
  {
    green->SetValue(written);
    EXPECT_EQ(first->GetTextColor().green, stored) << written;
  }
  // Writing one component must leave the others as they were; red still has the value inherited
  // from the cell.
  EXPECT_EQ(first->GetTextColor().red, 255);

  DataModel::ICaptureParam* weight = skin.Param("t.font_weight");
  ASSERT_NE(weight, nullptr);
  // The parameter is a switch, 1 for bold and 0 for normal, while the font description holds a
  // weight number, 400 for normal.
  EXPECT_EQ(weight->GetValue(), 1);
  weight->SetValue(0);
  EXPECT_EQ(first->GetFont().GetDescription().GetWeight(), 400);
}

// The font values of every kind of owner, on a skin at scale 2: sizes in
// skin units, style and weight written as truncated whole numbers (0.7 is
// normal), the face written and read back through the owner's own font.
TEST(TextElements, FontValuesOfEveryOwnerReadAndWriteItsFont)
{
  // Each entry gives the owner of the font the id 'f', so that one list of exposed objects serves
  // them all. The strings and parameters an owner is bound to are written in the same entry.
  const char* const elements[] = {
      "<TEXT id='f' value='x' font_size='12'/>",
      "<STRING id='s'/><TEXT_EDIT_BOX id='f' string_id='s' font_size='12' width='40' height='20'/>",
      "<PARAM id='p' max='2'/><SYSTEM_PARAM_DROPDOWN_LIST id='f' param_id='p' font_size='12'/>",
      "<SYSTEM_ACTION_BUTTON id='f' font_size='12'/>",
      "<PARAM id='p'/><RULER id='f' param_id='p' font_size='12'/>",
      "<CANVAS id='f' font_size='12' width='10' height='10' render_script='int unused = 0;'/>",
  };
  for (const char* element : elements)
  {
    CLoadedSkin skin(2.0);
    ASSERT_TRUE(skin.Load(std::string("<SKIN><EXPOSED_OBJECTS object_ids='f.font_size;f.font_style;f.font_weight;"
                                      "f.font_face'/>") +
                          element + "</SKIN>"))
        << element << "\n"
        << skin.AllMessages();
    DataModel::ICaptureParam* size = skin.Param("f.font_size");
    DataModel::ICaptureParam* style = skin.Param("f.font_style");
    DataModel::ICaptureParam* weight = skin.Param("f.font_weight");
    DataModel::ICaptureString* face = skin.String("f.font_face");
    ASSERT_TRUE(size && style && weight && face) << element;
    // Read back as written in the skin, although the skin's scale is 2.
    EXPECT_EQ(size->GetValue(), 12) << element;
    size->SetValue(9);
    EXPECT_EQ(size->GetValue(), 9) << element;
    // The order matters: 0.0 comes after 1.0, so the last step shows that a style or weight that
    // was set can be cleared again, and not merely that it starts at zero.
    for (const auto& [written, read] : {std::pair{0.7, 0.0}, {1.0, 1.0}, {0.0, 0.0}})
    {
      style->SetValue(written);
      EXPECT_EQ(style->GetValue(), read) << element << " style " << written;
      weight->SetValue(written);
      EXPECT_EQ(weight->GetValue(), read) << element << " weight " << written;
    }
    // Comes after the size was set to 9, so that the last check tells a kept size from one that
    // fell back to the element's 12.
    face->SetValue("DejaVu Serif");
    EXPECT_STREQ(face->GetValue(), "DejaVu Serif") << element;
    EXPECT_EQ(size->GetValue(), 9) << element << ": a change of face keeps the size";
  }
}

// The test above sees the size only through its parameter, where a scale left out of both reading
// and writing would go unnoticed. Here the drawer's font is read as well: 10 in skin units at
// scale 2 is 20.
TEST(TextElements, FontSizeExposureIsInSkinUnits)
{
  CLoadedSkin skin(2.0);
  ASSERT_TRUE(skin.Load("<SKIN><EXPOSED_OBJECTS object_ids='t.font_size'/>"
                        "<TEXT id='t' font_size='12' value='x'/></SKIN>"))
      << skin.AllMessages();
  DataModel::ICaptureParam* size = skin.Param("t.font_size");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->GetValue(), 12);
  size->SetValue(10);
  EXPECT_EQ(FirstText(skin.Root())->GetFont().GetDescription().GetSize(), 20);
}

// fontconfig's list of application fonts.
bool IsApplicationFont(const std::string& path)
{
  // A null configuration means fontconfig's current one. The set belongs to that configuration and
  // must not be freed; it can be null when no application font was added, which the loop's
  // condition covers.
  FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int index = 0; fonts != nullptr && index < fonts->nfont; ++index)
  {
    FcChar8* file = nullptr;
    // The string stays the pattern's own, so it is not freed. Paths are compared as text, so a
    // file counts only under the spelling it was registered with.
    if (FcPatternGetString(fonts->fonts[index], FC_FILE, 0, &file) == FcResultMatch &&
        path == reinterpret_cast<const char*>(file))
      return true;
  }
  return false;
}

// Asks the fc-query program for the first family name of a font file, independently of the code
// under test. The single quotes keep a path with spaces in one argument. The result is empty when
// the program cannot be run or prints nothing.
std::string FamilyByFcQuery(const std::string& path)
{
  std::string family;
  if (FILE* pipe = popen(("fc-query -f '%{family[0]}' '" + path + "'").c_str(), "r"))
  {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
      family += buffer;
    pclose(pipe);
  }
  return family;
}

TEST(TextElements, LoadFontRegistersAFileOfTheSkinsFolderUntilTheSkinGoes)
{
  const std::string system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // A machine without this font skips the test and does not fail it.
  if (!std::filesystem::exists(system))
    GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  Korva::Testing::CTestFolder folder;
  const std::string copy = folder.Join("Skin Font.ttf");
  std::filesystem::copy_file(system, copy);
  // Checked before the skin is loaded, so that a bad copy is not taken for a fault of LOAD_FONT.
  ASSERT_EQ(FamilyByFcQuery(copy), "DejaVu Sans");
  {
    // The inner block ends the skin's life before the last check, while the folder, declared
    // outside, and the file in it are still there. The font must therefore go with the skin and
    // not with its file.
    CLoadedSkin skin;
    skin.parser.SetBaseFolder(folder.GetPath().c_str());
    ASSERT_TRUE(skin.Load("<SKIN><LOAD_FONT file='Skin Font.ttf'/></SKIN>")) << skin.AllMessages();
    EXPECT_TRUE(IsApplicationFont(copy));
    // The element names the file relative to the base folder; the skin keeps the full path.
    EXPECT_EQ(skin.widget.GetSkin().GetFontFiles(), std::vector<std::string>{copy});
  }
  EXPECT_FALSE(IsApplicationFont(copy));
}

TEST(TextElements, LoadFontRefusesFilesOutsideTheSkinsFoldersAndReportsMissingOnes)
{
  Korva::Testing::CTestFolder folder;
  struct CCase
  {
    std::string element;
    // What Load must return. A refused file does not fail the load, but a missing one does, unless
    // ignore_missing is set.
    bool result;
    // An error that must be logged at level 0; when empty, the log is not looked at.
    std::string error;
  };
  const CCase cases[] = {
      {"<LOAD_FONT/>", false, "Cannot load font. \"file\" attribute missing."},
      // Outside the skin's folders: refused by name, and the load goes on.
      {"<LOAD_FONT file='/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'/>", true,
       "Line 1:'/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf': not read, the file lies outside the skin's folder "
       "and the data folders"},
      {"<LOAD_FONT file='../../etc/fonts/x.ttf'/>", true, ""},
      {"<LOAD_FONT file='missing.ttf'/>", false, "Could not load font " + folder.Join("missing.ttf")},
      {"<LOAD_FONT file='missing.ttf' ignore_missing='true'/>", true, ""},
  };
  for (const CCase& test : cases)
  {
    // A fresh skin for each case, so that no message of an earlier one can satisfy the check.
    CLoadedSkin skin;
    skin.parser.SetBaseFolder(folder.GetPath().c_str());
    EXPECT_EQ(skin.Load("<SKIN>" + test.element + "</SKIN>"), test.result) << test.element;
    if (!test.error.empty())
    {
      EXPECT_TRUE(skin.Logged(0, test.error)) << skin.AllMessages();
    }
    // Holds for every case, above all for the one that names this very file: the refusal must keep
    // the font out of fontconfig's list and not only log a message.
    EXPECT_FALSE(IsApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  }
}
} // namespace
} // namespace Korva::AppEngine

#include "Korva/DataModel/GUIWidgets/System/CGUISysStringEditBox.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIStringEditableViewer.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIStringViewer.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"

namespace Korva::AppEngine {
namespace {
// Text widgets bound to a string of the model by identifier, connected once
// the whole model is built (the string may come after them).
TEST(TextElements, TextWidgetsBindToStringsByIdentifier)
{
  CLoadedSkin skin;
  auto* string = new DataModel::Objects::CCaptureString("hello");
  ASSERT_TRUE(
      skin.widget.GetSkin().GetModel().AddString("s", static_cast<DataModel::ICaptureString*>(string), nullptr, 1));
  ASSERT_TRUE(skin.Load("<SKIN><TEXT string_id='s'/><TEXT_FIELD string_id='s'/><TEXT value='plain'/></SKIN>"))
      << skin.AllMessages();
  // A TEXT with a string_id becomes a string viewer and a TEXT_FIELD an editable one; the children
  // stand in the order of the document.
  auto* viewer = dynamic_cast<DataModel::GUIWidgets::CGUIStringViewer*>(CLoadedSkin::Child(skin.Root(), 0));
  auto* field = dynamic_cast<DataModel::GUIWidgets::CGUIStringEditableViewer*>(CLoadedSkin::Child(skin.Root(), 1));
  ASSERT_TRUE(viewer != nullptr && field != nullptr);
  EXPECT_STREQ(viewer->GetViewer().GetValue(), "hello");
  // Typing into the field must reach the string of the model and, through it, the other widget
  // bound to the same string, without a reload.
  field->GetControl().SetValue("typed");
  EXPECT_STREQ(string->GetValue(), "typed");
  EXPECT_STREQ(viewer->GetViewer().GetValue(), "typed");
  // A TEXT without a string_id is an ordinary text widget, the kind DrawerOf recognises.
  EXPECT_STREQ(DrawerOf(CLoadedSkin::Child(skin.Root(), 2)) != nullptr ? "ok" : "", "ok");
}

TEST(TextElements, UnknownStringIsReportedWhenTheModelIsLinked)
{
  CLoadedSkin skin;
  // Two unknown names in one skin: both must be reported, so linking may not stop at the first.
  EXPECT_FALSE(skin.Load("<SKIN><TEXT string_id='nope'/><TEXT_EDIT_BOX string_id='gone'/></SKIN>"));
  EXPECT_TRUE(skin.Logged(0, "nope: Unknown identifier (object does not exist).")) << skin.AllMessages();
  EXPECT_TRUE(skin.Logged(0, "gone: Unknown identifier (object does not exist)."));
  // The widgets are there all the same, unbound.
  EXPECT_NE(dynamic_cast<DataModel::GUIWidgets::CGUIStringViewer*>(CLoadedSkin::Child(skin.Root(), 0)), nullptr);
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// A TEXT with a width and word break wraps its text at that width and takes
// the height of its lines (also in the layout); without a width the flag
// has no effect.
TEST(TextElements, WordBreakWrapsAtTheWidthAndTakesTheWrappedHeight)
{
  // The skin is passed in by the caller because the returned widget lives only as long as it does;
  // each of the three skins below stays alive to the end of the test.
  const auto widgetOf = [](CLoadedSkin& skin, const std::string& extra) {
    EXPECT_TRUE(skin.Load("<SKIN><COLUMN><TEXT value='several words to wrap here' " + extra + "/></COLUMN></SKIN>"))
        << skin.AllMessages();
    return CLoadedSkin::Child(skin.Root(), 0);
  };
  CLoadedSkin oneLine;
  // The same width without the flag: the text stays on one line, and its height is the measure for
  // the other two.
  GUI::ILightWidget* line = widgetOf(oneLine, "width='60'");
  CLoadedSkin withWidth;
  GUI::ILightWidget* wrapped = widgetOf(withWidth, "width='60' word_break='1'");
  CLoadedSkin withoutWidth;
  GUI::ILightWidget* unwrapped = widgetOf(withoutWidth, "word_break='1'");
  ASSERT_TRUE(line != nullptr && wrapped != nullptr && unwrapped != nullptr);
  EXPECT_EQ(wrapped->GetSize().width, 60);
  // Each wrapped line may be up to 3 lower than the one-line widget. If that is 17 high, the
  // wrapped one must reach 3 * (17 - 3) = 42.
  EXPECT_GE(wrapped->GetSize().height, 3 * (line->GetSize().height - 3)) << "at least three lines";
  ASSERT_NE(FirstText(withWidth.Root()), nullptr);
  EXPECT_EQ(FirstText(withWidth.Root())->GetSize(), wrapped->GetSize());
  EXPECT_EQ(unwrapped->GetSize().height, line->GetSize().height);
  // Beyond the equal height, the drawer's format must not carry the flag at all when no width is
  // given.
  EXPECT_EQ(FirstText(withoutWidth.Root())->GetTextFormat().flags & Graphics::CTextFormat::kWordBreak, 0);
}
} // namespace
} // namespace Korva::AppEngine
