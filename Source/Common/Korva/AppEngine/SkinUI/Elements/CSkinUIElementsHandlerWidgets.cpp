// The readers every widget element shares: the inherited attributes, the
// graphics size, the placement of a light widget with its layout cell, the
// input attributes, and the exposures of a widget's cell and controls.
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/BlendModeFromName.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/FormatDouble.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/CoreUtilities/CEventProviderMux.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinUI/Connections/CDragSourcesConnect.h"
#include "Korva/AppEngine/SkinUI/Connections/CDropTargetsConnect.h"
#include "Korva/AppEngine/WidgetBindings/CModelDropTargetCapture.h"
#include "Korva/AppEngine/WidgetBindings/CModelDragSourceCapture.h"
#include "Korva/AppEngine/WidgetBindings/CWidgetKeyEventsWrapper.h"
#include "Korva/AppEngine/WidgetBindings/CWidgetMouseButtonsState.h"
#include "Korva/AppEngine/WidgetBindings/CWidgetMousePositionWrapper.h"
#include "Korva/AppEngine/WidgetBindings/CWidgetMouseWheelEventsWrapper.h"
#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/GUI/CWidgetLayoutCell.h"
#include "Korva/GUI/Interfaces/ICursor.h"
#include "Korva/GUI/Interfaces/IResourcesManager.h"
#include "Korva/GUI/Resources/CCursor.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/Graphics/Resources/IGraphicResourcesManager.h"
#include "Korva/Graphics/Resources/ISharedImageResource.h"
#include "Korva/Graphics/Text/CFontManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace Korva::AppEngine {
namespace {
using Containers::IsAttributeFalse;
using Containers::IsAttributeTrue;

// Treats a missing attribute and an empty one alike. Places where the two must differ compare with
// nullptr instead.
bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

} // namespace

// Computes what an element passes on to its children and pushes one font, one text colour and one
// escapement. There is no early return, so each call adds exactly one level to each of these
// stacks, and the element's end must take them off again.
void CSkinUIElementsHandler::ReadCommonAttributes(const Attributes& attributes, bool topLevel)
{
  // Set anew for each element, so a sibling's scaling does not leak in. When the read reports
  // failure the value goes back to 1, whatever the read left in it.
  m_elementScaling = 1.0;
  if (!m_parser->ReadDoubleOrFormula(attributes, "scaling", m_elementScaling))
    m_elementScaling = 1.0;
  const double scaleFactor = CurrentScaleFactor();
  // The parser variable holds the element's scaling times the current factor, so formulas in the
  // skin can use it: a scaling of 1.5 under a factor of 2 gives 3. It is set before the font
  // attributes are read.
  std::string factor;
  FormatDouble(m_elementScaling * scaleFactor, factor, false, false);
  m_parser->SetVariable("PIXEL_SCALE_FACTOR", factor.c_str());

  // Works on a copy of the inherited font, so changes made for this element do not reach its
  // parent or siblings.
  auto font = std::make_unique<Graphics::CSharedFont>(CurrentFont());
  const int inheritedMode = CurrentFontSizeMode();
  Graphics::IFontDescription& description = font->GetDescription();
  if (topLevel)
  {
    const Graphics::IFontDescription& defaults = Graphics::CFontManager::GetDefaultFontDescription();
    description.Assign(defaults);
    description.SetSize(RoundHalfAway(defaults.GetSize() * m_elementScaling * scaleFactor), defaults.GetSizeMode());
  }
  // For the top-level element this multiplies the scaling in a second time;
  // skins are drawn to that size, so it stays.
  if (m_elementScaling != 1.0)
    description.SetSize(RoundHalfAway(description.GetSize() * m_elementScaling), description.GetSizeMode());
  // Starts as the inherited mode and can be changed by ReadFontAttributes. The mode is pushed
  // together with the font because a size means nothing without it.
  int sizeMode = inheritedMode;
  ReadFontAttributes(*font, sizeMode, inheritedMode, attributes);
  PushFont(std::move(font), sizeMode);

  // The top-level element has nothing to inherit and starts from a system colour. Others start
  // from the enclosing element's colour, and text_color overrides either.
  Core::CColor colour = topLevel ? GUI::GetSystemColor(0) : CurrentTextColor();
  colour = Containers::GetColorAttribute(attributes, "text_color", colour);
  m_textColors.push_back(colour);
  m_escapements.push_back(Containers::GetDoubleAttribute(attributes, "font_escapement", CurrentEscapement()));
}

void CSkinUIElementsHandler::SetGraphicsSize(Graphics::I2DGraphics& graphics, const Attributes& attributes)
{
  // Whole skin units, as pixels between 0 and the largest widget size.
  const double width = std::trunc(Containers::GetStrictDoubleAttribute(attributes, "width", -1));
  // The fraction is dropped before scaling: 10.7 at a scale of 2 becomes 10, then 20 pixels. The
  // value -1 means that no size was given and keeps the graphics' current one, and so does -1.5,
  // which truncates to -1. Other negative sizes end up as 0 through the clamp.
  const double height = std::trunc(Containers::GetStrictDoubleAttribute(attributes, "height", -1));
  const char* widthText = attributes.GetValue("width");
  const char* heightText = attributes.GetValue("height");
  // Starts from the current size, so giving only one of width and height leaves the other alone.
  Core::C2DSize size = graphics.GetSize();
  const double scale = PixelScale();
  if (!IsEmpty(widthText) && width != -1)
    size.width = std::clamp(RoundHalfAway(width * scale), 0, kMaxPixelSize);
  if (!IsEmpty(heightText) && height != -1)
    size.height = std::clamp(RoundHalfAway(height * scale), 0, kMaxPixelSize);
  graphics.SetSize(size);
}

// Applies the attributes that light and native widgets share, then exposes some of them when the
// widget has an id. The exposures hold a reference to the widget, so it must live as long as they
// can be used.
bool CSkinUIElementsHandler::ReadInputAttributes(GUI::IWidgetBase& widget, const Attributes& attributes,
                                                 bool mouseSensitiveDefault)
{
  bool result = true;
  // The cursor is owned by this statement and deleted at its end, right after the widget has been
  // given it.
  if (const std::unique_ptr<GUI::ICursor> cursor(ReadCursorAttribute(attributes)); cursor != nullptr)
    widget.SetCursor(cursor.get());
  widget.Show(!IsAttributeFalse(attributes, "visible"));
  // For both focus settings a missing attribute leaves the widget's own default in place. Once
  // present, any value that is not false turns the setting on.
  if (attributes.GetValue("auto_focus") != nullptr)
    widget.SetAutoFocus(!IsAttributeFalse(attributes, "auto_focus"));
  if (attributes.GetValue("accept_focus") != nullptr)
    widget.SetAcceptFocus(!IsAttributeFalse(attributes, "accept_focus"));
  // A drag has to start with the mouse, so a widget with drag_source_ids is mouse sensitive unless
  // the skin says false. Without that, and without the caller's default, only an explicit true
  // makes it so.
  const bool dragSource = attributes.GetValue("drag_source_ids") != nullptr;
  if (mouseSensitiveDefault || dragSource)
    widget.SetMouseSensitive(!IsAttributeFalse(attributes, "mouse_sensitive"));
  else
    widget.SetMouseSensitive(IsAttributeTrue(attributes, "mouse_sensitive"));
  widget.SetEnabled(!IsAttributeFalse(attributes, "enabled"));
  const char* opacity = attributes.GetValue("opacity");
  if (!IsEmpty(opacity))
  {
    // With a percent sign the number is multiplied by 0.01, so 50 percent and 0.5 give the same
    // opacity. The clamp turns 150 percent into 1.
    double value = std::strchr(opacity, '%') != nullptr
                       ? Containers::GetDoubleAttribute(attributes, "opacity", 100.0) * 0.01
                       : Containers::GetDoubleAttribute(attributes, "opacity", 1.0);
    widget.SetOpacity(static_cast<float>(std::clamp(value, 0.0, 1.0)));
  }
  // Drag and drop are set up before the check for an id, since both work for a widget that has
  // none.
  result = ReadDragSource(widget, attributes) && result;
  result = ReadDropTarget(widget, attributes) && result;
  const char* id = attributes.GetValue("id");
  if (IsEmpty(id))
    return result;
  const std::string prefix = id;
  using DataModel::Objects::kBoolean;
  using DataModel::Objects::kReal;
  // The enabled exposure's result does not count, as for drags and drops.
  (void)ExposeParam(
      m_modelFactory, prefix, attributes,
      {"enabled", nullptr, CExposedParam::kObject, kBoolean, 0, 1, widget.IsEnabled() ? 1.0 : 0.0, "disabled;enabled"},
      [&widget] { return widget.IsEnabled() ? 1.0 : 0.0; }, [&widget](double value) { widget.SetEnabled(value != 0); });
  result = ExposeParam(
               m_modelFactory, prefix, attributes,
               {"opacity", nullptr, CExposedParam::kParameter, kReal, 0, 1, widget.GetOpacity()},
               [&widget] { return double(widget.GetOpacity()); },
               [&widget](double value) { widget.SetOpacity(static_cast<float>(std::clamp(value, 0.0, 1.0))); },
               &widget.GetOpacityChangedEvent()) &&
           result;
  // There is no setter: the skin can read and follow this value but not write it.
  result = ExposeParam(
               m_modelFactory, prefix, attributes,
               {"mouse_over", nullptr, CExposedParam::kObject, kBoolean, 0, 1, 0, nullptr, nullptr, true},
               [&widget] { return widget.IsMouseOver() ? 1.0 : 0.0; }, nullptr, &widget.GetMouseOverChangedEvent()) &&
           result;
  return result;
}

void CSkinUIElementsHandler::ReadBlendMode(GUI::ILightWidget& widget, const Attributes& attributes)
{
  // A missing attribute keeps the widget's current mode. An empty or unknown name still sets the
  // mode that the lookup returns and adds a warning.
  const char* name = attributes.GetValue("blend_mode");
  if (name == nullptr)
    return;
  bool found = false;
  widget.SetBlendMode(BlendModeFromName(name, &found));
  if (!found)
    Warning(std::string("'") + name + "': unknown blend mode. Using src_over instead.");
}

// Places a light widget in one of two ways. It goes into the light parent, or becomes a light root
// when no native widget encloses it; otherwise it is wrapped in a native adapter. With a native
// parent, system_widget="true" or a state outside light mode forces the adapter even when there is
// a light parent.
bool CSkinUIElementsHandler::ReadWidgetAttributes(GUI::ILightWidget* widget, const Attributes& attributes,
                                                  bool mouseSensitiveDefault, bool autoSize, bool fitWidth,
                                                  bool fitHeight, bool owned)
{
  const CParents parents = CurrentParents();
  GUI::ILightWidget* parent = parents.lightWidget;
  const bool asLightChild = parent != nullptr && m_state.lightMode && !IsAttributeTrue(attributes, "system_widget");
  if (asLightChild || parents.systemWidget == nullptr)
  {
    // A light child, or the light root of a skin shown in a light host.
    const char* buffered = attributes.GetValue("buffered") != nullptr ? attributes.GetValue("buffered")
                                                                      : attributes.GetValue("anti_flicker");
    if (buffered != nullptr)
      widget->SetBuffered(std::strcmp(buffered, "true") == 0 || std::strcmp(buffered, "1") == 0);
    ReadBlendMode(*widget, attributes);
    // The mouse objects are exposed only if the input attributes were read without failure.
    // Placement, layout cell and parent level below are done in either case.
    bool result = ReadInputAttributes(*widget, attributes, mouseSensitiveDefault);
    if (result)
      result = ExposeMouseObjects(*widget, attributes);
    // A widget that already has a parent is left where it is. The last light child of this level
    // is passed along to keep the sibling order. A widget with no light parent goes to the skin if
    // it is owned; if it is not, its owner has to keep it.
    if (parent != nullptr && widget->GetParent() == nullptr)
      parent->InsertChild(widget, owned, CurrentLastChildren().lightWidget);
    else if (owned && widget->GetParent() == nullptr)
      m_skin->AddLightWidget(widget);
    // The call stands before "&& result", so the cell is made even after an earlier failure.
    result = CreateLightWidgetLayoutCell(*widget, attributes, autoSize, fitWidth, fitHeight) != nullptr && result;
    // The new level starts without a last light child, because the previous sibling belongs to the
    // parent's list. The other entries carry over, since the window, native widget and tooltip
    // stay the same. The level is pushed on failure too.
    CLastChildren last = CurrentLastChildren();
    last.lightWidget = nullptr;
    PushParents({parents.window, parents.systemWidget, widget, parents.tooltip}, last);
    return result;
  }
  // Inside a native widget with no light parent: the widget gets a native
  // adapter of its own, opened in that widget with the skin.
  auto* adapter = new GUI::CLightWidgetAdapter(widget, owned);
  m_skin->AddWidget(adapter);
  const bool read = ReadSystemWidgetAttributes(*adapter, attributes, true);
  // Placement is called first in the expression, so it happens even if reading the attributes
  // failed.
  return PlaceSystemWidget(*adapter, widget, attributes, autoSize, fitWidth, fitHeight, true, true) && read;
}

// Creates the cell that gives a light widget its place in the layout and adds it to the current
// container. A null result reports that a step failed, not that no cell was created;
// ReadWidgetAttributes uses it only as a success flag.
Layout::ILayoutCell* CSkinUIElementsHandler::CreateLightWidgetLayoutCell(GUI::ILightWidget& widget,
                                                                         const Attributes& attributes, bool autoSize,
                                                                         bool fitWidth, bool fitHeight)
{
  const int layoutType =
      Containers::AttributeEquals(attributes, "layout_type", "row")
          ? Layout::kLayoutHorizontal
          : (Containers::AttributeEquals(attributes, "layout_type", "layer_stack") ? Layout::kLayoutStack
                                                                                   : Layout::kLayoutVertical);
  // The common margin is the fallback for each direction: margin 5 with h_margin 8 gives 8
  // horizontally and 5 vertically.
  const int margin = Containers::GetIntAttribute(attributes, "margin", 0);
  auto* cell = new GUI::CLightWidgetLayoutCell(&widget, Containers::GetIntAttribute(attributes, "h_margin", margin),
                                               Containers::GetIntAttribute(attributes, "v_margin", margin),
                                               Containers::GetIntAttribute(attributes, "spacing", 0),
                                               static_cast<Layout::ELayoutType>(layoutType));
  // Without a fit the cell follows the widget's own size (in its units);
  // a fit turns the widget's pixels back into skin units once.
  const double scale = PixelScale();
  const Core::C2DSize pixels = widget.GetSize();
  // A widget 300 pixels wide at a scale of 2 gets an explicit width of 150 units. A scale of 0
  // gives 0 instead of a division by zero.
  if (fitWidth)
    cell->SetExplicitWidth(scale > 0 ? RoundHalfAway(pixels.width / scale) : 0);
  if (fitHeight)
    cell->SetExplicitHeight(scale > 0 ? RoundHalfAway(pixels.height / scale) : 0);
  cell->SetAutoWidth(false);
  cell->SetAutoHeight(false);
  if (autoSize)
  {
    // With autoSize, a direction is automatic only while the skin gives no size for it, and a
    // written -1 counts as none. An element with only a width therefore keeps that width and has
    // an automatic height.
    cell->SetAutoWidth(Containers::GetDoubleAttribute(attributes, "width", -1) == -1);
    cell->SetAutoHeight(Containers::GetDoubleAttribute(attributes, "height", -1) == -1);
  }
  if (IsAttributeTrue(attributes, "enable_resize"))
    cell->SetResizeEnabled(true);
  bool result = ReadGroupCellAttributes(*cell, attributes);
  result = AddLayoutCell(cell, attributes) && result;
  const char* id = attributes.GetValue("id");
  if (!IsEmpty(id) && result)
  {
    const std::string name = std::string(id) + ".visible";
    // This switches the cell, not the widget: the visible attribute read in ReadInputAttributes
    // acts on the widget itself. The exposure is made only for a cell that was added successfully.
    result = ExposeParam(
        m_modelFactory, id, attributes,
        {"visible", name.c_str(), CExposedParam::kObject, DataModel::Objects::kBoolean, 0, 1,
         cell->IsVisible() ? 1.0 : 0.0, "Hide;Show"},
        [cell] { return cell->IsVisible() ? 1.0 : 0.0; }, [cell](double value) { cell->SetVisible(value != 0); });
  }
  return result ? cell : nullptr;
}

// Exposes a control's position and whether the user holds it. The prefix keeps several controls of
// one element apart: the id "pad" with the prefix "x_" gives "pad.x_value" and "pad.x_capturing".
// The control is held by reference and must outlive the exposures.
bool CSkinUIElementsHandler::ExposeControlState(DataModel::Controls::CParamControl& control,
                                                const Attributes& attributes, const char* prefix)
{
  const char* id = attributes.GetValue("id");
  if (IsEmpty(id))
    return true;
  const std::string base = prefix != nullptr ? prefix : "";
  const std::string valueName = std::string(id) + "." + base + "value";
  const std::string capturingName = std::string(id) + "." + base + "capturing";
  const std::string valueProperty = base + "value";
  const std::string capturingProperty = base + "capturing";
  // The position is a real number over 0..1: an integer would only ever
  // show the two ends.
  bool result = ExposeParam(
      m_modelFactory, id, attributes,
      {valueProperty.c_str(), valueName.c_str(), CExposedParam::kObject, DataModel::Objects::kReal, 0, 1,
       control.GetPosition(), nullptr, nullptr, false, "value."},
      [&control] { return control.GetPosition(); },
      [&control](double value) { control.SetPosition(std::clamp(value, 0.0, 1.0)); },
      &control.GetPositionChangedEvent(), &control);
  if (IsReferenced(capturingName))
  {
    // An exposure takes a single changed event, but capturing changes at both the beginning and
    // the end of a gesture, so the two events are joined. The joined event is owned by the model
    // and built only when the skin refers to the value.
    auto* changed = new CoreUtilities::CEventProviderMux(control.GetBeginCaptureEvent(), control.GetEndCaptureEvent());
    m_modelFactory.GetModel().AddOwnedObject(
        new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(changed));
    result = ExposeParam(
                 m_modelFactory, id, attributes,
                 {capturingProperty.c_str(), capturingName.c_str(), CExposedParam::kObject,
                  DataModel::Objects::kBoolean, 0, 1, 0, nullptr, nullptr, true, "capturing."},
                 [&control] { return control.IsCapturing() ? 1.0 : 0.0; }, nullptr, changed) &&
             result;
  }
  return result;
}
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// Whether a file of this kind carries its own transparency (no mask file).
bool HasOwnTransparency(const char* path)
{
  // Compares from the last dot and ignores case, so "knob.PNG" counts. In "set.png/knob" the text
  // after the last dot runs on into the file name and does not match.
  const char* dot = std::strrchr(path, '.');
  return dot != nullptr && (strcasecmp(dot, ".png") == 0 || strcasecmp(dot, ".svg") == 0);
}

// The path with insertion before the extension of its file name.
std::string WithInsertion(const std::string& path, const char* insertion)
{
  // A dot counts only after the last slash. With "_mask", "img/knob.png" becomes
  // "img/knob_mask.png", while "v1.2/knob", whose dot belongs to the folder, becomes
  // "v1.2/knob_mask".
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return path + insertion;
  return path.substr(0, dot) + insertion + path.substr(dot);
}

// The position in this table is the number passed to CCursor::Create, so the order must match the
// cursor kinds there. Names are compared with regard to case: "Ibeam" matches, "ibeam" does not.
const char* const kCursorNames[] = {"normal", "hand",         "cross",         "wait", "up",      "size",  "size_h",
                                    "size_v", "size_up_left", "size_up_right", "no",   "working", "Ibeam", "open_hand"};
} // namespace

Graphics::ISharedImageResource* CSkinUIElementsHandler::ReadImage(const Attributes& attributes, const char* name)
{
  // Returns null without any message when the attribute is missing or empty, so an optional image
  // costs nothing.
  if (m_resources == nullptr || IsEmpty(attributes.GetValue(name)))
    return nullptr;
  return ReadImage(attributes, std::vector<const char*>{name});
}

namespace {
// Null pieces are skipped, so a caller can pass an optional prefix as it is.
std::string JoinedPieces(const std::vector<const char*>& pieces)
{
  std::string name;
  for (const char* piece : pieces)
    name += piece != nullptr ? piece : "";
  return name;
}
} // namespace

// Returns the mask file to use, or an empty string for none. The file beside the image is tried
// only when the attribute gives no file at all; a named file that is missing or refused is not
// replaced by it. Existence is tested first, so AcceptNamedFile is asked only about files that are
// there.
std::string CSkinUIElementsHandler::FindMaskPath(const Attributes& attributes, const std::string& imagePath,
                                                 const std::string& attribute, const char* insertion,
                                                 bool besideAnyImage)
{
  const std::unique_ptr<char[]> named(m_parser->GetFileAttribute(attributes, attribute.c_str()));
  std::string path = named != nullptr ? named.get() : "";
  if (named == nullptr && (besideAnyImage || !HasOwnTransparency(imagePath.c_str())))
    path = WithInsertion(imagePath, insertion);
  if (path.empty() || !m_parser->IsExistingFile(path.c_str()) || !m_parser->AcceptNamedFile(path.c_str()))
    return {};
  return path;
}

double CSkinUIElementsHandler::ImageScale(const Attributes& attributes)
{
  // The element's own image_scaling comes on top of the pixel scale: 2 with an image_scaling of
  // 0.5 loads the image at scale 1.
  return PixelScale() * Containers::GetDoubleAttribute(attributes, "image_scaling", 1.0);
}

Graphics::ISharedImageResource* CSkinUIElementsHandler::ReadImage(const Attributes& attributes,
                                                                  const std::vector<const char*>& pieces)
{
  if (m_resources == nullptr || pieces.empty())
    return nullptr;
  const std::unique_ptr<char[]> path(m_parser->FindImagePath(attributes, pieces));
  if (path == nullptr || !m_parser->IsExistingFile(path.get()) || !m_parser->AcceptNamedFile(path.get()))
    return nullptr;
  // The same scale goes to the image and its mask, and ReadMouseMask computes it the same way, so
  // that the three match in size.
  const double scale = ImageScale(attributes);
  Graphics::IGraphicResourcesManager& graphics = m_resources->GetGraphicResourcesManager();
  // A mask file named by "<name>_mask", else beside the image with "_mask"
  // before its extension; PNG and SVG images take none of the second kind.
  const std::string maskPath =
      IsDrawingMaskIgnored(attributes) ? std::string()
                                       : FindMaskPath(attributes, path.get(), JoinedPieces(pieces) + "_mask", "_mask", false);
  Graphics::ISharedImageResource* image = maskPath.empty()
                                              ? graphics.CreateImageResource(path.get(), scale)
                                              : graphics.CreateComposedImageResource(path.get(), maskPath.c_str(), scale);
  // The file is there and the skin may read it: it does not decode (a
  // damaged or mislabelled image of a shared skin). The skin stays usable
  // without it.
  if (image == nullptr)
    Warning(std::string(m_parser->GetCurrentElementName()) + ": the image '" + path.get() +
            "' could not be read (damaged or not an image); it is not drawn");
  return image;
}

bool CSkinUIElementsHandler::IsDrawingMaskIgnored(const Attributes& attributes)
{
  // Either spelling turns the drawing mask off. They differ for the mouse: ignore_mask_files also
  // drops the mouse mask file in ReadMouseMask, while ignore_mask_file leaves it in use.
  return IsAttributeTrue(attributes, "ignore_mask_files") || IsAttributeTrue(attributes, "ignore_mask_file");
}

// Finds which parts of an image take the mouse, trying three sources in order: a mouse mask file,
// the drawing mask, the image's own alpha. For "knob.png" that means "knob_mouse_mask.png" if it
// exists; "knob_mask.png" is not looked for beside a PNG, so the alpha comes next. Null means that
// no mask is made, as opaque_mouse_mask asks for.
Graphics::I2DDrawer* CSkinUIElementsHandler::ReadMouseMask(const Attributes& attributes,
                                                           const std::vector<const char*>& pieces)
{
  if (m_resources == nullptr || pieces.empty() || IsAttributeTrue(attributes, "opaque_mouse_mask"))
    return nullptr;
  const std::unique_ptr<char[]> path(m_parser->FindImagePath(attributes, pieces));
  // An image outside the skin's folders was reported when it was read.
  if (path == nullptr || !m_parser->IsExistingFile(path.get()) || !m_parser->IsInsideAllowedFolders(path.get()))
    return nullptr;
  const double scale = ImageScale(attributes);
  Graphics::IGraphicResourcesManager& graphics = m_resources->GetGraphicResourcesManager();
  const std::string name = JoinedPieces(pieces);
  const bool fileIgnored =
      IsAttributeTrue(attributes, "ignore_mask_files") || IsAttributeTrue(attributes, "ignore_mouse_mask_file");
  // A mouse mask file may stand beside any image: it draws nothing, it only
  // says where the widget takes the mouse (bright: it does).
  const std::string mousePath =
      fileIgnored ? std::string() : FindMaskPath(attributes, path.get(), name + "_mouse_mask", "_mouse_mask", true);
  if (!mousePath.empty())
    return graphics.CreateGrayBitmapResource(mousePath.c_str(), scale);
  // Otherwise the transparency the image is drawn with: its drawing mask's
  // brightness, or its own alpha (none for an opaque image).
  const std::string maskPath =
      IsDrawingMaskIgnored(attributes) ? std::string() : FindMaskPath(attributes, path.get(), name + "_mask", "_mask", false);
  if (!maskPath.empty())
    return graphics.CreateGrayBitmapResource(maskPath.c_str(), scale);
  return graphics.CreateAlphaBitmapResource(path.get(), scale);
}

// Returns a cursor that the caller must delete, or null to keep the default one. A name after
// "system::" picks a system cursor from the table; anything else is taken as a file path.
GUI::ICursor* CSkinUIElementsHandler::ReadCursorAttribute(const Attributes& attributes)
{
  const char* value = attributes.GetValue("cursor");
  if (IsEmpty(value))
    return nullptr;
  // The marker is searched for anywhere in the value, and the name is all that follows it:
  // "system::hand" gives "hand", which is kind 1.
  if (const char* system = std::strstr(value, "system::"))
  {
    const char* name = system + std::strlen("system::");
    for (int kind = 0; kind < static_cast<int>(std::size(kCursorNames)); ++kind)
      if (std::strcmp(name, kCursorNames[kind]) == 0)
        return GUI::CCursor::Create(kind);
    Warning(std::string("'") + name + "': unknown system cursor. Using default cursor instead.");
    return nullptr;
  }
  const std::unique_ptr<char[]> path(m_parser->GetFileAttribute(attributes, "cursor"));
  // A refused path returns without the warning below, which is for a cursor that could not be
  // loaded.
  if (path != nullptr && !m_parser->AcceptNamedFile(path.get()))
    return nullptr;
  // A missing resources manager, an unresolved path and a failed load all end in the same warning.
  // It names the path if there is one, else the attribute's text.
  GUI::ICursor* cursor = m_resources != nullptr && path != nullptr ? m_resources->GetCursor(path.get()) : nullptr;
  if (cursor == nullptr)
    Warning(std::string("'") + (path != nullptr ? path.get() : value) +
            "': could not load cursor. Using default cursor instead.");
  return cursor;
}
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
constexpr const char* kKeyNames =
    "character;Enter;Space;Tab;Esc;Shift;Alt;Cmd;Ctrl;ArrowUp;ArrowDown;ArrowLeft;ArrowRight;PgUp;PgDn;Insert;Delete;"
    "Backspace;F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;F11;F12;F13;F14;F15;F16;F17;F18;F19;F20;unknown";

// Gives the object to the model and returns the bare pointer for use in getters. Those pointers
// are valid as long as the model keeps its owned objects.
template <class T>
T* OwnedByModel(CSkinModel& model, T* object)
{
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(object));
  return object;
}
} // namespace

// Exposes a widget's mouse, key and focus state under its id. The trackers are created only for
// names the skin refers to, so other widgets do not carry them; the focus is offered for every
// widget with an id. The first failure ends the function.
bool CSkinUIElementsHandler::ExposeMouseObjects(GUI::ILightWidget& widget, const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  if (IsEmpty(id))
    return true;
  const std::string prefix = id;
  CSkinModel& model = m_modelFactory.GetModel();
  using DataModel::Objects::kBoolean;
  using DataModel::Objects::kReal;
  // The largest finite double. Used with both signs it leaves a coordinate practically without
  // limits.
  constexpr double kLargest = 1.7976931348623157e308;
  const bool position = IsReferenced(prefix + ".mouse_position.x") || IsReferenced(prefix + ".mouse_position.y");
  const bool screen =
      IsReferenced(prefix + ".mouse_screen_position.x") || IsReferenced(prefix + ".mouse_screen_position.y");
  if (position || screen)
  {
    // One tracker for both: positions in the widget in skin units (its
    // pixels over its scale), on the screen in pixels.
    const double scale = PixelScale() > 0 ? PixelScale() : 1.0;
    // One reference to any of the four coordinates is enough to create the tracker, and all four
    // are then offered to ExposeParam.
    auto* tracker = OwnedByModel(model, new CWidgetMousePositionWrapper(widget, scale));
    const auto coordinate = [&](const char* property, CGetter getter, Core::IEventProvider& changed) {
      return ExposeParam(
          m_modelFactory, prefix, attributes,
          {property, nullptr, CExposedParam::kParameter, kReal, -kLargest, kLargest, 0, nullptr, nullptr, true},
          std::move(getter), nullptr, &changed);
    };
    // The screen coordinates share the changed events of the widget coordinates, x with x and y
    // with y.
    if (!coordinate(
            "mouse_position.x", [tracker] { return tracker->GetX(); }, tracker->GetXChangedEvent()) ||
        !coordinate(
            "mouse_position.y", [tracker] { return tracker->GetY(); }, tracker->GetYChangedEvent()) ||
        !coordinate(
            "mouse_screen_position.x", [tracker] { return tracker->GetScreenX(); }, tracker->GetXChangedEvent()) ||
        !coordinate(
            "mouse_screen_position.y", [tracker] { return tracker->GetScreenY(); }, tracker->GetYChangedEvent()))
      return false;
  }
  if (IsReferenced(prefix + ".mouse_down"))
  {
    auto* buttons = OwnedByModel(model, new CWidgetMouseButtonsState(widget));
    if (!ExposeParam(
            m_modelFactory, prefix, attributes,
            {"mouse_down", nullptr, CExposedParam::kParameter, kReal, 0, 4, 0, nullptr, nullptr, true},
            [buttons] { return double(buttons->GetButtons()); }, nullptr, &buttons->GetChangedEvent()))
      return false;
  }
  const std::string wheelUp = prefix + ".mouse_wheel_up";
  const std::string wheelDown = prefix + ".mouse_wheel_down";
  if (IsReferenced(wheelUp) || IsReferenced(wheelDown))
  {
    // One wrapper serves both directions, but each event is added only if the skin refers to it.
    auto* wheel = OwnedByModel(model, new CWidgetMouseWheelEventsWrapper(widget));
    if ((IsReferenced(wheelUp) &&
         !model.AddEventProvider(wheelUp.c_str(), &wheel->GetWheelUpEvent(), &m_modelFactory.GetExposure(), 0)) ||
        (IsReferenced(wheelDown) &&
         !model.AddEventProvider(wheelDown.c_str(), &wheel->GetWheelDownEvent(), &m_modelFactory.GetExposure(), 0)))
      return false;
  }
  const std::string doubleClicked = prefix + ".mouse_double_clicked";
  if (IsReferenced(doubleClicked))
  {
    auto* clicks = OwnedByModel(model, new CWidgetMouseDoubleClickEventWrapper(widget));
    if (!model.AddEventProvider(doubleClicked.c_str(), &clicks->GetDoubleClickedEvent(), &m_modelFactory.GetExposure(),
                                0))
      return false;
  }
  // Runs once for presses and once for releases, each with a wrapper of its own. The check asks
  // about the event name alone, and its .characters and .key come along with it.
  for (const bool keyUp : {false, true})
  {
    const std::string event = prefix + (keyUp ? ".key_released" : ".key_pressed");
    if (!IsReferenced(event))
      continue;
    auto* keys = OwnedByModel(model, new CWidgetKeyEventsWrapper(widget, attributes.GetValue("handled_keys"), keyUp));
    if (!model.AddEventProvider(event.c_str(), &keys->GetKeyEvent(), &m_modelFactory.GetExposure(), 0))
      return false;
    if (!ExposeConstString(
            m_modelFactory, event + ".characters", [keys] { return std::string(keys->GetCharacters()); },
            &keys->GetCharactersChangedEvent()))
      return false;
    // Here the id is left out because ExposeParam receives it separately, whereas the characters
    // above are registered under their full name. For the id "pad" the two are
    // "pad.key_pressed.key" and "pad.key_pressed.characters".
    const std::string property = std::string(keyUp ? "key_released" : "key_pressed") + ".key";
    if (!ExposeParam(
            m_modelFactory, prefix, attributes,
            {property.c_str(), nullptr, CExposedParam::kParameter, DataModel::Objects::kInteger, 0, 38, 0, kKeyNames,
             nullptr, true},
            [keys] { return double(keys->GetKeyCode()); }, nullptr, &keys->GetKeyChangedEvent()))
      return false;
  }
  // Focus works both ways: writing a value other than 0 asks for the focus, and 0 gives it up.
  GUI::ILightWidget* w = &widget;
  return ExposeParam(
      m_modelFactory, prefix, attributes, {"focus", nullptr, CExposedParam::kParameter, kBoolean, 0, 1, 0},
      [w] { return w->HasFocus() ? 1.0 : 0.0; }, [w](double value) { w->SetFocus(value != 0); },
      &widget.GetFocusChangedEvent());
}
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// Takes a drag source off its widget when the skin is cleared, before the
// model that owns the source goes.
class CDetachDragSourceCommand : public Core::ICommand
{
public:
  CDetachDragSourceCommand(GUI::IWidgetBase& widget, GUI::IDragDropSource& source) : m_widget(widget), m_source(source)
  {}
  void Execute() override { (void)m_widget.RemoveDragSource(&m_source); }

private:
  // Neither is owned, so both must still exist when the skin runs its clear commands.
  GUI::IWidgetBase& m_widget;
  GUI::IDragDropSource& m_source;
};

// The bits of "copy", "move" and "link" in a ';' list; unknown items add
// nothing.
int DragOperationsOf(const char* text)
{
  // The text must not be null. Spaces and tabs around an item are ignored: "copy; link" gives 1 |
  // 4 = 5, and an empty text gives 0.
  int operations = 0;
  std::string list = text;
  std::size_t start = 0;
  while (start <= list.size())
  {
    // Without another semicolon, find returns npos and the minimum makes it the end of the list.
    // The start then moves one past the end, which stops the loop.
    const std::size_t end = std::min(list.find(';', start), list.size());
    std::string item = list.substr(start, end - start);
    const std::size_t first = item.find_first_not_of(" \t");
    const std::size_t last = item.find_last_not_of(" \t");
    item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
    operations |= item == "copy" ? 1 : (item == "move" ? 2 : (item == "link" ? 4 : 0));
    start = end + 1;
  }
  return operations;
}
} // namespace

// Makes the widget a source for dragging the objects named in drag_source_ids; an empty list makes
// none. The source belongs to the model, while the widget only refers to it, which is why a clear
// command has to detach it.
bool CSkinUIElementsHandler::ReadDragSource(GUI::IWidgetBase& widget, const Attributes& attributes)
{
  const char* ids = attributes.GetValue("drag_source_ids");
  if (IsEmpty(ids))
    return true;
  CSkinModel& model = m_modelFactory.GetModel();
  auto* source = OwnedByModel(model, new CModelDragSourceCapture());
  // A drag is a gesture of the skin: what a move resets afterwards is one
  // undo step with it.
  m_skin->AddCaptureSource(source);
  // Without the attribute the source keeps its own default. A list with no known word sets 0,
  // which is not the same thing.
  if (const char* operations = attributes.GetValue("drag_operations"))
    source->SetAllowedOperations(DragOperationsOf(operations));
  // Only a light widget has tree graphics to show as the drag image; for any other widget none is
  // set.
  if (auto* light = dynamic_cast<GUI::ILightWidget*>(&widget))
    source->SetDragImage(light->GetTreeGraphics());
  // The ids are not looked up here. The command carries them together with the source and the
  // widget, and makes the connection when the link commands run.
  m_modelFactory.AddLinkCommand(new CDragSourcesConnect(model, m_modelFactory.GetObjects(), m_log, *source, widget, ids,
                                                        attributes.GetValue("drag_applicative_types"),
                                                        attributes.GetValue("drag_context"),
                                                        !IsAttributeFalse(attributes, "reset_drag_source_on_move")));
  m_skin->AddClearCommand(new CDetachDragSourceCommand(widget, *source));
  // The source is already registered, linked and set to be detached at this point, so a widget
  // without an id still has it.
  const char* id = attributes.GetValue("id");
  if (IsEmpty(id))
    return true;
  using DataModel::Objects::kBoolean;
  using DataModel::Objects::kInteger;
  // The enabled exposure's result does not count, as for the widget's own.
  source->SetEnabled(!IsAttributeFalse(attributes, "drag_enabled"));
  (void)ExposeParam(
      m_modelFactory, id, attributes,
      {"drag_enabled", nullptr, CExposedParam::kObject, kBoolean, 0, 1, source->IsEnabled() ? 1.0 : 0.0,
       "disabled;enabled"},
      [source] { return source->IsEnabled() ? 1.0 : 0.0; }, [source](double value) { source->SetEnabled(value != 0); },
      &source->GetEnabledChangedEvent());
  // Both values are read-only for the skin. They are joined by &&, so drag_operation is not
  // exposed if dragging fails.
  return ExposeParam(
             m_modelFactory, id, attributes,
             {"dragging", nullptr, CExposedParam::kObject, kBoolean, 0, 1, 0, nullptr, nullptr, true},
             [source] { return source->IsDragging() ? 1.0 : 0.0; }, nullptr, &source->GetDraggingChangedEvent()) &&
         ExposeParam(
             m_modelFactory, id, attributes,
             {"drag_operation", nullptr, CExposedParam::kObject, kInteger, 0, 4, 0, nullptr, nullptr, true},
             [source] { return double(source->GetOperation()); }, nullptr, &source->GetOperationChangedEvent());
}
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// Takes a drop target off its widget when the skin is cleared.
class CDetachDropTargetCommand : public Core::ICommand
{
public:
  CDetachDropTargetCommand(GUI::IWidgetBase& widget, GUI::IDragDropTarget& target) : m_widget(widget), m_target(target)
  {}
  void Execute() override { (void)m_widget.RemoveDropTarget(&m_target); }

private:
  // As with the drag source, these are plain references that must still be valid when the skin is
  // cleared.
  GUI::IWidgetBase& m_widget;
  GUI::IDragDropTarget& m_target;
};
} // namespace

bool CSkinUIElementsHandler::ReadDropTarget(GUI::IWidgetBase& widget, const Attributes& attributes)
{
  const char* ids = attributes.GetValue("drop_target_ids");
  // Only a missing attribute ends here. Unlike in ReadDragSource, an empty list still creates a
  // target, and the file options below are passed to it all the same.
  if (ids == nullptr)
    return true;
  CSkinModel& model = m_modelFactory.GetModel();
  auto* target = OwnedByModel(model, new CModelDropTargetCapture());
  // A drop is a gesture of the skin, one undo step; unregistered, what it
  // changed went into the next gesture's step, or into none.
  m_skin->AddCaptureSource(target);
  auto* connect = new CDropTargetsConnect(model, m_modelFactory.GetObjects(), m_log, *target, widget, ids,
                                          attributes.GetValue("drop_applicative_types"),
                                          attributes.GetValue("drop_context"), attributes.GetValue("alive"));
  // The file options are set before the command is handed over, so they are in place whenever it
  // runs.
  connect->SetFileOptions(attributes.GetValue("drop_file_types"), attributes.GetValue("dropped_file_path_string_ids"),
                          attributes.GetValue("dropped_file_name_string_ids"),
                          attributes.GetValue("dropped_file_root_paths"));
  m_modelFactory.AddLinkCommand(connect);
  m_skin->AddClearCommand(new CDetachDropTargetCommand(widget, *target));
  const char* id = attributes.GetValue("id");
  if (IsEmpty(id))
    return true;
  using DataModel::Objects::kBoolean;
  using DataModel::Objects::kInteger;
  target->SetEnabled(!IsAttributeFalse(attributes, "drop_enabled"));
  (void)ExposeParam(
      m_modelFactory, id, attributes,
      {"drop_enabled", nullptr, CExposedParam::kObject, kBoolean, 0, 1, target->IsEnabled() ? 1.0 : 0.0,
       "disabled;enabled"},
      [target] { return target->IsEnabled() ? 1.0 : 0.0; }, [target](double value) { target->SetEnabled(value != 0); },
      &target->GetEnabledChangedEvent());
  // A drop is an event and not a value, so it goes in as an event provider, and only when the skin
  // refers to it. An unreferenced name counts as success in the expression below.
  const std::string dropped = std::string(id) + ".dropped";
  return ExposeParam(
             m_modelFactory, id, attributes,
             {"dropping", nullptr, CExposedParam::kObject, kBoolean, 0, 1, 0, nullptr, nullptr, true},
             [target] { return target->IsHovering() ? 1.0 : 0.0; }, nullptr, &target->GetHoveringChangedEvent()) &&
         ExposeParam(
             m_modelFactory, id, attributes,
             {"drop_operation", nullptr, CExposedParam::kObject, kInteger, 0, 4, 0, nullptr, nullptr, true},
             [target] { return double(target->GetOperation()); }, nullptr, &target->GetOperationChangedEvent()) &&
         (!IsReferenced(dropped) ||
          model.AddEventProvider(dropped.c_str(), &target->GetDropEvent(), &m_modelFactory.GetExposure(), 0));
}
} // namespace Korva::AppEngine
