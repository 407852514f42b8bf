// The 3-D view of a skin and its scene objects: curves, colour surfaces,
// grids and objects drawn by a script. Siblings are kept, and drawn, in the
// reverse order of the document: each new object goes in front of the one
// closed last at its level.
#include "Korva/AppEngine/AngelScript/CASAppScriptEngine.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/C3DGLScriptObject.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/GUIWidgets/Scene3D/C3DColorSurface.h"
#include "Korva/DataModel/GUIWidgets/Scene3D/C3DGrid.h"
#include "Korva/DataModel/GUIWidgets/Scene3D/C3DXYZCurves.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/OpenGL/CGUI3DObjectViewer.h"

#include <cmath>
#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
using Containers::GetDoubleAttribute;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;
namespace Widgets = DataModel::GUIWidgets;

constexpr char kViewerInViewer[] = "Cannot instantiate a 3D viewer within another";
constexpr char kOutsideViewer[] = "Cannot create 3D Object outside of a 3D Viewer";

// The axis ratios as the skin last set them: the view applies them but
// does not report them back.
struct CAxisRatios
{
  // Kept as doubles so that a written ratio reads back unchanged. The view takes a float, and 0.1
  // sent through a float would come back as about 0.10000000149.
  double values[3] = {1, 1, 1};
};

// Fires a scene object's changed event, so the view redraws it.
class CInvalidateCommand : public Core::ICommand
{
public:
  explicit CInvalidateCommand(C3DGLScriptObject& object) : m_object(object) {}
  void Execute() override { m_object.Invalidate(); }

private:
  // Not owned. The object belongs to the scene it was added to, so this command may run only while
  // that scene still holds it.
  C3DGLScriptObject& m_object;
};
} // namespace

// Ties each element name to its start and end handler. VIEW_3D needs an end of its own because it
// also closes parents and inherited attributes. The four object elements open just one level of
// m_3dObjects each and share End3DObject.
void CSkinUIElementsHandler::RegisterView3DElements()
{
  using H = CSkinUIElementsHandler;
  AddStart("VIEW_3D", &H::StartView3D);
  AddEnd("VIEW_3D", &H::EndView3D);
  // A new kind of scene object needs one row here. Its start handler must push exactly one level
  // on every path, which it gets by calling Open3DObject once, because End3DObject pops one level
  // without knowing how the start went.
  const std::pair<const char*, bool (H::*)(const Attributes&)> objects[] = {
      {"XY_CURVES_3D", &H::StartXYCurves3D},
      {"COLOR_SURFACE_3D", &H::StartColorSurface3D},
      {"GRID_3D", &H::StartGrid3D},
      {"GL_OBJECT_3D", &H::StartGLObject3D},
  };
  for (const auto& [name, start] : objects)
  {
    AddStart(name, start);
    AddEnd(name, &H::End3DObject);
  }
}

// Null has two meanings here: no view is open, or the innermost open element was refused and left
// an empty level. Both make Open3DObject refuse a child, so everything nested in a refused object
// is refused too.
GUI::OpenGL::C3DObjectBase* CSkinUIElementsHandler::Current3DParent() const
{
  return m_3dObjects.empty() ? nullptr : m_3dObjects.back();
}

bool CSkinUIElementsHandler::StartView3D(const Attributes& attributes)
{
  // Comes before the check for an enclosing view, because EndView3D pops the inherited attributes
  // for a refused view as well as for a good one.
  ReadCommonAttributes(attributes, false);
  if (!m_3dObjects.empty())
  {
    Error(kViewerInViewer);
    // An empty level of each kind the end closes: the enclosing view and
    // its parents stay current for what follows.
    m_3dObjects.push_back(nullptr);
    m_3dInsertion = nullptr;
    PushParents(CurrentParents(), CurrentLastChildren());
    m_layouts.push_back(CurrentContainer());
    return false;
  }
  auto* scene = new GUI::OpenGL::C3DCompositeObject();
  auto* viewer = new GUI::OpenGL::CGUI3DObjectViewer(scene);
  m_3dObjects.push_back(scene);
  m_3dInsertion = nullptr;
  m_3dViews.push_back(viewer);

  // Read once and used twice: as the ratios the view starts with, and as the starting content of
  // the copy that the exposures read back.
  const CAxisRatios initial{{GetDoubleAttribute(attributes, "x_ratio", 1), GetDoubleAttribute(attributes, "y_ratio", 1),
                             GetDoubleAttribute(attributes, "z_ratio", 1)}};
  viewer->SetRatioX(static_cast<float>(initial.values[0]));
  viewer->SetRatioY(static_cast<float>(initial.values[1]));
  viewer->SetRatioZ(static_cast<float>(initial.values[2]));
  viewer->SetHomeTranslationX(static_cast<float>(GetDoubleAttribute(attributes, "transform.tx", 0)));
  viewer->SetHomeTranslationY(static_cast<float>(GetDoubleAttribute(attributes, "transform.ty", 0)));
  viewer->SetHomeTranslationZ(static_cast<float>(GetDoubleAttribute(attributes, "transform.tz", -2)));
  viewer->SetHomeRotationX(static_cast<float>(GetDoubleAttribute(attributes, "transform.rx", 0)));
  viewer->SetHomeRotationY(static_cast<float>(GetDoubleAttribute(attributes, "transform.ry", 0)));
  viewer->SetHomeRotationZ(static_cast<float>(GetDoubleAttribute(attributes, "transform.rz", 0)));
  // The home translation and rotation must be set before this reset. The transform exposures
  // further down take the view's current values as their initial ones, so they have to be made
  // after it.
  viewer->ResetView();
  SetObjectSize(*viewer, attributes);

  // Each step below is written as "call && result", with the call first. It therefore runs even
  // after an earlier failure, and one exposure that fails does not keep the later ones from being
  // made; the failure still reaches the return value.
  bool result = true;
  const char* id = attributes.GetValue("id");
  if (id != nullptr && *id != '\0')
  {
    const bool persistent = Containers::IsAttributeTrue(attributes, "persistent_viewpoint");
    // Handed to the model at once, because the getters and setters below keep this bare pointer
    // and use it long after this handler has returned.
    auto* ratios = new CAxisRatios(initial);
    m_modelFactory.GetModel().AddOwnedObject(new CoreUtilities::TDestroyAdapter<CAxisRatios>(ratios));
    using CSetRatio = void (GUI::OpenGL::COpenGLWidget::*)(float);
    const std::pair<const char*, CSetRatio> axes[] = {{"x_ratio", &GUI::OpenGL::COpenGLWidget::SetRatioX},
                                                      {"y_ratio", &GUI::OpenGL::COpenGLWidget::SetRatioY},
                                                      {"z_ratio", &GUI::OpenGL::COpenGLWidget::SetRatioZ}};
    for (int axis = 0; axis < 3; ++axis)
      result = ExposeParam(
                   m_modelFactory, id, attributes,
                   {axes[axis].first, nullptr, CExposedParam::kObject, kReal, 0, 1, ratios->values[axis]},
                   [ratios, axis] { return ratios->values[axis]; },
                   [ratios, axis, viewer, set = axes[axis].second](double value) {
                     // Both writes are needed: the copy is what the getter returns, and the call
                     // on the view is what changes the drawing. The view gets the value narrowed
                     // to a float.
                     ratios->values[axis] = value;
                     (viewer->*set)(static_cast<float>(value));
                   }) &&
               result;
    using G = GUI::OpenGL::COpenGLWidget;
    // One row describes one exposed transform value, with the view's getter, setter and changed
    // event as member pointers, so a single loop can expose all six. The translation flag picks
    // the kind of exposure: kParameter for the translations, kObject for the rotations.
    struct CTransform
    {
      const char* property;
      double min;
      double max;
      float (G::*get)() const;
      void (G::*set)(float);
      Core::IEventProvider& (G::*changed)();
      bool translation;
    };
    const CTransform transforms[] = {
        {"transform.tx", -10, 10, &G::GetTranslationX, &G::SetTranslationX, &G::GetTranslationXChangedEvent, true},
        {"transform.ty", -10, 10, &G::GetTranslationY, &G::SetTranslationY, &G::GetTranslationYChangedEvent, true},
        {"transform.tz", -20, 0, &G::GetTranslationZ, &G::SetTranslationZ, &G::GetTranslationZChangedEvent, true},
        {"transform.rx", -180, 180, &G::GetRotationX, &G::SetRotationX, &G::GetRotationXChangedEvent, false},
        {"transform.ry", -180, 180, &G::GetRotationY, &G::SetRotationY, &G::GetRotationYChangedEvent, false},
        {"transform.rz", -180, 180, &G::GetRotationZ, &G::SetRotationZ, &G::GetRotationZChangedEvent, false},
    };
    for (const CTransform& transform : transforms)
    {
      // The full name, for example "view.transform.rx" for the id "view". AddPersistentId wants it
      // whole, while ExposeParam is given the id and the property apart.
      const std::string name = std::string(id) + "." + transform.property;
      if (persistent)
        m_modelFactory.AddPersistentId(name.c_str());
      // Unlike the ratios, these values are read back from the view itself, so no copy is kept.
      // The changed event and the shared capture are passed along because the view can also be
      // moved by the user's drag and not only through the setter.
      result = ExposeParam(
                   m_modelFactory, id, attributes,
                   {transform.property, nullptr,
                    transform.translation ? CExposedParam::kParameter : CExposedParam::kObject, kReal, transform.min,
                    transform.max, double((viewer->*transform.get)())},
                   [viewer, get = transform.get] { return double((viewer->*get)()); },
                   [viewer, set = transform.set](double value) { (viewer->*set)(static_cast<float>(value)); },
                   &(viewer->*transform.changed)(), &viewer->GetSharedCapture()) &&
               result;
    }
    // The three texts are asked from the view each time a getter runs, not stored here. They are
    // registered under their full names and without a changed event.
    const std::string prefix = std::string(id) + ".";
    result = ExposeConstString(
                 m_modelFactory, prefix + "vendor", [viewer] { return std::string(viewer->GetVendor()); }, nullptr) &&
             ExposeConstString(
                 m_modelFactory, prefix + "renderer", [viewer] { return std::string(viewer->GetRenderer()); },
                 nullptr) &&
             ExposeConstString(
                 m_modelFactory, prefix + "version", [viewer] { return std::string(viewer->GetVersion()); },
                 nullptr) &&
             result;
  }
  // The skin counts as capturing while the user drags the view.
  m_skin->AddCaptureSource(&viewer->GetCapture());
  // The two reads below also stand before "&& result", so the view is registered as a widget even
  // when an exposure above has failed.
  result = ReadSystemWidgetAttributes(*viewer, attributes, true) && result;
  return RegisterSystemWidget(*viewer, attributes, false, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::EndView3D()
{
  if (!m_3dObjects.empty())
  {
    // For a view that was opened properly this leaves its scene as the insertion point.
    // StartView3D sets the point back to null, so the closed scene is not taken for a sibling in
    // the next view.
    m_3dInsertion = m_3dObjects.back();
    m_3dObjects.pop_back();
  }
  PopParents();
  PopInheritedAttributes();
  return true;
}

// Adds the object to the current parent and makes it the parent of what follows. Both outcomes
// push exactly one level, a null one on refusal, so the matching end has something to pop. With
// siblings A and B, A is added with a null insertion point; closing A makes it the point, and B is
// added with A.
bool CSkinUIElementsHandler::Open3DObject(std::unique_ptr<GUI::OpenGL::C3DObjectBase> object)
{
  GUI::OpenGL::C3DObjectBase* parent = Current3DParent();
  // A null object means that the caller has already reported its own error and only needs the
  // empty level, so no second message is written. An object refused for want of a parent is
  // destroyed when this call returns.
  if (parent == nullptr || object == nullptr)
  {
    if (object != nullptr)
      Error(kOutsideViewer);
    m_3dObjects.push_back(nullptr);
    m_3dInsertion = nullptr;
    return false;
  }
  // The bare pointer must be taken before the move, which leaves the unique pointer empty. From
  // then on the parent owns the object, and m_3dObjects only refers to it.
  GUI::OpenGL::C3DObjectBase* added = object.get();
  parent->AddChild(std::move(object), m_3dInsertion);
  m_3dObjects.push_back(added);
  // The new level has no closed child yet. The sibling that was just used belongs to the level
  // above and must not serve as insertion point among this object's children.
  m_3dInsertion = nullptr;
  return true;
}

bool CSkinUIElementsHandler::End3DObject()
{
  if (!m_3dObjects.empty())
  {
    m_3dInsertion = m_3dObjects.back();
    m_3dObjects.pop_back();
  }
  return true;
}

bool CSkinUIElementsHandler::Read3DObjectAttributes(GUI::OpenGL::C3DObjectBase& object, const Attributes& attributes)
{
  object.SetOpacity(static_cast<float>(GetDoubleAttribute(attributes, "opacity", 1)));
  // Visible unless the attribute is explicitly false, so a missing attribute shows the object.
  object.SetVisible(!Containers::IsAttributeFalse(attributes, "visible"));
  object.SetPosition(static_cast<float>(GetDoubleAttribute(attributes, "x_position", 0)),
                     static_cast<float>(GetDoubleAttribute(attributes, "y_position", 0)),
                     static_cast<float>(GetDoubleAttribute(attributes, "z_position", 0)));
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
    return true;
  // The exposures keep this pointer, so call this only for an object that Open3DObject has
  // accepted. The scene then keeps it after the handler returns.
  auto* target = &object;
  return ExposeParam(
             m_modelFactory, id, attributes,
             {"opacity", nullptr, CExposedParam::kObject, kReal, 0, 1, object.GetOpacity()},
             [target] { return double(target->GetOpacity()); },
             [target](double value) { target->SetOpacity(static_cast<float>(value)); }) &&
         ExposeParam(
             m_modelFactory, id, attributes,
             {"visible", nullptr, CExposedParam::kObject, kBoolean, 0, 1, object.IsVisible() ? 1.0 : 0.0,
              "false;true"},
             [target] { return target->IsVisible() ? 1.0 : 0.0; },
             [target](double value) { target->SetVisible(value != 0); });
}

// Builds the attribute name from the prefix, so "x_" would look up "x_draw_style" and a null
// prefix plain "draw_style". A missing or unknown style gives the solid one, without a warning.
int CSkinUIElementsHandler::ReadDrawStyle(const Attributes& attributes, const char* prefix)
{
  const std::string name = std::string(prefix != nullptr ? prefix : "") + "draw_style";
  if (Containers::AttributeEquals(attributes, name.c_str(), "points"))
    return Widgets::k3DPoints;
  if (Containers::AttributeEquals(attributes, name.c_str(), "wireframe"))
    return Widgets::k3DWireframe;
  return Widgets::k3DSolid;
}

bool CSkinUIElementsHandler::StartXYCurves3D(const Attributes& attributes)
{
  auto owned = std::make_unique<Widgets::C3DXYZCurves>();
  // The reference is taken before ownership moves away. If Open3DObject refuses, the object is
  // already destroyed and the reference dangles, which is why the handler returns at once and
  // reads nothing more. The other start handlers follow the same pattern.
  Widgets::C3DXYZCurves& curves = *owned;
  if (!Open3DObject(std::move(owned)))
    return false;
  bool result = Read3DObjectAttributes(curves, attributes);
  ConnectCurveViewer("curve_id", curves.GetXCurve(), attributes, "x_");
  ConnectCurveViewer("curve_id", curves.GetYCurve(), attributes, "y_");
  result = ReadCurveViewerAttributes(curves.GetXCurve(), attributes, "x_curve.") && result;
  result = ReadCurveViewerAttributes(curves.GetYCurve(), attributes, "y_curve.") && result;
  curves.SetColor(Containers::GetColorAttribute(attributes, "color", CurrentTextColor()));
  curves.SetPositionsCount(Containers::GetIntAttribute(attributes, "positions_count", 1024));
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
    return result;
  // The exposure starts from the count the object reports, not from the attribute, and its setter
  // rounds the written value to a whole count.
  auto* target = &curves;
  return ExposeParam(
             m_modelFactory, id, attributes,
             {"positions_count", nullptr, CExposedParam::kParameter, kInteger, 0, 2147483647,
              double(curves.GetPositionsCount())},
             [target] { return double(target->GetPositionsCount()); },
             [target](double value) { target->SetPositionsCount(RoundHalfAway(value)); }) &&
         result;
}

bool CSkinUIElementsHandler::StartColorSurface3D(const Attributes& attributes)
{
  auto owned = std::make_unique<Widgets::C3DColorSurface>();
  Widgets::C3DColorSurface& surface = *owned;
  if (!Open3DObject(std::move(owned)))
    return false;
  bool result = Read3DObjectAttributes(surface, attributes);
  ConnectSurfaceViewer("surface_id", surface.GetViewer(), attributes);
  result = ReadSurfaceViewerAttributes(surface.GetViewer(), attributes) && result;
  // Without attributes the surface runs from black at the low end to white at the high end.
  surface.SetLowColor(Containers::GetColorAttribute(attributes, "low_color", Core::CColor(0, 0, 0)));
  surface.SetHighColor(Containers::GetColorAttribute(attributes, "high_color", Core::CColor(255, 255, 255)));
  surface.SetDrawStyle(ReadDrawStyle(attributes, nullptr));
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
    return result;
  auto* target = &surface;
  // Counted from 1: the points style is the attribute's only. The texts
  // are indexed by the value, so the first one names the style no skin
  // can write here; a written value is truncated (1.9 is the wireframe).
  return ExposeParam(
             m_modelFactory, id, attributes,
             {"draw_style", nullptr, CExposedParam::kParameter, kInteger, 1, 2, double(surface.GetDrawStyle()),
              "points;wireframe;solid"},
             [target] { return double(target->GetDrawStyle()); },
             [target](double value) { target->SetDrawStyle(value >= 2.0 ? Widgets::k3DSolid : Widgets::k3DWireframe); }) &&
         result;
}

bool CSkinUIElementsHandler::StartGrid3D(const Attributes& attributes)
{
  auto owned = std::make_unique<Widgets::C3DGrid>();
  Widgets::C3DGrid& grid = *owned;
  if (!Open3DObject(std::move(owned)))
    return false;
  bool result = Read3DObjectAttributes(grid, attributes);
  // The three axes differ only in their prefix and configuration object. The configuration is read
  // and exposed first, then connected, under the same prefix.
  const std::pair<const char*, DataModel::Controls::CParamViewerConfig*> axes[] = {
      {"x_", &grid.GetXConfig()}, {"y_", &grid.GetYConfig()}, {"z_", &grid.GetZConfig()}};
  for (const auto& [prefix, config] : axes)
  {
    result = ReadAndExposeViewerConfig(*config, attributes, prefix) && result;
    ConnectParamViewerConfig(*config, attributes, prefix);
  }
  return result;
}

bool CSkinUIElementsHandler::PreParseGLObject3D(const Attributes& attributes)
{
  m_modelFactory.AddIdList(attributes.GetValue("requires"));
  return true;
}

// Every way out opens one level, an empty one when the object cannot be made, so End3DObject stays
// in step. The parent is checked first, so an object outside a view gets that message and not one
// about its script.
bool CSkinUIElementsHandler::StartGLObject3D(const Attributes& attributes)
{
  if (Current3DParent() == nullptr)
  {
    Error(kOutsideViewer);
    return Open3DObject(nullptr);
  }
  IAppScriptEngine* engine = m_modelFactory.GetScriptEngine();
  if (engine == nullptr)
  {
    Error("no script engine available, cannot use script.");
    (void)Open3DObject(nullptr);
    // A missing engine is reported but does not fail the element, unlike a missing parent or an
    // empty script, which return false.
    return true;
  }
  const char* script = attributes.GetValue("render_script");
  if (script == nullptr || *script == '\0')
  {
    Error("render_script attribute is empty");
    return Open3DObject(nullptr);
  }
  m_modelFactory.AddIdList(attributes.GetValue("requires"));
  // The script draws through the OpenGL calls of the engine's add-on.
  if (auto* angelScript = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(engine))
    (void)angelScript->RequireAddOn("OpenGL");
  const char* id = attributes.GetValue("id");
  Core::ICommand* command = nullptr;
  // A collection item's scene object draws nothing, like its canvases.
  if (!m_itemMode)
  {
    // A null command is accepted: the object is still created, placed and given its exposures, and
    // the result does not turn false for it. A command that was compiled is handed to the model,
    // and the object only receives the pointer.
    command = engine->CompileCommand(script, id != nullptr ? id : "", m_parser->GetCurrentFilePath(),
                                     m_parser->GetCurrentLine() - 1);
    if (command != nullptr)
      m_modelFactory.GetModel().AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
  }
  auto owned = std::make_unique<C3DGLScriptObject>(command);
  C3DGLScriptObject& object = *owned;
  (void)Open3DObject(std::move(owned));
  const bool result = Read3DObjectAttributes(object, attributes);
  m_modelFactory.GetModel().AddDisconnectHandler(&object, 0);
  if (id != nullptr && *id != '\0')
  {
    const std::string name = std::string(id) + ".Invalidate";
    // The action is made only when something refers to it, for example "scope.Invalidate" for the
    // id "scope".
    if (IsReferenced(name))
    {
      auto* action = new DataModel::Objects::CAction(new CInvalidateCommand(object), true);
      action->GetWritableInfo().SetName("Invalidate");
      (void)m_modelFactory.GetModel().AddAction(name.c_str(), static_cast<DataModel::Objects::IConstAction*>(action),
                                                &m_modelFactory.GetExposure(), 1);
    }
  }
  return result;
}
} // namespace Korva::AppEngine
