// The elements that put a parameter under the user's hand as an image
// widget or an invisible hit area: images, parameter buttons, toggle
// switches, sliders, knobs, meters and menu buttons.
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageParamButton.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamButton.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamLinearSlider.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamToggleSwitch.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamLinearMeter.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamMeter.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamToggleSwitch.h"
#include "Korva/DataModel/GUIWidgets/Linear/CSkinLinearParamSlider.h"
#include "Korva/GUI/LightWidgets/CBitmapLightWidget.h"
#include "Korva/Graphics/Images/CImageGraphics.h"

namespace Korva::AppEngine {
namespace {
using Containers::AttributeEquals;
using Containers::IsAttributeFalse;
using Containers::IsAttributeTrue;
namespace Widgets = DataModel::GUIWidgets;
namespace Pushable = DataModel::GUIWidgets::PushableWidget;

// The state slots of the five pushable states and the piece each adds to
// the base image name, in the order they are asked for.
struct CStatePiece
{
  // Slot index handed to SetImage together with the image found for this state.
  int state;
  // Null for the normal state, whose image goes by the base name alone. Pieces drops a null, so
  // the loops need no special case for it.
  const char* suffix;
};
constexpr CStatePiece kPushableStates[] = {{Pushable::kNormal, nullptr},
                                           {Pushable::kDisabled, "_disabled"},
                                           {Pushable::kHovered, "_hover"},
                                           {Pushable::kFocused, "_focus"},
                                           {Pushable::kPushed, "_pushed"}};
// A slider's and a meter's track and thumb have no pushed image.
constexpr CStatePiece kTrackStates[] = {{Pushable::kNormal, nullptr},
                                        {Pushable::kDisabled, "_disabled"},
                                        {Pushable::kHovered, "_hover"},
                                        {Pushable::kFocused, "_focus"}};

// Builds the list of name parts that ReadImage and ReadMouseMask take. A null middle or suffix is
// left out, so a caller with one optional part can pass it in either place. For example, "image",
// "_selected", "_hover" gives three parts, while "thumb_image", null, null gives just
// "thumb_image".
std::vector<const char*> Pieces(const char* base, const char* middle, const char* suffix)
{
  // The vector holds the bare pointers and copies no text, so the strings must outlive it. The
  // callers here pass literals or suffixes from constant tables, which do.
  std::vector<const char*> pieces{base};
  if (middle != nullptr)
    pieces.push_back(middle);
  if (suffix != nullptr)
    pieces.push_back(suffix);
  return pieces;
}

// The mouse settings every dragged control reads.
template <class Mouse>
void ReadWheelSettings(Mouse& mouse, const Containers::IConstNamedAttributes& attributes)
{
  // The wheel is reversed only on a match with "true". Any other text passes false to the setter.
  mouse.SetReverseMouseWheel(AttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  // 200 is the fallback handed to GetIntAttribute, in milliseconds as the attribute's name says.
  mouse.SetWheelEndCaptureDelay(Containers::GetIntAttribute(attributes, "mouse_wheel_end_capture_delay_ms", 200));
}

// Mouse and keyboard are separate objects that can each open the fine edit dialog, so one flag
// goes to both and they can't disagree.
template <class Mouse, class Keys>
void ReadFineEditDialog(Mouse& mouse, Keys& keys, const Containers::IConstNamedAttributes& attributes)
{
  // This tests for false, not for true, so the dialog stays enabled unless the skin clearly turns
  // it off.
  const bool enabled = !IsAttributeFalse(attributes, "fine_edit_dialog_enabled");
  mouse.SetFineEditEnabled(enabled);
  keys.SetFineEditEnabled(enabled);
}
} // namespace

// Publishes the button's loop setting under the element's id, through a getter and a setter that
// work on the button itself. It must run after SetLoop, because the value the button holds at the
// time of the call is registered as the starting value.
template <class Button>
bool CSkinUIElementsHandler::ExposeLoop(Button& button, const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  // An element without an id has no name to publish under. That is normal and not an error, so the
  // caller's result stays true.
  if (id == nullptr || *id == '\0')
    return true;
  // The two lambdas copy this plain pointer and own nothing, so the button has to exist for as
  // long as either can be called.
  auto* target = &button;
  // The boolean travels as a number from 0 to 1, and the names "false;true" follow that order. The
  // setter takes any nonzero value as true, so writing 0.5 turns the loop on and the getter then
  // answers 1.0.
  return ExposeParam(
      m_modelFactory, id, attributes,
      {"loop", "Loop", CExposedParam::kObject, DataModel::Objects::kBoolean, 0, 1, button.IsLoop() ? 1.0 : 0.0,
       "false;true"},
      [target] { return target->IsLoop() ? 1.0 : 0.0; }, [target](double value) { target->SetLoop(value != 0); });
}

// Ties each element name to the method that builds its widget. A new element of this kind needs a
// row in the table and a start method with the same signature.
void CSkinUIElementsHandler::RegisterParamWidgetElements()
{
  using H = CSkinUIElementsHandler;
  // The names are the exact element names looked up in the skin, so changing one here breaks skins
  // that use it.
  const std::pair<const char*, bool (H::*)(const Attributes&)> elements[] = {
      {"IMAGE", &H::StartImage},
      {"IMAGE_PARAM_BUTTON", &H::StartImageParamButton},
      {"INVISIBLE_PARAM_BUTTON", &H::StartInvisibleParamButton},
      {"IMAGE_PARAM_TOGGLE_SWITCH", &H::StartImageParamToggleSwitch},
      {"INVISIBLE_PARAM_TOGGLE_SWITCH", &H::StartInvisibleParamToggleSwitch},
      {"IMAGE_PARAM_SLIDER", &H::StartImageParamSlider},
      {"INVISIBLE_PARAM_SLIDER", &H::StartInvisibleParamSlider},
      {"IMAGE_PARAM_KNOB", &H::StartImageParamKnob},
      {"INVISIBLE_PARAM_KNOB", &H::StartInvisibleParamKnob},
      {"IMAGE_PARAM_METER", &H::StartImageParamMeter},
      {"IMAGE_PARAM_LINEAR_METER", &H::StartImageParamLinearMeter},
      {"IMAGE_PARAM_MENU_BUTTON", &H::StartImageParamMenuButton},
      {"INVISIBLE_PARAM_MENU_BUTTON", &H::StartInvisibleParamMenuButton},
  };
  for (const auto& [name, start] : elements)
  {
    // Each name has its own start method but all share one end method, as the start methods do all
    // the work that differs between elements. The two are registered as a pair for every row.
    AddStart(name, start);
    AddEnd(name, &H::EndWidgetElement);
  }
}

// Builds a plain picture with no parameter behind it. If no image is found the widget is still
// created and finished like the others, just without a picture set.
bool CSkinUIElementsHandler::StartImage(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  // The widget is held by a raw pointer until ReadWidgetAttributes receives it on the last line.
  // The other start methods work the same way, so none of them returns early in between: that
  // would drop the only local pointer to the new widget. Problems are gathered in a result flag
  // instead.
  auto* widget = new GUI::LightWidgets::CBitmapLightWidget();
  Graphics::CImageGraphics& graphics = widget->GetImageGraphics();
  if (Graphics::ISharedImageResource* image = ReadImage(attributes, "image"))
    graphics.SetImage(image, ReadMouseMask(attributes, "image"));
  // Kept in a variable because it is needed twice: for the fill mode here and as an argument of
  // ReadWidgetAttributes below.
  const bool repeat = IsAttributeTrue(attributes, "repeat");
  if (repeat)
    graphics.SetFillMode(Graphics::CImageGraphics::kFillRepeat);
  // Stretch is tested last, so if both attributes are true the fill mode ends as stretch, while
  // repeat is still passed on as true.
  if (IsAttributeTrue(attributes, "stretch"))
    graphics.SetFillMode(Graphics::CImageGraphics::kFillStretch);
  // The image's own size is applied first and the attributes second, so that a size given in the
  // skin has the last word.
  graphics.SetSizeFromFirstImage();
  SetGraphicsSize(graphics, attributes);
  // The third argument is true for elements that take user input and false for this one and the
  // meters. The fourth is true for the invisible widgets, which have no image to take a size from,
  // and here for a repeated image.
  return ReadWidgetAttributes(widget, attributes, false, repeat, true, true, true);
}

namespace {
// The five state strips of a knob or a parameter button, sized to one frame.
// Each with the mouse mask of the same pieces.
template <class Strip, class Reader, class MaskReader>
void ReadStripImages(Strip& strip, Reader read, MaskReader readMask)
{
  // A state whose image isn't found is skipped and its slot left as it was. The mask is looked up
  // only once there is an image to go with it.
  for (const CStatePiece& piece : kPushableStates)
    if (Graphics::ISharedImageResource* image = read(piece.suffix))
      strip.SetImage(piece.state, image, readMask(piece.suffix));
  // Sizing comes after the loop because it needs the images. It also depends on the number of
  // frames and the strip's direction, so both callers set those before calling this function.
  strip.SizeToImages();
}
} // namespace

bool CSkinUIElementsHandler::StartImageParamButton(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* button = new Widgets::CGUIImageParamButton(nullptr);
  // Connects the control to the parameter named by "param_id". The button and its control exist
  // from here on, and the steps below only configure them.
  ConnectParamControl("param_id", button->GetControl(), attributes);
  Widgets::CParamKnobGraphics& strip = button->GetStripGraphics();
  // Two frames are assumed if the skin gives no count. The count must be set before
  // ReadStripImages, which sizes the strip to a single frame.
  strip.SetImagesCount(Containers::GetIntAttribute(attributes, "images_count", 2));
  // Vertical is the default: only the exact value "horizontal" changes it.
  strip.SetStripVertical(!AttributeEquals(attributes, "image_orientation", "horizontal"));
  // Looping is on unless switched off. This has to come before ExposeLoop, which registers the
  // current setting as the starting value.
  button->SetLoop(!IsAttributeFalse(attributes, "loop"));
  button->GetUserControl().SetResetModifierKey(ReadResetModifier(attributes));
  bool result = ReadParamControlAttributes(button->GetControl(), attributes);
  // The call stands to the left of && on purpose. With result first, an earlier failure would skip
  // the call and leave the widget partly configured. Written this way each step runs, and one
  // failure still makes the final result false.
  result = ReadDefaultKeys(button->GetUserControl(), attributes) && result;
  // The state suffix is passed as the middle part, so the pushed state asks for "image" plus
  // "_pushed". Image and mask readers use the same parts and so stay matched.
  ReadStripImages(
      strip, [&](const char* suffix) { return ReadImage(attributes, Pieces("image", suffix, nullptr)); },
      [&](const char* suffix) { return ReadMouseMask(attributes, Pieces("image", suffix, nullptr)); });
  result = ExposePushed(button->GetPushableState(), attributes) && result;
  result = ExposeLoop(*button, attributes) && result;
  return ReadWidgetAttributes(button, attributes, true, false, true, true, true) && result;
}

// Same control setup as the image button, but with no strip to load: the hit area's size comes
// from SetGraphicsSize alone.
bool CSkinUIElementsHandler::StartInvisibleParamButton(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* button = new Widgets::CGUIInvisibleParamButton(nullptr);
  ConnectParamControl("param_id", button->GetControl(), attributes);
  button->SetLoop(!IsAttributeFalse(attributes, "loop"));
  bool result = ReadParamControlAttributes(button->GetControl(), attributes);
  result = ReadDefaultKeys(button->GetUserControl(), attributes) && result;
  SetGraphicsSize(*button->GetGraphics(), attributes);
  result = ExposePushed(button->GetPushableState(), attributes) && result;
  result = ExposeLoop(*button, attributes) && result;
  return ReadWidgetAttributes(button, attributes, true, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartImageParamToggleSwitch(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* toggle = new Widgets::CGUIImageParamToggleSwitch(nullptr);
  bool result = ReadParamControlAttributes(toggle->GetControl(), attributes);
  // A toggle's default keys belong to the key switch inside its user control, not to the user
  // control itself as with the parameter buttons.
  result = ReadDefaultKeys(toggle->GetUserControl().GetKeysSwitch(), attributes) && result;
  // In both toggle switches the control's attributes are read before the parameter is connected.
  // The parameter buttons, sliders meters and knobs connect first.
  ConnectParamControl("param_id", toggle->GetControl(), attributes);
  // The toggle has one image per state and no strip of frames, so it uses the same reader as the
  // image menu button and needs no frame count.
  ReadStateImages(toggle->GetImages(), attributes);
  result = ExposePushed(toggle->GetPushableState(), attributes) && result;
  return ReadWidgetAttributes(toggle, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartInvisibleParamToggleSwitch(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* toggle = new Widgets::CGUIInvisibleParamToggleSwitch(nullptr);
  bool result = ReadParamControlAttributes(toggle->GetControl(), attributes);
  result = ReadDefaultKeys(toggle->GetUserControl().GetKeysSwitch(), attributes) && result;
  ConnectParamControl("param_id", toggle->GetControl(), attributes);
  // Takes the place of the image loading in the image toggle, as this graphics object has no image
  // to measure.
  SetGraphicsSize(*toggle->GetGraphics(), attributes);
  result = ExposePushed(toggle->GetPushableState(), attributes) && result;
  return ReadWidgetAttributes(toggle, attributes, true, true, true, true, true) && result;
}

// Builds a slider from a track, a selected track and a thumb. The control side is set up first,
// then the geometry, then the images, and the sizes last because they depend on all of these.
bool CSkinUIElementsHandler::StartImageParamSlider(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* slider = new Widgets::CSkinLinearParamSlider(nullptr, m_modelFactory.GetTimerProvider());
  Widgets::CParamSliderMouseTarget& mouse = slider->GetMouseControl();
  mouse.SetWheelEndCaptureDelay(Containers::GetIntAttribute(attributes, "mouse_wheel_end_capture_delay_ms", 200));
  ReadFineEditDialog(mouse, slider->GetKeyboardControl(), attributes);
  ConnectParamControl("param_id", slider->GetControl(), attributes);
  slider->SetHorizontal(AttributeEquals(attributes, "orientation", "horizontal"));
  mouse.SetResetModifierKey(ReadResetModifier(attributes));
  mouse.SetReverseMouseWheel(AttributeEquals(attributes, "reverse_mouse_wheel", "true"));
  bool result = ReadDefaultKeys(slider->GetKeyboardControl(), attributes);
  result = ReadParamControlAttributes(slider->GetControl(), attributes) && result;

  // Converts lengths given in image pixels to screen pixels. With a pixel scale of 2 and an
  // image_scaling of 0.5 the factor is 1, so a margin_before of 10 stays 10. With 1.5 and 1.0 it
  // becomes 15.
  const double factor = PixelScale() * Containers::GetDoubleAttribute(attributes, "image_scaling", 1.0);
  Widgets::CSkinParamLinearSliderGraphics& graphics = slider->GetSliderGraphics();
  Widgets::CMultiBitmapLinearDrawer& track = graphics.GetTrack();
  track.SetMarginBefore(RoundHalfAway(Containers::GetIntAttribute(attributes, "margin_before", 0) * factor));
  track.SetMarginAfter(RoundHalfAway(Containers::GetIntAttribute(attributes, "margin_after", 0) * factor));
  // Here -1 means that no centre was given, and it must reach the graphics unscaled: at a factor
  // of 2 it would turn into -2 and no longer be recognised as the marker. A real value such as
  // 12.5 becomes 25 at that factor. It isn't rounded, unlike the margins.
  const auto centre = [&](const char* name) {
    const double value = Containers::GetDoubleAttribute(attributes, name, -1);
    return value == -1 ? -1.0 : value * factor;
  };
  graphics.SetTrackCenter(centre("h_center"), centre("v_center"));
  graphics.SetThumbCenter(centre("thumb_h_center"), centre("thumb_v_center"));
  // One pass per state fills the same slot in three catalogs: track, selected track and thumb.
  // Each may lack an image for a state without affecting the others.
  for (const CStatePiece& piece : kTrackStates)
  {
    // The catalog is a generic parameter so that one lambda can serve the track's catalogs and the
    // thumb's.
    const auto read = [&](const std::vector<const char*>& pieces, auto& catalog) {
      if (auto* image = ReadImage(attributes, pieces))
        catalog.SetImage(piece.state, image, ReadMouseMask(attributes, pieces));
    };
    read(Pieces("image", piece.suffix, nullptr), track.GetNormalImages());
    // "_selected" comes before the state, so the hover image of the selected track is asked for as
    // "image", "_selected", "_hover".
    read(Pieces("image", "_selected", piece.suffix), track.GetSelectedImages());
    read(Pieces("thumb_image", piece.suffix, nullptr), graphics.GetThumb().GetCatalog());
  }
  // The order matters. Track and thumb take their sizes from their images, ComputeSize then works
  // out the whole from them, and SetGraphicsSize applies the skin's own size last.
  track.SizeToImages();
  graphics.GetThumb().SizeToImages();
  graphics.SetSize(graphics.ComputeSize());
  SetGraphicsSize(graphics, attributes);
  // A result of -1 means no range was given, and the slider then keeps the one it was built with.
  if (const int range = ReadScaledPixels(attributes, "pixel_range"); range != -1)
    slider->SetPixelRange(range);
  result = ExposePushed(slider->GetPushableState(), attributes) && result;
  return ReadWidgetAttributes(slider, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartInvisibleParamSlider(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* slider = new Widgets::CGUIInvisibleParamLinearSlider(nullptr, m_modelFactory.GetTimerProvider());
  Widgets::CParamSliderMouseTarget& mouse = slider->GetMouseControl();
  ReadFineEditDialog(mouse, slider->GetKeyboardControl(), attributes);
  ConnectParamControl("param_id", slider->GetControl(), attributes);
  // With no track to lay out, orientation only sets the direction of the drag here. The image
  // slider passes it to SetHorizontal instead.
  slider->SetHorizontalDrag(AttributeEquals(attributes, "orientation", "horizontal"));
  mouse.SetResetModifierKey(ReadResetModifier(attributes));
  ReadWheelSettings(mouse, attributes);
  bool result = ReadParamControlAttributes(slider->GetControl(), attributes);
  result = ReadDefaultKeys(slider->GetKeyboardControl(), attributes) && result;
  SetGraphicsSize(*slider->GetGraphics(), attributes);
  // As in the image slider, -1 leaves the built-in range alone.
  if (const int range = ReadScaledPixels(attributes, "pixel_range"); range != -1)
    slider->SetPixelRange(range);
  result = ExposePushed(slider->GetPushableState(), attributes) && result;
  return ReadWidgetAttributes(slider, attributes, true, true, true, true, true) && result;
}

// The control half of both knobs. It needs only the accessors the two classes have in common and
// touches no graphics, so each caller adds its images or size afterwards. The caller must also
// merge the returned flag into its own result.
template <class Knob>
bool CSkinUIElementsHandler::ReadKnobControlAttributes(Knob& knob, const Attributes& attributes)
{
  Widgets::CParamKnobMouseControl& mouse = knob.GetMouseControl();
  ReadFineEditDialog(mouse, knob.GetKeyboardControl(), attributes);
  ConnectParamControl("param_id", knob.GetControl(), attributes);
  bool result = ReadParamControlAttributes(knob.GetControl(), attributes);
  result = ReadDefaultKeys(knob.GetKeyboardControl(), attributes) && result;
  if (const int range = ReadScaledPixels(attributes, "pixel_range"); range != -1)
    knob.SetPixelRange(range);
  mouse.SetResetModifierKey(ReadResetModifier(attributes));
  ReadWheelSettings(mouse, attributes);
  // This is the direction of the drag, not of the film strip. The image knob reads the strip's
  // direction from "image_orientation", so the two can differ.
  knob.SetHorizontalDrag(AttributeEquals(attributes, "orientation", "horizontal"));
  return result;
}

bool CSkinUIElementsHandler::StartImageParamKnob(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* knob = new Widgets::CGUIImageParamKnob(nullptr, m_modelFactory.GetTimerProvider());
  // The flag starts from the shared control setup, and the later steps can only turn it from true
  // to false.
  bool result = ReadKnobControlAttributes(*knob, attributes);
  Widgets::CParamKnobGraphics& strip = knob->GetKnobGraphics();
  // As with the image button, count and direction must be known before ReadStripImages sizes the
  // strip to one frame.
  strip.SetImagesCount(Containers::GetIntAttribute(attributes, "images_count", 2));
  strip.SetStripVertical(!AttributeEquals(attributes, "image_orientation", "horizontal"));
  ReadStripImages(
      strip, [&](const char* suffix) { return ReadImage(attributes, Pieces("image", suffix, nullptr)); },
      [&](const char* suffix) { return ReadMouseMask(attributes, Pieces("image", suffix, nullptr)); });
  result = ExposePushed(knob->GetPushableState(), attributes) && result;
  return ReadWidgetAttributes(knob, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartInvisibleParamKnob(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* knob = new Widgets::CGUIInvisibleParamKnob(nullptr, m_modelFactory.GetTimerProvider());
  bool result = ReadKnobControlAttributes(*knob, attributes);
  // The hit area has no image, so its size comes from the attributes.
  SetGraphicsSize(*knob->GetGraphics(), attributes);
  result = ExposePushed(knob->GetPushableState(), attributes) && result;
  return ReadWidgetAttributes(knob, attributes, true, true, true, true, true) && result;
}

// A meter only shows its parameter. It is connected through a viewer instead of a control, and it
// reads no keys, mouse settings or reset modifier and publishes no pushed state.
bool CSkinUIElementsHandler::StartImageParamMeter(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* meter = new Widgets::CGUIImageParamMeter(nullptr);
  ConnectParamViewer("param_id", meter->GetViewer(), attributes);
  Widgets::CGUIImageParamMeterGraphics& strip = meter->GetMeterGraphics();
  strip.SetImagesCount(Containers::GetIntAttribute(attributes, "images_count", 2));
  strip.SetStripVertical(!AttributeEquals(attributes, "image_orientation", "horizontal"));
  bool result = ReadParamViewerAttributes(meter->GetViewer(), attributes);
  // The meter's two strips: active (1) and inactive (0).
  if (auto* image = ReadImage(attributes, "image"))
    strip.SetImage(1, image, nullptr);
  // The slots are plain 1 and 0 here, not the pushable states, though the inactive strip uses the
  // same "_disabled" suffix. The mask is null for both.
  if (auto* image = ReadImage(attributes, Pieces("image", "_disabled", nullptr)))
    strip.SetImage(0, image, nullptr);
  // Must follow the frame count, the direction and both images, since the size of a frame depends
  // on them.
  strip.SizeToImages();
  return ReadWidgetAttributes(meter, attributes, false, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartImageParamLinearMeter(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* meter = new Widgets::CGUIImageParamLinearMeter(nullptr);
  ConnectParamViewer("param_id", meter->GetViewer(), attributes);
  Widgets::CGUIImageParamLinearMeterGraphics& graphics = meter->GetMeterGraphics();
  Widgets::CMultiBitmapLinearDrawer& track = graphics.GetTrack();
  track.SetHorizontal(AttributeEquals(attributes, "orientation", "horizontal"));
  bool result = ReadParamViewerAttributes(meter->GetViewer(), attributes);
  // Margins are scaled by the pixel scale alone. Unlike the image slider, this element reads no
  // "image_scaling".
  const double scale = PixelScale();
  track.SetMarginBefore(RoundHalfAway(Containers::GetIntAttribute(attributes, "margin_before", 0) * scale));
  track.SetMarginAfter(RoundHalfAway(Containers::GetIntAttribute(attributes, "margin_after", 0) * scale));
  // Pairs each slot with its suffix: 1 is active and has none, 0 is inactive. For slot 0 the loop
  // asks for "image" with "_disabled", "image" with "_selected" and "_disabled", and "thumb_image"
  // with "_disabled".
  const std::pair<int, const char*> states[] = {{1, nullptr}, {0, "_disabled"}};
  for (const auto& [state, suffix] : states)
  {
    if (auto* image = ReadImage(attributes, Pieces("image", suffix, nullptr)))
      track.GetNormalImages().SetImage(state, image, nullptr);
    if (auto* image = ReadImage(attributes, Pieces("image", "_selected", suffix)))
      track.GetSelectedImages().SetImage(state, image, nullptr);
    if (auto* image = ReadImage(attributes, Pieces("thumb_image", suffix, nullptr)))
      graphics.GetThumb().GetCatalog().SetImage(state, image, nullptr);
  }
  // Same order as in the image slider: the parts first, then the whole computed from them, then
  // the skin's own size.
  track.SizeToImages();
  graphics.GetThumb().SizeToImages();
  graphics.SetSize(graphics.ComputeSize());
  SetGraphicsSize(graphics, attributes);
  return ReadWidgetAttributes(meter, attributes, false, false, true, true, true) && result;
}

namespace {
// The steps both menu buttons share, up to their images or size.
template <class Button>
bool ReadMenuButtonSettings(CSkinUIElementsHandler& handler, Button& button,
                            const Containers::IConstNamedAttributes& attributes)
{
  // The parameter belongs to the menu action, not to the button. The control, the value texts and
  // the display settings below are therefore reached through the action, while keys and wheel
  // settings go to the button's own parts.
  Widgets::CDropDownListButtonAction& menu = button.GetMenuAction();
  bool result = handler.ReadParamControlAttributes(menu.GetControl(), attributes);
  result = handler.ReadDefaultKeys(button.GetUserControl(), attributes) && result;
  // The empty prefix means the text settings are read under their plain names.
  result = handler.GetModelFactory().ReadContentAttributes(menu.GetDataToText(), attributes, "") && result;
  ReadWheelSettings(button.GetDropDownControl(), attributes);
  handler.ConnectParamControl("param_id", menu.GetControl(), attributes);
  // The display settings are optional. Without this attribute the config is neither read nor
  // connected, and the result isn't affected.
  if (attributes.GetValue("display_param_info_id") != nullptr)
  {
    // The same unprefixed settings describe the positions the menu shows.
    result = handler.ReadViewerConfigAttributes(menu.GetDisplayConfig(), attributes) && result;
    // Only the connection uses the "display_" prefix, which keeps this parameter apart from the
    // one in "param_id" that the menu changes.
    handler.ConnectParamViewerConfig(menu.GetDisplayConfig(), attributes, "display_");
  }
  return result;
}
} // namespace

bool CSkinUIElementsHandler::StartImageParamMenuButton(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* button = new Widgets::CGUIImageParamDropDownList(nullptr, m_modelFactory.GetTimerProvider(),
                                                         m_modelFactory.GetThreadInvoker());
  // The parameter, keys and texts are all settled here, so only images, the pushed state and the
  // common widget attributes remain.
  bool result = ReadMenuButtonSettings(*this, *button, attributes);
  ReadStateImages(button->GetImages(), attributes);
  result = ExposePushed(button->GetPushableState(), attributes) && result;
  return ReadWidgetAttributes(button, attributes, true, false, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartInvisibleParamMenuButton(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* button = new Widgets::CGUIInvisibleParamDropDownList(nullptr, m_modelFactory.GetTimerProvider(),
                                                             m_modelFactory.GetThreadInvoker());
  bool result = ReadMenuButtonSettings(*this, *button, attributes);
  // The one step that differs from the image menu button, apart from the fourth argument below: a
  // size from the attributes in place of state images.
  SetGraphicsSize(*button->GetGraphics(), attributes);
  result = ExposePushed(button->GetPushableState(), attributes) && result;
  return ReadWidgetAttributes(button, attributes, true, true, true, true, true) && result;
}
} // namespace Korva::AppEngine
