// 3-D views of skins drawn by Mesa's off-screen OpenGL: the scene's order
// (each sibling in front of the one written before it), the view point and
// its properties, and levels that stay paired when an element fails.
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"

#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngineFactory.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include "Korva/DataModel/GUIWidgets/Scene3D/C3DColorSurface.h"
#include "Korva/DataModel/GUIWidgets/Scene3D/C3DGrid.h"
#include "Korva/DataModel/GUIWidgets/Scene3D/C3DXYZCurves.h"
#include "Korva/GUI/OpenGL/CGUI3DObjectViewer.h"

#include <cairo.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;
using GUI::OpenGL::CGUI3DObjectViewer;
namespace Widgets = DataModel::GUIWidgets;

class View3DElements : public testing::Test
{
protected:
  void SetUp() override
  {
    // Mesa's softpipe without LLVM, as every off-screen test here draws.
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    setenv("DRAW_USE_LLVM", "0", 1);
  }
  static CGUI3DObjectViewer* View(CLoadedSkin& skin, std::size_t index)
  {
    const auto& views = skin.loader->GetHandler().Get3DViews();
    return index < views.size() ? dynamic_cast<CGUI3DObjectViewer*>(views[index]) : nullptr;
  }
  static void Save(const std::vector<uint8_t>& rgba, int width, int height, const char* name)
  {
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture));
    for (int i = 0; i < width * height; ++i)
    {
      const uint8_t* p = &rgba[static_cast<size_t>(i) * 4];
      data[i] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    cairo_surface_mark_dirty(picture);
    cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/" + name).c_str());
    cairo_surface_destroy(picture);
  }
};

// Two half-transparent surfaces in one place: the one drawn last shows
// most. The skin writes red, then blue; the scene holds, and draws, blue
// then red, so red shows most, as in a scene built by hand in that order.
TEST_F(View3DElements, SiblingsAreDrawnInTheReverseOrderOfTheDocument)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><FORMULA_SURFACE id='s' formula='0.5'/>"
                        "<VIEW_3D id='v' width='120' height='90' transform.rx='-60'>"
                        "<COLOR_SURFACE_3D id='red' surface_id='s' low_color='#ff0000' high_color='#ff0000' "
                        "opacity='0.5'/>"
                        "<COLOR_SURFACE_3D surface_id='s' low_color='#0000ff' high_color='#0000ff' opacity='0.5'/>"
                        "</VIEW_3D></SKIN>"))
      << skin.AllMessages();
  CGUI3DObjectViewer* view = View(skin, 0);
  ASSERT_NE(view, nullptr);
  auto* scene = dynamic_cast<GUI::OpenGL::C3DObjectBase*>(view->GetObject());
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->GetChildrenCount(), 2);
  auto* first = dynamic_cast<Widgets::C3DColorSurface*>(scene->GetChild(0));
  auto* second = dynamic_cast<Widgets::C3DColorSurface*>(scene->GetChild(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetOpacity(), 0.5f);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(view->Render(120, 90, rgba));
  Save(rgba, 120, 90, "SkinUI-view3d.png");
  const uint8_t* centre = &rgba[(45 * 120 + 90) * 4];
  EXPECT_GT(centre[0], centre[2]) << "red, drawn last, shows most";
  EXPECT_GT(centre[2], 0) << "blue shows through";
  // The opposite order gives the opposite colour.
  std::unique_ptr<GUI::OpenGL::I3DObject> blue = scene->RemoveChild(first);
  scene->AddChild(std::move(blue));
  ASSERT_TRUE(view->Render(120, 90, rgba));
  EXPECT_LT(rgba[(45 * 120 + 90) * 4], rgba[(45 * 120 + 90) * 4 + 2]);
}

TEST_F(View3DElements, ViewPointStartsFromTheAttributesAndIsExposed)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><VIEW_3D id='v' transform.ry='30' transform.tx='1' x_ratio='0.5'/>"
                        "<VIEW_3D id='w'/>"
                        "<IMAGE_PARAM_METER param_id='v.transform.ry'/><IMAGE_PARAM_METER param_id='v.transform.tz'/>"
                        "<IMAGE_PARAM_METER param_id='v.x_ratio'/><IMAGE_PARAM_METER param_id='w.transform.tz'/>"
                        "<TEXT string_id='v.renderer'/></SKIN>"))
      << skin.AllMessages();
  CGUI3DObjectViewer* view = View(skin, 0);
  ASSERT_NE(view, nullptr);
  EXPECT_NEAR(view->GetRotationY(), 30, 1e-4);
  EXPECT_EQ(view->GetTranslationX(), 1);
  EXPECT_EQ(view->GetTranslationZ(), -2);
  DataModel::ICaptureParam* ry = skin.Param("v.transform.ry");
  DataModel::ICaptureParam* tz = skin.Param("v.transform.tz");
  ASSERT_NE(ry, nullptr);
  ASSERT_NE(tz, nullptr);
  EXPECT_EQ(ry->GetInfo().GetMin(), -180);
  EXPECT_EQ(tz->GetInfo().GetMin(), -20);
  EXPECT_EQ(tz->GetInfo().GetMax(), 0);
  EXPECT_EQ(tz->GetValue(), -2);
  ry->SetValue(-45);
  EXPECT_NEAR(view->GetRotationY(), -45, 1e-4);
  view->SetRotationY(10); // as a drag of the user does
  EXPECT_NEAR(ry->GetValue(), 10, 1e-4);
  // The view point's objects share the viewer's capture (a drag of the
  // view is a capture of each), which the skin's capture follows.
  ry->BeginCapture();
  EXPECT_TRUE(view->GetCapture().IsCapturing());
  EXPECT_TRUE(tz->IsCapturing());
  EXPECT_TRUE(skin.widget.GetSkin().IsCapturing());
  ry->EndCapture();
  EXPECT_FALSE(tz->IsCapturing());
  EXPECT_FALSE(skin.widget.GetSkin().IsCapturing());
  ASSERT_NE(skin.Param("v.x_ratio"), nullptr);
  EXPECT_EQ(skin.Param("v.x_ratio")->GetValue(), 0.5);
  EXPECT_EQ(skin.Param("w.transform.tz")->GetValue(), -2);
  EXPECT_EQ(skin.Param("v.transform.tx"), nullptr) << "nothing names it";
}

// A VIEW_3D inside another, a 3-D object outside any view and a script
// object without a script each open the levels their ends close: what
// follows still lands in the enclosing view, and the widgets after the view
// in the skin's root.
TEST_F(View3DElements, FailedElementsKeepTheLevelsPaired)
{
  CLoadedSkin skin;
  EXPECT_FALSE(skin.Load("<SKIN><GRID_3D/>"
                         "<VIEW_3D><GRID_3D id='a'/>"
                         "<VIEW_3D><GRID_3D/></VIEW_3D>"
                         "<GL_OBJECT_3D render_script=''><GRID_3D/></GL_OBJECT_3D>"
                         "<GRID_3D id='b'/></VIEW_3D>"
                         "<INVISIBLE_PARAM_KNOB width='10' height='10'/></SKIN>"));
  EXPECT_TRUE(skin.Logged(0, "Cannot create 3D Object outside of a 3D Viewer")) << skin.AllMessages();
  EXPECT_TRUE(skin.Logged(0, "Cannot instantiate a 3D viewer within another")) << skin.AllMessages();
  EXPECT_TRUE(skin.Logged(0, "render_script attribute is empty")) << skin.AllMessages();
  ASSERT_EQ(skin.loader->GetHandler().Get3DViews().size(), 1u);
  auto* scene = dynamic_cast<GUI::OpenGL::C3DObjectBase*>(View(skin, 0)->GetObject());
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetChildrenCount(), 2) << "a and b; nothing of the failed levels";
  EXPECT_EQ(skin.loader->GetHandler().Get3DDepth(), 0u);
  EXPECT_EQ(CLoadedSkin::ChildCount(skin.Root()), 1) << "the knob is the root's child";
}

TEST_F(View3DElements, DrawStyles)
{
  for (const auto& [text, style] : {std::pair<const char*, int>{"points", 0}, {"wireframe", 1}, {"solid", 2},
                                    {"Points", 2}})
  {
    CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(std::string("<SKIN><VIEW_3D><COLOR_SURFACE_3D id='c' draw_style='") + text +
                          "'/></VIEW_3D><IMAGE_PARAM_METER param_id='c.draw_style'/></SKIN>"))
        << skin.AllMessages();
    auto* scene = dynamic_cast<GUI::OpenGL::C3DObjectBase*>(View(skin, 0)->GetObject());
    auto* surface = dynamic_cast<Widgets::C3DColorSurface*>(scene->GetChild(0));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetDrawStyle(), style) << text;
    ASSERT_NE(skin.Param("c.draw_style"), nullptr);
    EXPECT_EQ(skin.Param("c.draw_style")->GetValue(), style) << text;
    EXPECT_EQ(skin.Param("c.draw_style")->GetInfo().GetMin(), 1);
  }
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// With "persistent_viewpoint" the view point is part of the skin's state:
// a view turned after the state was saved turns back when it is loaded;
// without it the view point is not saved at all.
TEST_F(View3DElements, PersistentViewPointIsSavedAndRestored)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><VIEW_3D id='v' persistent_viewpoint='true' transform.ry='30'/>"
                        "<VIEW_3D id='w' transform.ry='30'/><IMAGE_PARAM_METER param_id='w.transform.ry'/></SKIN>"))
      << skin.AllMessages();
  CGUI3DObjectViewer* persistent = View(skin, 0);
  CGUI3DObjectViewer* transient = View(skin, 1);
  ASSERT_NE(persistent, nullptr);
  ASSERT_NE(transient, nullptr);
  CSkinModel& model = skin.widget.GetSkin().GetModel();
  EXPECT_NE(model.GetPersistentObjects().GetObject("v.transform.ry"), nullptr);
  EXPECT_EQ(model.GetPersistentObjects().GetObject("w.transform.ry"), nullptr);
  CModelState state;
  model.SaveState(state, nullptr);
  persistent->SetRotationY(-70); // the user turns both views
  transient->SetRotationY(-70);
  model.LoadState(state);
  EXPECT_NEAR(persistent->GetRotationY(), 30, 1e-3);
  EXPECT_NEAR(transient->GetRotationY(), -70, 1e-3);
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// Compiles every script into a command that notes its text when it runs.
class CJournalEngine : public IAppScriptEngine
{
public:
  explicit CJournalEngine(std::vector<std::string>& runs) : m_runs(runs) {}
  struct CRun : Core::ICommand
  {
    CRun(std::vector<std::string>& runs, std::string text) : runs(runs), text(std::move(text)) {}
    void Execute() override { runs.push_back(text); }
    std::vector<std::string>& runs;
    std::string text;
  };
  void Disconnect() override {}
  bool AddScriptFile(const char*, Core::IMessageLog*) override { return true; }
  bool AddScriptCode(const char*, const char*, Core::IMessageLog*, int) override { return true; }
  Core::ICommand* CompileCommand(const char* text, const char*, const char*, int) override
  {
    return new CRun(m_runs, text);
  }
  bool Build(Core::IMessageLog*) override { return true; }
  bool PreCompileModel(const IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
  bool BuildScriptModel(IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
  bool SetObjectClass(const char*, const char*) override { return true; }

private:
  std::vector<std::string>& m_runs;
};

class CJournalEngineFactory : public IAppScriptEngineFactory
{
public:
  IAppScriptEngine* CreateEngine(const ScriptEngineOptions&) override { return new CJournalEngine(runs); }
  std::vector<std::string> runs;
};

// A script object runs its render script each time the view draws it, and
// its "Invalidate" action redraws the view.
TEST_F(View3DElements, ScriptObjectRunsItsRenderScriptWhenDrawn)
{
  CJournalEngineFactory engines;
  CLoadedSkin skin;
  skin.loader->GetHandler().GetModelFactory().SetScriptEngineFactory(&engines);
  ASSERT_TRUE(skin.Load("<SKIN><PARAM id='used'/><PARAM id='unused'/>"
                        "<VIEW_3D><GL_OBJECT_3D id='g' render_script='draw the cube' x_position='0.5' "
                        "requires='used'/>"
                        "<GL_OBJECT_3D render_script='hidden' visible='false'/></VIEW_3D>"
                        "<INVISIBLE_ACTION_BUTTON action='g.Invalidate'/></SKIN>"))
      << skin.AllMessages();
  EXPECT_NE(skin.Param("used"), nullptr) << "what the script requires is built";
  EXPECT_EQ(skin.Param("unused"), nullptr);
  CGUI3DObjectViewer* view = View(skin, 0);
  ASSERT_NE(view, nullptr);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(view->Render(40, 30, rgba));
  EXPECT_EQ(engines.runs, std::vector<std::string>{"draw the cube"}) << "a hidden object is not drawn";
  Runtime::IDynamicObject* object = skin.widget.GetSkin().GetModel().GetObjects().GetObject("g.Invalidate");
  ASSERT_NE(object, nullptr);
  auto* invalidate = static_cast<DataModel::Objects::IConstAction*>(
      object->GetInterface(Runtime::TInterfaceTraits<DataModel::Objects::IConstAction>::GetInterfaceId()));
  ASSERT_NE(invalidate, nullptr);
  EXPECT_STREQ(invalidate->GetInfo().GetName(), "Invalidate");
  struct CCounter : Core::ICommand
  {
    void Execute() override { ++count; }
    int count = 0;
  } changes;
  view->GetObject()->GetChangedEvent().AddListener(&changes);
  invalidate->Execute();
  view->GetObject()->GetChangedEvent().RemoveListener(&changes);
  EXPECT_EQ(changes.count, 1) << "the scene tells the view to redraw";
}

// On the product's script engine a render script calls OpenGL: the engine
// is asked for its OpenGL add-on, and the script's red square shows.
TEST_F(View3DElements, ScriptObjectDrawsThroughTheEnginesOpenGLCalls)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><VIEW_3D width='40' height='30'><GL_OBJECT_3D render_script='"
                        "glDisable(GL_LIGHTING); glColor3f(1, 0, 0); glBegin(GL_QUADS); glVertex3f(-1, -1, 0); "
                        "glVertex3f(1, -1, 0); glVertex3f(1, 1, 0); glVertex3f(-1, 1, 0); glEnd();'/>"
                        "</VIEW_3D></SKIN>"))
      << skin.AllMessages();
  EXPECT_TRUE(skin.Messages(0).empty()) << skin.AllMessages();
  CGUI3DObjectViewer* view = View(skin, 0);
  ASSERT_NE(view, nullptr);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(view->Render(40, 30, rgba));
  Save(rgba, 40, 30, "SkinUI-view3d-script.png");
  const uint8_t* centre = &rgba[(15 * 40 + 20) * 4];
  EXPECT_GT(centre[0], 200);
  EXPECT_LT(centre[1], 40);
  EXPECT_LT(centre[2], 40);
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// A 3-D grid's axes follow parameter descriptions with the viewer settings
// of their prefixes; XYZ curves bind their two curves by prefix.
TEST_F(View3DElements, GridAxesAndCurvesBindByPrefix)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><PARAM id='p' max='4'/><FORMULA_CURVE id='c' formula='x'/>"
                        "<VIEW_3D><GRID_3D id='g' x_param_info_id='p.info' y_zoom='3' z_positions_count='6'/>"
                        "<XY_CURVES_3D id='xy' x_curve_id='c' positions_count='64' y_curve.x_zoom='2'/></VIEW_3D>"
                        "<IMAGE_PARAM_METER param_id='g.y_zoom'/><IMAGE_PARAM_METER param_id='xy.positions_count'/>"
                        "</SKIN>"))
      << skin.AllMessages();
  auto* scene = dynamic_cast<GUI::OpenGL::C3DObjectBase*>(View(skin, 0)->GetObject());
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->GetChildrenCount(), 2);
  auto* curves = dynamic_cast<Widgets::C3DXYZCurves*>(scene->GetChild(0));
  auto* grid = dynamic_cast<Widgets::C3DGrid*>(scene->GetChild(1));
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(curves, nullptr);
  EXPECT_EQ(grid->GetXConfig().GetParamInfo(), &skin.Param("p")->GetInfo());
  EXPECT_EQ(grid->GetYConfig().GetParamInfo(), nullptr);
  EXPECT_EQ(grid->GetYConfig().GetZoom(), 3);
  EXPECT_EQ(grid->GetZConfig().GetPositionsCount(), 6);
  ASSERT_NE(skin.Param("g.y_zoom"), nullptr);
  EXPECT_EQ(skin.Param("g.y_zoom")->GetValue(), 3);
  EXPECT_NE(curves->GetXCurve().GetCurve(), nullptr);
  EXPECT_EQ(curves->GetYCurve().GetCurve(), nullptr);
  EXPECT_EQ(curves->GetYCurve().GetXConfig().GetZoom(), 2);
  EXPECT_EQ(curves->GetPositionsCount(), 64);
  ASSERT_NE(skin.Param("xy.positions_count"), nullptr);
  skin.Param("xy.positions_count")->SetValue(32);
  EXPECT_EQ(curves->GetPositionsCount(), 32);
}
} // namespace
} // namespace Korva::AppEngine
