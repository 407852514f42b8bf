// The elements that bind two or three parameters to one surface (pads, the
// joystick, the zoom selector) and those that show or edit a parameter as
// text.
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIXYZoomSelector.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamPad.h"
#include "Korva/DataModel/GUIWidgets/Pads/CGUIImageParamJoystick.h"
#include "Korva/DataModel/GUIWidgets/Pads/CGUIParamMouseCoordinates.h"
#include "Korva/DataModel/GUIWidgets/Pads/CParamScratchPad.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextWidget.h"

#include <string>

namespace Korva::AppEngine {
namespace {
using Containers::AttributeEquals;
using Containers::IsAttributeFalse;
namespace Widgets = DataModel::GUIWidgets;
namespace Pushable = DataModel::GUIWidgets::PushableWidget;

// The position in this array is the axis number AxisControl takes, and the text is the attribute
// prefix of that axis: axis 1 with "param_id" gives "y_param_id". The two orders must stay the
// same.
constexpr const char* kAxes[] = {"x_", "y_", "z_"};

// Only a null value counts as missing, so an attribute that yields an empty string is still taken
// as given.
bool Has(const Containers::IConstNamedAttributes& attributes, const std::string& name)
{
  return attributes.GetValue(name.c_str()) != nullptr;
}

// Selects the control by name at compile time, so the pad classes need the three getters but no
// common base. An index other than 0 or 1 ends at z, so callers keep to 0 to 2.
template <class Pad>
DataModel::Controls::CParamControl& AxisControl(Pad& pad, int axis)
{
  return axis == 0 ? pad.GetXControl() : (axis == 1 ? pad.GetYControl() : pad.GetZControl());
}

// Shared by the three-axis pads and the text control. Without the attributes the wheel is not
// reversed and the end of its capture is delayed by 200 ms.
template <class Mouse>
void ReadPadMouse(Mouse& mouse, const Containers::IConstNamedAttributes& attributes)
{
  mouse.SetResetModifierKey(CSkinUIElementsHandler::ReadResetModifier(attributes));
  mouse.SetReverseMouseWheel(AttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  mouse.SetWheelEndCaptureDelay(Containers::GetIntAttribute(attributes, "mouse_wheel_end_capture_delay_ms", 200));
}
} // namespace

// Each element gets its own start handler and the common EndWidgetElement, so a new row in the
// table is registered with its end already paired.
void CSkinUIElementsHandler::RegisterPadElements()
{
  using H = CSkinUIElementsHandler;
  const std::pair<const char*, bool (H::*)(const Attributes&)> elements[] = {
      {"XYZ_PARAM_SCRATCH_PAD", &H::StartXYZParamScratchPad},
      {"XYZ_IMAGE_PARAM_JOYSTICK", &H::StartXYZImageParamJoystick},
      {"XYZ_PARAM_CLICK_PAD", &H::StartXYZParamClickPad},
      {"XY_PARAM_PAD", &H::StartXYParamPad},
      {"XY_ZOOM_SELECT_PAD", &H::StartXYZoomSelectPad},
      {"PARAM_TEXT", &H::StartParamText},
      {"PARAM_TEXT_EDIT_BOX", &H::StartParamTextEditBox},
      {"PARAM_TEXT_CONTROL", &H::StartParamTextControl},
  };
  for (const auto& [name, start] : elements)
  {
    AddStart(name, start);
    AddEnd(name, &H::EndWidgetElement);
  }
}

// Queues the connections of the axes that have an id and reads what the pad has once for all axes:
// mouse and default keys. Nothing is bound yet when this returns, as ConnectParamControl only
// records the binding. With enableSwitches each bound axis also gets its own enable property and
// an unbound one is disabled; without it both are left as the pad made them.
template <class Pad>
bool CSkinUIElementsHandler::BindPadAxes(Pad& pad, const Attributes& attributes, bool enableSwitches)
{
  bool result = true;
  bool any = false;
  // The fine edit dialog is switched off by the lack of a z binding alone, whether or not x and y
  // are bound.
  if (!Has(attributes, "z_param_id"))
    pad.SetFineEditDialogEnabled(false);
  for (int axis = 0; axis < 3; ++axis)
  {
    DataModel::Controls::CParamControl& control = AxisControl(pad, axis);
    // The prefix is made a std::string first because two plain character pointers cannot be joined
    // with +.
    if (Has(attributes, std::string(kAxes[axis]) + "param_id"))
    {
      any = true;
      ConnectParamControl("param_id", control, attributes, kAxes[axis]);
      // The call stands left of &&, so a failure on an earlier axis does not keep this one from
      // being exposed. The same order is used wherever results are gathered here.
      if (enableSwitches)
        result = m_modelFactory.ExposeEnableParam(control, attributes, kAxes[axis]) && result;
    }
    else if (enableSwitches)
      control.SetEnabled(false);
  }
  ReadPadMouse(pad.GetMouseControl(), attributes);
  result = ReadDefaultKeys(pad.GetKeyboardControl(), attributes) && result;
  // A pad without any binding is reported but still built: the warning leaves the result as it
  // was.
  if (!any)
    Warning(std::string(m_parser->GetCurrentElementName()) + ", not connected to any parameter (x, y or z)");
  return result;
}

// Reads the configuration and state of all three axes, bound or not, under "x_", "y_" and "z_".
// One axis failing does not stop the next.
template <class Pad>
bool CSkinUIElementsHandler::ReadPadControlGroups(Pad& pad, const Attributes& attributes)
{
  bool result = true;
  for (int axis = 0; axis < 3; ++axis)
    result = ReadParamControlAttributes(AxisControl(pad, axis), attributes, kAxes[axis]) && result;
  return result;
}

// The pad starts with null parameters and gets them later from the connections BindPadAxes queues.
// It passes false for the enable switches, unlike the joystick and the click pad, so a missing
// axis is not disabled here.
bool CSkinUIElementsHandler::StartXYZParamScratchPad(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* pad = new Widgets::CParamScratchPad(nullptr, nullptr, nullptr, m_modelFactory.GetTimerProvider());
  bool result = BindPadAxes(*pad, attributes, false);
  result = ReadPadControlGroups(*pad, attributes) && result;
  using CSetRange = void (Widgets::CParamScratchPad::*)(int);
  using CGetRange = int (Widgets::CParamScratchPad::*)() const;
  // Ties each name to its setter and getter, so that one loop can serve the three axes. The same
  // name is both the attribute read and the property exposed under the element's id.
  const struct
  {
    const char* name;
    CSetRange set;
    CGetRange get;
  } ranges[] = {{"x_pixel_range", &Widgets::CParamScratchPad::SetXPixelRange, &Widgets::CParamScratchPad::GetXPixelRange},
                {"y_pixel_range", &Widgets::CParamScratchPad::SetYPixelRange, &Widgets::CParamScratchPad::GetYPixelRange},
                {"z_pixel_range", &Widgets::CParamScratchPad::SetZPixelRange,
                 &Widgets::CParamScratchPad::GetZPixelRange}};
  const char* id = attributes.GetValue("id");
  for (const auto& range : ranges)
  {
    // A result of -1 means the range was not given and the pad keeps its own. Otherwise it arrives
    // already scaled: 100 at a pixel scale of 1.5 sets 150.
    if (const int pixels = ReadScaledPixels(attributes, range.name); pixels != -1)
      (pad->*range.set)(pixels);
    // The default is read back from the pad, so it is right whether the attribute or the pad chose
    // the range. The exposed number is the scaled one, and values written to it are not scaled
    // again. The lambdas copy the member pointers because the table is a local that ends with this
    // call, while the pad itself has to outlive the property.
    if (id != nullptr && *id != '\0')
      result = ExposeParam(
                   m_modelFactory, id, attributes,
                   {range.name, nullptr, CExposedParam::kParameter, DataModel::Objects::kInteger, 0, 2147483647,
                    double((pad->*range.get)())},
                   [pad, get = range.get] { return double((pad->*get)()); },
                   [pad, set = range.set](double value) { (pad->*set)(RoundHalfAway(value)); }) &&
               result;
  }
  result = ExposePushed(pad->GetPushableState(), attributes) && result;
  SetGraphicsSize(*pad->GetGraphics(), attributes);
  // The widget attributes are read even when something above failed, since the call comes before
  // the gathered result.
  return ReadWidgetAttributes(pad, attributes, true, true, true, true, true) && result;
}

// Binds like the scratch pad but with enable switches, then fills the graphics with thumb images,
// margins and thumb size.
bool CSkinUIElementsHandler::StartXYZImageParamJoystick(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* joystick = new Widgets::CGUIImageParamJoystick(nullptr, nullptr, nullptr, m_modelFactory.GetTimerProvider());
  bool result = BindPadAxes(*joystick, attributes, true);
  result = ReadPadControlGroups(*joystick, attributes) && result;
  Widgets::CImageJoystickGraphics& graphics = joystick->GetJoystickGraphics();
  // The null suffix marks the normal state, whose image is named by "thumb_image" alone; the
  // others add their suffix as a second name piece.
  const std::pair<int, const char*> thumbs[] = {{Pushable::kNormal, nullptr},
                                                {Pushable::kDisabled, "_disabled"},
                                                {Pushable::kHovered, "_hover"},
                                                {Pushable::kFocused, "_focus"},
                                                {Pushable::kPushed, "_pushed"}};
  for (const auto& [state, suffix] : thumbs)
  {
    Graphics::ISharedImageResource* image = suffix == nullptr
                                                ? ReadImage(attributes, std::vector<const char*>{"thumb_image"})
                                                : ReadImage(attributes, {"thumb_image", suffix});
    // A state without an image is not touched, so the graphics decide what it shows.
    if (image != nullptr)
      graphics.SetThumbImage(state, image, nullptr);
  }
  // The common margin is only the fallback for the two directions. With margin 4, h_margin 6 and a
  // pixel scale of 2, the horizontal margin becomes 12 and the vertical one 8.
  const int margin = Containers::GetIntAttribute(attributes, "margin", 0);
  graphics.SetHMargin(RoundHalfAway(Containers::GetIntAttribute(attributes, "h_margin", margin) * PixelScale()));
  graphics.SetVMargin(RoundHalfAway(Containers::GetIntAttribute(attributes, "v_margin", margin) * PixelScale()));
  // The size is handed on as written, without the pixel scale, and a missing width or height goes
  // in as -1.
  graphics.SetThumbSize(Core::C2DSize(Containers::GetIntAttribute(attributes, "thumb_width", -1),
                                      Containers::GetIntAttribute(attributes, "thumb_height", -1)));
  SetGraphicsSize(graphics, attributes);
  result = ExposePushed(joystick->GetPushableState(), attributes) && result;
  return ReadWidgetAttributes(joystick, attributes, true, true, true, true, true) && result;
}

// Follows the joystick's path, enable switches included, but has no images to read.
bool CSkinUIElementsHandler::StartXYZParamClickPad(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* pad = new Widgets::CGUIInvisibleParamPad(nullptr, nullptr, nullptr, m_modelFactory.GetTimerProvider());
  bool result = BindPadAxes(*pad, attributes, true);
  result = ReadPadControlGroups(*pad, attributes) && result;
  SetGraphicsSize(*pad->GetGraphics(), attributes);
  result = ExposePushed(pad->GetPushableState(), attributes) && result;
  return ReadWidgetAttributes(pad, attributes, true, true, true, true, true) && result;
}

// Has only two axes, so it does without BindPadAxes and with it without the enable switches, the
// mouse attributes and the default keys. Both controls are still configured below when only one is
// bound.
bool CSkinUIElementsHandler::StartXYParamPad(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* pad = new Widgets::CGUIParamMouseCoordinates(nullptr, nullptr);
  // Kept as flags because they decide both the connections and the warning.
  const bool x = Has(attributes, "x_param_id");
  const bool y = Has(attributes, "y_param_id");
  if (x)
    ConnectParamControl("param_id", pad->GetXControl(), attributes, "x_");
  if (y)
    ConnectParamControl("param_id", pad->GetYControl(), attributes, "y_");
  if (!x && !y)
    Warning(std::string(m_parser->GetCurrentElementName()) + ", not connected to any parameter (x or y)");
  bool result = ReadParamControlAttributes(pad->GetXControl(), attributes, "x_");
  result = ReadParamControlAttributes(pad->GetYControl(), attributes, "y_") && result;
  SetGraphicsSize(*pad->GetGraphics(), attributes);
  return ReadWidgetAttributes(pad, attributes, true, true, true, true, true) && result;
}

// Drives six controls, and any of them may stay unbound: a missing id queues nothing and, unlike
// on the pads, gives no warning.
bool CSkinUIElementsHandler::StartXYZoomSelectPad(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* selector = new Widgets::CGUIXYZoomSelector();
  // Each prefix is joined to the id and to the configuration names alike. So "x_zoom_param_id"
  // binds the zoom control, while "x_zoom" is the zoom setting of the x control itself and
  // "x_zoom_zoom" that of the zoom control.
  const std::pair<const char*, DataModel::Controls::CParamControl*> axes[] = {
      {"x_", &selector->GetXControl()},          {"y_", &selector->GetYControl()},
      {"x_zoom_", &selector->GetXZoomControl()}, {"y_zoom_", &selector->GetYZoomControl()},
      {"x_offset_", &selector->GetXOffsetControl()}, {"y_offset_", &selector->GetYOffsetControl()}};
  for (const auto& [prefix, control] : axes)
    ConnectParamControl("param_id", *control, attributes, prefix);
  selector->GetSelectorGraphics().GetOutline().SetColor(
      Containers::GetColorAttribute(attributes, "color", Core::CColor(255, 255, 255)));
  selector->GetSelectorMouseControl().SetResetModifierKey(ReadResetModifier(attributes));
  bool result = true;
  for (const auto& [prefix, control] : axes)
    result = ReadParamControlAttributes(*control, attributes, prefix) && result;
  SetGraphicsSize(*selector->GetGraphics(), attributes);
  return ReadWidgetAttributes(selector, attributes, true, true, true, true, true) && result;
}

// Binds a viewer only, so the element shows the parameter and has no control to change it.
bool CSkinUIElementsHandler::StartParamText(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* text = new Widgets::CGUIParamTextWidget(nullptr, m_modelFactory.GetThreadInvoker(), false, false);
  ConnectParamTextViewer("param_id", text->GetViewer(), attributes);
  (void)ExposeUpdateAction(text->GetViewer(), attributes);
  bool result = ReadTextAttributes(text->GetTextDrawer(), attributes);
  result = m_modelFactory.ReadContentAttributes(text->GetViewer().GetDataToText(), attributes, "") && result;
  // ReadTextSizeAttributes reports here which sizes the skin gave, and ReadWidgetAttributes gets
  // the answers where the pads pass a plain true.
  bool widthGiven = false;
  bool heightGiven = false;
  ReadTextSizeAttributes(text->GetTextDrawer(), attributes, widthGiven, heightGiven);
  return ReadWidgetAttributes(text, attributes, false, false, widthGiven, heightGiven, true) && result;
}

bool CSkinUIElementsHandler::StartParamTextEditBox(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* field = new Widgets::CGUISysParamTextEditBox(nullptr, m_modelFactory.GetThreadInvoker());
  DataModel::Controls::CParamTextControl& control = field->GetTextControl();
  ConnectParamTextControl("param_id", control, attributes);
  (void)ExposeUpdateAction(control, attributes);
  // Both results are taken before they are combined, so a failed format does not keep the field
  // from being placed.
  const bool formatted = m_modelFactory.ReadContentAttributes(control.GetDataToText(), attributes, "");
  const bool placed = ReadTextEditBoxAttributes(*field, attributes);
  // The pads' controls become capture sources in ReadParamControlAttributes. This handler does not
  // call it, so the text control is added directly.
  m_skin->AddCaptureSource(&control);
  return placed && formatted;
}

// Combines a control that changes the parameter with a viewer that writes it as text.
bool CSkinUIElementsHandler::StartParamTextControl(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* text = new Widgets::CGUIParamTextControl(nullptr, m_modelFactory.GetTimerProvider(),
                                                 m_modelFactory.GetThreadInvoker(), false, false);
  // On unless the attribute says false. Mouse and keyboard each hold their own switch, so both
  // must be set to the same value.
  const bool fineEdit = !IsAttributeFalse(attributes, "fine_edit_dialog_enabled");
  text->GetMouseControl().SetFineEditEnabled(fineEdit);
  text->GetKeyboardControl().SetFineEditEnabled(fineEdit);
  // The one attribute binds both the control and the text.
  ConnectParamControl("param_id", text->GetControl(), attributes);
  // Queues a second, separate connection for the same id, this one through the read-only
  // interface. Each of the two also gets its own disconnect when the skin is cleared.
  ConnectParamTextViewer("param_id", text->GetViewer(), attributes);
  (void)ExposeUpdateAction(text->GetViewer(), attributes);
  Widgets::CTextControlGraphics& graphics = text->GetTextGraphics();
  bool result = ReadTextAttributes(graphics.GetTextDrawer(), attributes);
  result = m_modelFactory.ReadContentAttributes(text->GetViewer().GetDataToText(), attributes, "") && result;
  ReadPadMouse(text->GetMouseControl(), attributes);
  // Each state's colour defaults to the one given before it: hover to the
  // current text colour, focus to hover, pushed to focus.
  const Core::CColor normal = CurrentTextColor();
  const Core::CColor hover = Containers::GetColorAttribute(attributes, "text_color_hover", normal);
  const Core::CColor focus = Containers::GetColorAttribute(attributes, "text_color_focus", hover);
  graphics.SetStateTextColor(Pushable::kNormal, normal);
  // The disabled colour stands outside the chain and falls back to the normal one. With only
  // text_color_hover given, hover, focus and pushed share it, while normal and disabled keep the
  // current text colour.
  graphics.SetStateTextColor(Pushable::kDisabled,
                             Containers::GetColorAttribute(attributes, "text_color_disabled", normal));
  graphics.SetStateTextColor(Pushable::kHovered, hover);
  graphics.SetStateTextColor(Pushable::kFocused, focus);
  graphics.SetStateTextColor(Pushable::kPushed, Containers::GetColorAttribute(attributes, "text_color_pushed", focus));
  if (const int range = ReadScaledPixels(attributes, "pixel_range"); range != -1)
    text->SetPixelRange(range);
  // Dragging is horizontal only on request; a missing or different orientation leaves it off.
  text->SetHorizontalDrag(AttributeEquals(attributes, "orientation", "horizontal"));
  result = ReadParamControlAttributes(text->GetControl(), attributes) && result;
  bool widthGiven = false;
  bool heightGiven = false;
  ReadTextSizeAttributes(graphics.GetTextDrawer(), attributes, widthGiven, heightGiven);
  return ReadWidgetAttributes(text, attributes, true, false, widthGiven, heightGiven, true) && result;
}
} // namespace Korva::AppEngine
