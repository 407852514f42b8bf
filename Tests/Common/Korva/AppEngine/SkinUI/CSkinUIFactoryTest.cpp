/*
 * Loads small skins through the skin loader and checks what reaches the skin widget, the model and
 * the log. A load runs two passes over the same skin: the pre-parse records the identifiers that
 * elements refer to, and the parse then builds the widgets and only those model objects that were
 * recorded. The tests therefore look at both the finished widgets and the state between the
 * passes, such as IsPreParsed and the exposure list. Most use a new CLoadedSkin for each skin,
 * while the tests of repeated loading reuse one on purpose. Skins that need pictures, includes or
 * sub-skins are written to a temporary folder first.
 */
#include "SkinUITestSupport.h"
#include "Support/TestFolder.h"

#include <cairo.h>

#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

// The attributes are given in different forms to cover their conversion: show_info is '1',
// show_warnings is 'false', and the priority 'high' arrives as the number 2. The engine version is
// not in the markup and comes from the program itself.
TEST(CSkinUIFactory, SkinElementHandsItsSettingsToTheSkinWidget)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN name='Demo' author='Ann' comment='c' language_version='1.1' width='200' "
                        "height='100' background_color='#102030' refresh_priority='high' show_info='1' "
                        "show_warnings='false' log_file_path='skin.log'/>"))
      << skin.AllMessages();
  EXPECT_TRUE(skin.widget.GetShowInfo());
  EXPECT_FALSE(skin.widget.GetShowWarnings());
  EXPECT_TRUE(skin.widget.GetShowMessages()); // not given: unchanged
  EXPECT_EQ(skin.widget.GetLogFilePath(), "skin.log");
  EXPECT_EQ(skin.widget.GetName(), "Demo");
  EXPECT_EQ(skin.widget.GetAuthor(), "Ann");
  EXPECT_EQ(skin.widget.GetEngineVersion(), "2.7.4");
  EXPECT_EQ(skin.widget.GetLanguageVersion(), "1.1");
  EXPECT_EQ(skin.widget.GetRefreshPriority(), 2);
  ASSERT_NE(skin.Root(), nullptr);
  EXPECT_EQ(skin.Root()->GetSize(), Core::C2DSize(200, 100));
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

// The skin's size: the host's scaled, or its own given coordinates scaled
// with the others left at the host's unscaled size. A background picture
// that neither repeats nor stretches fixes it; without one the skin's cell
// follows its content where no coordinate is given.
TEST(CSkinUIFactory, SkinSizeFromTheHostOrItsOwnCoordinates)
{
  Korva::Testing::CTestFolder folder;
  {
    // An 8 by 8 picture is enough, since only its presence matters: none of the expected sizes
    // below depends on its dimensions.
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    ASSERT_EQ(cairo_surface_write_to_png(picture, folder.Join("b.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(picture);
  }
  struct CCase
  {
    double scale;
    const char* skin;
    Core::C2DSize size;
  };
  // The unscaled host is 400 by 300. At scale 2, width 300 becomes 600 while the height stays at
  // the host's plain 300. With scaling='2', height 50 becomes 100 and the width stays 400. A width
  // of '50px' is not a number and counts as not given. The last skin has no picture and no
  // content, so its height is 0.
  const CCase cases[] = {
      {1.0, "<SKIN background_image='b.png'/>", {400, 300}},
      {2.0, "<SKIN background_image='b.png'/>", {800, 600}},
      {2.0, "<SKIN background_image='b.png' width='300'/>", {600, 300}},
      {1.0, "<SKIN background_image='b.png' height='50' scaling='2'/>", {400, 100}},
      {1.0, "<SKIN background_image='b.png' width='50px'/>", {400, 300}},
      {1.0, "<SKIN width='120'/>", {120, 0}},
  };
  for (const CCase& test : cases)
  {
    CLoadedSkin skin(test.scale);
    // Has to be set before Load, because the relative name b.png is looked up in this folder.
    skin.parser.SetBaseFolder(folder.GetPath().c_str());
    ASSERT_TRUE(skin.Load(test.skin)) << skin.AllMessages();
    ASSERT_NE(skin.Root(), nullptr);
    EXPECT_EQ(skin.Root()->GetSize(), test.size) << test.skin << " at scale " << test.scale;
  }
}

TEST(CSkinUIFactory, WindowObjectsExistWhenReferred)
{
  struct CCase
  {
    const char* opacity;
    double value;
  };
  // A percentage is divided by 100, a value above 1 is limited to 1, and an empty one leaves the
  // window opaque.
  for (const CCase& test : {CCase{"50%", 0.5}, CCase{"2", 1.0}, CCase{"", 1.0}, CCase{"0.25", 0.25}})
  {
    CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(std::string("<SKIN window.opacity='") + test.opacity +
                          "'><EXPOSED_OBJECTS object_ids='window.opacity;window.loaded'/></SKIN>"))
        << skin.AllMessages();
    DataModel::ICaptureParam* opacity = skin.Param("window.opacity");
    ASSERT_NE(opacity, nullptr);
    EXPECT_DOUBLE_EQ(opacity->GetValue(), test.value) << test.opacity;
    EXPECT_STREQ(opacity->GetInfo().GetName(), "Window Opacity");
    const DataModel::IConstCaptureParam* loaded = skin.ConstParam("window.loaded");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetValue(), 0);
    // The parameter was fetched before this call, so the change from 0 to 1 shows that it follows
    // the widget and is not a value taken at load time.
    skin.widget.SetLoaded(true);
    EXPECT_EQ(loaded->GetValue(), 1);
  }
  // With no reference to it the parameter is not created, but the opacity itself still has to
  // reach the widget.
  CLoadedSkin unreferred;
  ASSERT_TRUE(unreferred.Load("<SKIN window.opacity='50%'/>"));
  EXPECT_EQ(unreferred.Param("window.opacity"), nullptr);
  EXPECT_DOUBLE_EQ(unreferred.widget.GetWindowOpacity(), 0.5);
}

// Three cases that must stay distinct: an empty attribute gives an action that does nothing, a
// missing one gives a null action, and an unknown name makes the load fail with an error.
TEST(CSkinUIFactory, RightClickActionIsClearedEmptiedOrLooked)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN right_click_action=''/>"));
  EXPECT_NE(skin.widget.GetRightClickAction(), nullptr); // an action doing nothing
  CLoadedSkin without;
  ASSERT_TRUE(without.Load("<SKIN/>"));
  EXPECT_EQ(without.widget.GetRightClickAction(), nullptr);
  CLoadedSkin unknown;
  EXPECT_FALSE(unknown.Load("<SKIN right_click_action='nothing'/>"));
  EXPECT_TRUE(unknown.Logged(0, "nothing: Unknown identifier (object does not exist).")) << unknown.AllMessages();
}

// Each parse pass uses up its pre-parse pass, for texts as for files: a
// second skin loaded through the same loader records its own identifiers.
TEST(CSkinUIFactory, EveryLoadPreParsesItsOwnSkin)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><EXPOSED_OBJECTS object_ids='a.width'/><ROW id='a'/></SKIN>")) << skin.AllMessages();
  // The parse has used up the pre-parse. Were the flag still set, the next load would skip its own
  // pre-parse, b.width would not be recorded and the parameter would be missing.
  EXPECT_FALSE(skin.loader->IsPreParsed());
  ASSERT_TRUE(skin.Load("<SKIN><EXPOSED_OBJECTS object_ids='b.width'/><ROW id='b'/></SKIN>")) << skin.AllMessages();
  EXPECT_NE(skin.Param("b.width"), nullptr);
  int preParses = 0;
  // The log keeps the messages of both loads, so one pre-parse for each adds up to two.
  for (const std::string& info : skin.Messages(2))
    preParses += info == "Pre-Parsing the skin..." ? 1 : 0;
  EXPECT_EQ(preParses, 2);

  // A pre-parse alone is kept for the load that follows it.
  CLoadedSkin checked;
  // Here the pre-parse is run separately, so the flag remains set until Load takes it over and
  // clears it.
  ASSERT_TRUE(checked.loader->PreParseString("<SKIN/>"));
  EXPECT_TRUE(checked.loader->IsPreParsed());
  ASSERT_TRUE(checked.Load("<SKIN/>"));
  EXPECT_FALSE(checked.loader->IsPreParsed());
}

// One loader goes through all three skins: the first is malformed because its elements are never
// closed, the second is well formed but has the wrong root, and the third must load as if the
// others had not happened.
TEST(CSkinUIFactory, FailedPreParseLogsTheFatalErrorAndIsRunAgainNextTime)
{
  CLoadedSkin skin;
  EXPECT_FALSE(skin.Load("<SKIN><ROW>"));
  EXPECT_TRUE(skin.Logged(0, CSkinUIFactory::kFatalError));
  EXPECT_FALSE(skin.loader->IsPreParsed());
  EXPECT_FALSE(skin.Load("<NOT_A_SKIN/>"));
  EXPECT_TRUE(skin.Load("<SKIN/>")) << skin.AllMessages();
}
} // namespace
} // namespace Korva::AppEngine

#include "Support/TestFolder.h"

#include <cairo.h>
#include <fstream>

namespace Korva::AppEngine {
namespace {
// A skin file: both passes read it, its INCLUDEs come from its folder, and
// an element whose start fails still closes its levels.
TEST(CSkinUIFactory, LoadFileReadsBothPassesAndFailedStartsKeepLevelsBalanced)
{
  Korva::Testing::CTestFolder folder;
  // The stream is a temporary that is closed at the end of the statement, so the file is complete
  // before the loader opens it.
  std::ofstream(folder.Join("parts.inc")) << "<ROW id='included'/>";
  // The scaling '1/' is not a valid value and makes the start of that ROW fail. The CELL inside it
  // and the TEXT after it show whether the levels are still closed in step with the elements.
  std::ofstream(folder.Join("skin.xml")) << "<SKIN><EXPOSED_OBJECTS object_ids='included.width'/>"
                                            "<COLUMN><ROW scaling='1/'><CELL/></ROW><TEXT value='after'/></COLUMN>"
                                            "<INCLUDE file='parts.inc'/></SKIN>";
  Testing::CLoadedSkin skin;
  // The failed row makes the whole load return false, yet parsing goes on to the end, which the
  // checks below rely on.
  EXPECT_FALSE(skin.loader->LoadFile(folder.Join("skin.xml").c_str(), nullptr));
  EXPECT_TRUE(skin.Logged(2, "Pre-Parsing the model..."));
  EXPECT_TRUE(skin.Logged(2, "Parsing the skin..."));
  EXPECT_TRUE(skin.Logged(0, CSkinUIFactory::kFatalError)) << skin.AllMessages();
  // The ROW comes from parts.inc and the reference to it from skin.xml, so this needs the include
  // to be resolved against the folder of the skin file.
  EXPECT_NE(skin.Param("included.width"), nullptr);
  // The failed row closed its levels: the text after it is still built.
  const CSkinUIElementsHandler& handler = skin.loader->GetHandler();
  // A level left open by the failed row would leave a depth above zero here and put later widgets
  // into the wrong parent.
  EXPECT_EQ(handler.GetLayoutDepth(), 0u);
  EXPECT_EQ(handler.GetFontDepth(), 0u);
  EXPECT_EQ(Testing::CLoadedSkin::ChildCount(skin.Root()), 1);
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// The pre-parse pass records what each element refers to, so that the model
// builds only what the skin uses.
TEST(CSkinUIFactory, PreParseRecordsTheIdentifiersElementsReferTo)
{
  // Only the pre-parse is run, so the identifiers need not exist. Lists are split at semicolons,
  // as d1;d2 shows, and a VIEW_3D adds its transform names only with a persistent viewpoint, hence
  // v but not w. An attribute counts only on elements that use it: drag_source_ids is recorded for
  // TEXT but not for FILE_SELECT_MENU, and nothing is taken from UNKNOWN.
  Testing::CLoadedSkin skin;
  ASSERT_TRUE(skin.loader->PreParseString(
      "<SKIN><IMAGE_PARAM_KNOB param_id='gain'/><XY_PARAM_PAD x_param_id='px' y_param_id='py'/>"
      "<CURVE_GRAPH curve_id='c'/><MENU_ITEM action='go' checked_param_id='on'/>"
      "<FILE_SELECT_MENU file_path_string_id='path' drag_source_ids='not_here'/>"
      "<TEXT string_id='s' drag_source_ids='d1;d2' drop_target_ids='t' alive='live'/>"
      "<VIEW_3D id='v' persistent_viewpoint='1'/><VIEW_3D id='w'/><UNKNOWN param_id='no'/></SKIN>"))
      << skin.AllMessages();
  const ISkinModelExposure& exposure = skin.loader->GetHandler().GetModelFactory().GetExposure();
  for (const char* id : {"gain", "px", "py", "c", "go", "on", "path", "s", "d1", "d2", "t", "live", "v.transform.rz"})
    EXPECT_TRUE(exposure.IsExposed(id)) << id;
  for (const char* id : {"not_here", "w.transform.tx", "no", "pz"})
    EXPECT_FALSE(exposure.IsExposed(id)) << id;
  // References to objects that do not exist are no error in this pass.
  EXPECT_TRUE(skin.Messages(0).empty()) << skin.AllMessages();
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
TEST(CSkinUIFactory, SubSkinsArePreParsedAndTheirIdentifiersMerged)
{
  Korva::Testing::CTestFolder folder;
  std::ofstream(folder.Join("inner.xml")) << "<SKIN><TEXT string_id='from_file'/></SKIN>";
  // Names itself as its sub-skin, so following the reference never ends without a limit on the
  // depth.
  std::ofstream(folder.Join("self.xml")) << "<SKIN><TESSL_WIDGET src='self.xml'/></SKIN>";
  Testing::CLoadedSkin skin;
  skin.parser.SetBaseFolder(folder.GetPath().c_str());
  // A sub-skin comes from a file through src or as escaped markup in innerTESSL, which is itself a
  // whole skin once the attribute is decoded. The first TESSL_WIDGET has neither and must be
  // passed over without failing the pre-parse.
  ASSERT_TRUE(skin.loader->PreParseString("<SKIN><TESSL_WIDGET/><TESSL_WIDGET src='inner.xml'/>"
                                          "<TESSL_WIDGET innerTESSL=\"&lt;SKIN&gt;&lt;TEXT string_id='inline'/&gt;"
                                          "&lt;/SKIN&gt;\"/><TESSL_WINDOW id='w' innerTESSL=\"&lt;SKIN&gt;"
                                          "&lt;TEXT string_id='in_window'/&gt;&lt;/SKIN&gt;\"/></SKIN>"))
      << skin.AllMessages();
  EXPECT_TRUE(skin.loader->GetHandler().GetModelFactory().GetExposure().IsExposed("in_window"));
  const ISkinModelExposure& exposure = skin.loader->GetHandler().GetModelFactory().GetExposure();
  EXPECT_TRUE(exposure.IsExposed("from_file"));
  EXPECT_TRUE(exposure.IsExposed("inline"));

  // A skin that names itself stops at the nesting limit, with an error.
  Testing::CLoadedSkin looping;
  EXPECT_FALSE(looping.loader->PreParseFile(folder.Join("self.xml").c_str()));
  EXPECT_TRUE(looping.Logged(0, "Sub-skins nest deeper than 16 levels; the innermost is skipped."))
      << looping.AllMessages();
  // And one outside the skin's folders is not read.
  Testing::CLoadedSkin outside;
  outside.parser.SetBaseFolder(folder.GetPath().c_str());
  // An absolute path that leaves the base folder is refused with an error, and the pre-parse fails
  // as a whole.
  EXPECT_FALSE(outside.loader->PreParseString("<SKIN><TESSL_WIDGET src='/etc/hostname'/></SKIN>"));
  EXPECT_TRUE(outside.Logged(0, "/etc/hostname: sub-skin outside the skin's folders")) << outside.AllMessages();
}
} // namespace
} // namespace Korva::AppEngine
