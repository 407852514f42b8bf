// CANVAS: a widget whose content a skin script draws through the script
// engine's graphics add-on.
#include "Korva/AppEngine/AngelScript/CASAppScriptEngine.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/CScriptCanvasGraphics.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"

#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
// Treats a missing attribute and one present but empty alike, for the script as well as for the
// ID.
bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

// Lets a skin trigger a redraw through an action. It refers to the canvas without owning it, so
// the canvas must outlive the action that holds this command.
class CInvalidateCanvas : public Core::ICommand
{
public:
  explicit CInvalidateCanvas(CScriptCanvasGraphics& canvas) : m_canvas(canvas) {}
  void Execute() override { m_canvas.Invalidate(); }

private:
  CScriptCanvasGraphics& m_canvas;
};
} // namespace

void CSkinUIElementsHandler::RegisterCanvasElements()
{
  AddStart("CANVAS", &CSkinUIElementsHandler::StartCanvas);
  AddEnd("CANVAS", &CSkinUIElementsHandler::EndWidgetElement);
}

void CSkinUIElementsHandler::OpenEmptyWidgetLevel()
{
  // What a widget's start opens, for an element that made no widget: its
  // end closes these, and the next sibling lands where it would have.
  m_layouts.push_back(CurrentContainer());
  PushParents(CurrentParents(), CurrentLastChildren());
}

// Compiles the render script, builds the canvas around the resulting command, then exposes an
// action, the font and the text colour under the element's ID.
bool CSkinUIElementsHandler::StartCanvas(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  CSkinModel& model = m_modelFactory.GetModel();
  IAppScriptEngine* engine = model.GetScriptEngine();
  if (engine == nullptr)
  {
    // A missing engine is logged but does not fail the element, while an empty script below does.
    // Both paths open an empty level first, because the registered end closes one whether or not a
    // widget was made.
    Error("No script engine available, cannot use script canvas.");
    OpenEmptyWidgetLevel();
    return true;
  }
  const char* script = attributes.GetValue("render_script");
  if (IsEmpty(script))
  {
    Error("render_script attribute is empty");
    OpenEmptyWidgetLevel();
    return false;
  }
  m_modelFactory.AddIdList(attributes.GetValue("requires"), m_modelFactory.GetExportList());
  // Only the AngelScript engine is asked for the add-on, and this happens before the script is
  // compiled, since the script draws through it. The answer is not checked.
  if (auto* angelScript = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(engine))
    (void)angelScript->RequireAddOn("Kv::Graphics");
  const char* id = attributes.GetValue("id");
  Core::ICommand* command = nullptr;
  // In item mode nothing is compiled, so the canvas is created with a null command.
  if (!m_itemMode)
  {
    command = engine->CompileCommand(script, id != nullptr ? id : "", m_parser->GetCurrentFilePath(),
                                     m_parser->GetCurrentLine() - 1);
    // The model takes ownership only of a command that exists. When compilation yields null, the
    // canvas is still built, just without a render command.
    if (command != nullptr)
      model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
  }
  const double scale = PixelScale();
  auto* canvas = new CScriptCanvasGraphics(Containers::IsAttributeTrue(attributes, "mouse_sensitive"), command,
                                           Containers::IsAttributeTrue(attributes, "script_handles_opacity"), scale);
  model.AddDisconnectHandler(canvas, 0);
  canvas->SetFont(CurrentFont().Clone());
  canvas->SetTextColor(CurrentTextColor());
  canvas->SetTransparent(!Containers::IsAttributeFalse(attributes, "transparent"));
  auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(canvas, true);
  // The size goes to the graphics first and is then copied to the widget; in the opposite order
  // the widget would take the size from before the attributes were read.
  SetGraphicsSize(*canvas, attributes);
  widget->SetSize(canvas->GetSize());
  bool result = ReadWidgetAttributes(widget, attributes, false, false, false, false, true);
  // Everything below is published under the ID, so without one the element is complete here.
  if (IsEmpty(id))
    return result;
  // For id="scope" the action is named "scope.Invalidate".
  const std::string invalidate = std::string(id) + ".Invalidate";
  // The action is created only if something in the skin refers to its name.
  if (IsReferenced(invalidate))
  {
    auto* action = new DataModel::Objects::CAction(new CInvalidateCanvas(*canvas), true);
    action->GetWritableInfo().SetName("Invalidate");
    result = model.AddAction(invalidate.c_str(), action, &m_modelFactory.GetExposure(), 1) && result;
  }
  result = ExposeFont(attributes, *canvas) && result;
  // The getter and setter hold the raw canvas pointer, so they are valid only as long as the
  // canvas is.
  result = ExposeColor(
               std::string(id) + ".text_color", attributes, [canvas] { return canvas->GetTextColor(); },
               [canvas](const Core::CColor& colour) { canvas->SetTextColor(colour); }) &&
           result;
  return result;
}
} // namespace Korva::AppEngine
