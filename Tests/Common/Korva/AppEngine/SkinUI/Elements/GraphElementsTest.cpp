// Scales, grids, curves and colour maps bound to model objects, with their
// axis settings and exposed drawing settings.
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"
#include "Common/Korva/DataModel/DataModelTestSupport.h"
#include "Common/Korva/System/LoopTestCommands.h"
#include "Support/ModelObjectsTestSupport.h"

#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveOverTimeColorMap.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIGrid.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIRuler.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUISurfaceColorMap.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CXYCurvesViewer.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"

#include <gtest/gtest.h>

#include <functional>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;
namespace Widgets = DataModel::GUIWidgets;

// Objects the tested elements bind to by id, which Load puts ahead of each test's own elements: p,
// whose description gives the grid its x axis, and the formula curves c and d. They are there in
// every skin, so a test that needs another object, such as k in the metadata test, has to pick an
// unused id and add it to the model itself.
constexpr const char* kModel =
    "<PARAM id='p' max='10'/><FORMULA_CURVE id='c' formula='x*x'/><FORMULA_CURVE id='d' formula='1-x'/>";

// Answers the loader's own result. The messages stay in the skin, which is why callers print
// AllMessages when a load fails.
bool Load(CLoadedSkin& skin, const std::string& body)
{
  return skin.Load(std::string("<SKIN>") + kModel + body + "</SKIN>");
}

// A zoomed axis reaches past the visible width by (zoom - 1) x width.
TEST(GraphElements, GridAxesZoomAndExposeTheirExtent)
{
  CLoadedSkin skin;
  // The meter and the pad are there to refer to the grid's properties by id, so that
  // g.x_extra_pixels and g.x_subdiv_count can be looked up below. They come after the grid, which
  // therefore stays child 0 of the root.
  ASSERT_TRUE(Load(skin, "<GRID id='g' x_param_info_id='p.info' x_zoom='3' width='100' height='50' x_subdiv_count='4'/>"
                         "<IMAGE_PARAM_METER param_id='g.x_extra_pixels'/><XY_PARAM_PAD x_param_id='g.x_subdiv_count'/>"))
      << skin.AllMessages();
  auto* grid = dynamic_cast<Widgets::CGUIGrid*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetXConfig().GetZoom(), 3);
  // No y_zoom is given, and the x setting does not spill over: the axis keeps a zoom of 1.
  EXPECT_EQ(grid->GetYConfig().GetZoom(), 1);
  ASSERT_NE(skin.ConstParam("g.x_extra_pixels"), nullptr);
  // With x_zoom 3 and a width of 100 the extent is (3 - 1) x 100 = 200.
  EXPECT_EQ(skin.ConstParam("g.x_extra_pixels")->GetValue(), 200);
  EXPECT_EQ(skin.Param("g.x_extra_pixels"), nullptr) << "read only";
  DataModel::ICaptureParam* subdivisions = skin.Param("g.x_subdiv_count");
  ASSERT_NE(subdivisions, nullptr);
  EXPECT_EQ(subdivisions->GetValue(), 4);
  // Writing the exposed parameter has to reach the grid's drawing settings, not just the
  // parameter's own value, so the result is read from the graphics.
  subdivisions->SetValue(2);
  EXPECT_EQ(grid->GetGridGraphics().GetXSubdivCount(), 2);
  EXPECT_NE(grid->GetXConfig().GetParamInfo(), nullptr) << "bound to p's description";
}

// A grid bound to neither axis still loads. The message is expected at level 1, whereas the failed
// loads of the layout tests log theirs at level 0.
TEST(GraphElements, GridWithoutAxesWarns)
{
  CLoadedSkin skin;
  ASSERT_TRUE(Load(skin, "<GRID width='10' height='10'/>")) << skin.AllMessages();
  EXPECT_TRUE(skin.Logged(1, "GRID, not connected to any parameter information (x or y)")) << skin.AllMessages();
}

// Both curve viewers of an XY graph read the one "orientation"; their own
// settings carry the "x_curve." and "y_curve." prefixes.
TEST(GraphElements, XYCurvesGraphStylesAndPrefixedAxes)
{
  // Each style word is paired with the number the graphics and the exposed parameter report for
  // it. Both "line" and "dots" read as 0, so this number alone does not tell those two apart.
  for (const auto& [style, value] : {std::pair<const char*, int>{"curve", 1}, {"line", 0}, {"dots", 0}})
  {
    CLoadedSkin skin;
    ASSERT_TRUE(Load(skin, std::string("<XY_CURVES_GRAPH id='xy' x_curve_id='c' y_curve_id='d' orientation='vertical' "
                                       "x_curve.x_zoom='2' graph_style='") +
                               style + "'/><XY_PARAM_PAD x_param_id='xy.x_curve.orientation' y_param_id='xy.graph_style'/>"))
        << skin.AllMessages();
    auto* graph = dynamic_cast<Widgets::CXYCurvesViewer*>(CLoadedSkin::Child(skin.Root(), 0));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetCurvesGraphics().GetGraphStyle(), value) << style;
    EXPECT_TRUE(graph->GetXViewer().IsVerticalOrientation());
    EXPECT_TRUE(graph->GetYViewer().IsVerticalOrientation());
    // The prefix limits the zoom to the x curve's viewer: 2 there, while the y curve's viewer
    // stays at 1. The unprefixed orientation, in contrast, reached both.
    EXPECT_EQ(graph->GetXViewer().GetXConfig().GetZoom(), 2);
    EXPECT_EQ(graph->GetYViewer().GetXConfig().GetZoom(), 1);
    ASSERT_NE(skin.Param("xy.x_curve.orientation"), nullptr);
    // The exposed orientation is numeric, and "vertical" reads as 1.
    EXPECT_EQ(skin.Param("xy.x_curve.orientation")->GetValue(), 1);
    ASSERT_NE(skin.Param("xy.graph_style"), nullptr);
    EXPECT_EQ(skin.Param("xy.graph_style")->GetValue(), value);
  }
}

// The map's curve variable is its "y" axis and the value its "z" axis.
TEST(GraphElements, CurveOverTimeMapReadsItsAxesAsYAndZ)
{
  CLoadedSkin skin;
  // The three zooms differ so that a mix-up of axes shows: y_zoom 2 must arrive at the viewer's X
  // config and z_zoom 3 at its Y config, and a 5 in either place would mean x_zoom had been taken
  // for it.
  ASSERT_TRUE(Load(skin, "<CURVE_OVER_TIME_COLOR_MAP curve_id='c' x_zoom='5' y_zoom='2' z_zoom='3' paused='true'/>"))
      << skin.AllMessages();
  auto* map = dynamic_cast<Widgets::CGUICurveOverTimeColorMap*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetViewer().GetXConfig().GetZoom(), 2);
  EXPECT_EQ(map->GetViewer().GetYConfig().GetZoom(), 3);
  EXPECT_TRUE(map->GetDrawer().IsPaused());
}

TEST(GraphElements, CurveGraphAntiAliasProperty)
{
  CLoadedSkin skin;
  // The attribute starts the property at false, so setting it to 1 below is a real change and
  // shows that the parameter drives the drawing.
  ASSERT_TRUE(Load(skin, "<CURVE_GRAPH id='g' curve_id='c' anti_alias='false'/>"
                         "<XY_PARAM_PAD x_param_id='g.anti_alias'/>"))
      << skin.AllMessages();
  auto* graph = dynamic_cast<Widgets::CGUICurveViewer*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(graph, nullptr);
  EXPECT_FALSE(graph->GetCurveGraphics().IsAntiAlias());
  DataModel::ICaptureParam* antiAlias = skin.Param("g.anti_alias");
  ASSERT_NE(antiAlias, nullptr);
  antiAlias->SetValue(1);
  EXPECT_TRUE(graph->GetCurveGraphics().IsAntiAlias());
  EXPECT_NE(graph->GetViewer().GetCurve(), nullptr);
}

// A graph's value axis follows the "positions_count" of the model object's
// axis metadata, which changes without a new value when a macro's mapping
// is replaced or undone: the graph must be drawn again once the GUI thread
// runs what the change posted there, not at some later unrelated redraw.
struct CAxisCountCase
{
  // Names the case in failure output, since both cases run through the same checks.
  const char* name;
  // Binds the graph to the object with id k, the id under which add puts its object into the
  // model.
  const char* element;
  // Adds the object, the axis's info taking metadata; answers the metadata
  // clone the axis holds.
  std::function<const Runtime::IClonableNamedObjectsFactory*(CSkinModel&, const DataModel::Testing::CTestMetadata&)>
      add;
  // The graph's viewer: its changed event and its value axis.
  std::function<Core::IEventProvider&(GUI::ILightWidget*)> changedEvent;
  // The value axis is the viewer's Y config for a curve and its Z config for a surface.
  std::function<DataModel::Controls::CParamViewerConfig&(GUI::ILightWidget*)> valueAxis;
};

TEST(GraphElements, ValueAxisFollowsAPositionsCountChangeOfItsObjectsMetadata)
{
  const CAxisCountCase cases[] = {
      {"curve graph", "<CURVE_GRAPH curve_id='k'/>",
       [](CSkinModel& model, const DataModel::Testing::CTestMetadata& metadata) {
         // The metadata is set before the curve joins the model. The lambda answers what the axis
         // then reports as its metadata, not the address it was given, because a change made to
         // the test's own copy would not reach the axis.
         auto* curve = new DataModel::Objects::CCaptureCurve();
         curve->GetWritableInfo().GetYInfo().SetMetadata(&metadata);
         EXPECT_TRUE(model.AddCurve("k", curve, nullptr, 1));
         return curve->GetInfo().GetYInfo().GetMetadata();
       },
       [](GUI::ILightWidget* widget) -> Core::IEventProvider& {
         return dynamic_cast<Widgets::CGUICurveViewer&>(*widget).GetViewer().GetChangedEvent();
       },
       [](GUI::ILightWidget* widget) -> DataModel::Controls::CParamViewerConfig& {
         return dynamic_cast<Widgets::CGUICurveViewer&>(*widget).GetViewer().GetYConfig();
       }},
      {"surface map", "<SURFACE_COLORMAP_2DPLOT surface_id='k'/>",
       [](CSkinModel& model, const DataModel::Testing::CTestMetadata& metadata) {
         auto* surface = new DataModel::Objects::CCaptureSurface();
         surface->GetWritableInfo().GetZInfo().SetMetadata(&metadata);
         EXPECT_TRUE(model.AddSurface("k", surface, nullptr, 1));
         return surface->GetInfo().GetZInfo().GetMetadata();
       },
       [](GUI::ILightWidget* widget) -> Core::IEventProvider& {
         return dynamic_cast<Widgets::CGUISurfaceColorMap&>(*widget).GetViewer().GetChangedEvent();
       },
       [](GUI::ILightWidget* widget) -> DataModel::Controls::CParamViewerConfig& {
         return dynamic_cast<Widgets::CGUISurfaceColorMap&>(*widget).GetViewer().GetZConfig();
       }},
  };
  for (const CAxisCountCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Declared before the skin, which is given its address, so that it is destroyed after the
    // skin.
    Korva::Testing::CManualInvoker guiThread;
    CLoadedSkin skin(1.0, &guiThread);
    DataModel::Testing::CTestMetadata metadata;
    metadata.AddParam("positions_count", 2);
    // The object must be in the model before the load, as the element looks it up by id. The
    // const_cast is needed because the axis hands out its metadata as const, while the test has to
    // change a value inside it.
    auto* held = const_cast<Runtime::IClonableNamedObjectsFactory*>(c.add(skin.widget.GetSkin().GetModel(), metadata));
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(Load(skin, c.element)) << skin.AllMessages();
    // Runs what the load itself posted, so that the counter created below sees only redraws caused
    // by the change.
    guiThread.RunQueued();
    GUI::ILightWidget* graph = CLoadedSkin::Child(skin.Root(), 0);
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(c.valueAxis(graph).GetPositionsCount(), 2);
    DataModel::Testing::CEventCounter redraws(c.changedEvent(graph));
    // Asks the held clone for its positions_count parameter. The reference is given back at the
    // end of the loop body with the same interface id.
    auto* count = static_cast<DataModel::ICaptureParam*>(
        held->CreateObject("positions_count", DataModel::Ids::kICaptureParam, nullptr));
    ASSERT_NE(count, nullptr);
    // Changes the metadata only, from 2 to -1; the curve or surface gets no new value that could
    // cause a redraw by itself.
    count->SetValue(-1);
    // Until the queue is run, the posted reaction to the change has not happened and the graph
    // still has its old axis.
    guiThread.RunQueued();
    // At least one redraw is required, not exactly one, so reacting more than once to a change is
    // allowed.
    EXPECT_GE(redraws.Count(), 1) << "the graph was not asked to draw its new axis";
    EXPECT_EQ(c.valueAxis(graph).GetPositionsCount(), -1);
    (void)held->ReleaseObject(count, DataModel::Ids::kICaptureParam);
  }
}
} // namespace
} // namespace Korva::AppEngine
