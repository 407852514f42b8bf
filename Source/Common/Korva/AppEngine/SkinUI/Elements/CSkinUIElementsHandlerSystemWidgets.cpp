// Native (system) widgets in a skin: their cells, their opening once the
// skin is built, and the parents level their children go into.
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/AppEngine/WidgetBindings/TOpenWidgetCommand.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/GUI/CWidgetLayoutCell.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Native/CWidget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::AppEngine {
namespace {
bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

// A missing or unknown "layout_type" gives the vertical layout.
int LayoutTypeOf(const Containers::IConstNamedAttributes& attributes)
{
  if (Containers::AttributeEquals(attributes, "layout_type", "row"))
    return Layout::kLayoutHorizontal;
  if (Containers::AttributeEquals(attributes, "layout_type", "layer_stack"))
    return Layout::kLayoutStack;
  return Layout::kLayoutVertical;
}
} // namespace

// The drawing attributes report no failure, so the result is that of the input attributes alone.
bool CSkinUIElementsHandler::ReadSystemWidgetAttributes(GUI::IWidget& widget, const Attributes& attributes,
                                                        bool mouseSensitiveDefault)
{
  ReadDrawingAttributes(widget, attributes);
  return ReadInputAttributes(widget, attributes, mouseSensitiveDefault);
}

void CSkinUIElementsHandler::ReadDrawingAttributes(GUI::IWidget& widget, const Attributes& attributes) const
{
  static constexpr std::pair<const char*, int> kOffscreenTypes[] = {{"none", 0}, {"card", 1}, {"memory", 2}};
  // An unknown name matches no entry and leaves the widget's offscreen type as it was.
  if (const char* type = attributes.GetValue("offscreen_type"))
    for (const auto& [name, value] : kOffscreenTypes)
      if (std::strcmp(type, name) == 0)
        widget.SetOffscreenType(value);
  // These switches come after "offscreen_type" and can only turn it off: offscreen_type="card"
  // with buffered="false" ends at 0, while buffered="true" changes nothing.
  for (const char* name : {"anti_flicker", "buffered"})
    if (attributes.GetValue(name) != nullptr && !Containers::IsAttributeTrue(attributes, name))
      widget.SetOffscreenType(0);
  const char* priority = attributes.GetValue("redraw_priority");
  // A written priority wins over the skin's: "high" gives 2 and any other text gives 1. Only
  // without the attribute does the skin's own priority decide.
  const bool high = priority != nullptr ? std::strcmp(priority, "high") == 0 : m_skin->GetRefreshPriority() >= 2;
  widget.SetRefreshPriority(high ? 2 : 1);
}

// Starts from the object's current size, replaces the sides that are given, then scales both. At a
// scale of 1.5, an object of 80 by 20 with width="100.7" is cut to 100 by 20 units and becomes 150
// by 30 pixels. A side that is not given is scaled too, so calling this twice would scale it
// twice.
void CSkinUIElementsHandler::SetObjectSize(Graphics::I2DSize& object, const Attributes& attributes)
{
  Core::C2DSize size = object.GetSize();
  const char* widthText = attributes.GetValue("width");
  const char* heightText = attributes.GetValue("height");
  // Whole units, as pixels between 0 and the largest widget size.
  const double width = std::trunc(Containers::GetStrictDoubleAttribute(attributes, "width", -1));
  const double height = std::trunc(Containers::GetStrictDoubleAttribute(attributes, "height", -1));
  // -1 marks a value that is not given, so a written -1, or -1.5 once truncated, also keeps the
  // current width. Other negative values are clamped to 0.
  if (!IsEmpty(widthText) && width != -1)
    size.width = std::clamp(RoundHalfAway(width), 0, kMaxPixelSize);
  if (!IsEmpty(heightText) && height != -1)
    size.height = std::clamp(RoundHalfAway(height), 0, kMaxPixelSize);
  const double scale = PixelScale();
  object.SetSize(Core::C2DSize(std::clamp(RoundHalfAway(size.width * scale), 0, kMaxPixelSize),
                               std::clamp(RoundHalfAway(size.height * scale), 0, kMaxPixelSize)));
}

Layout::ILayoutCell* CSkinUIElementsHandler::CreateWidgetLayoutCell(GUI::IWidget& widget, const Attributes& attributes,
                                                                    bool autoSize, bool fitWidth, bool fitHeight)
{
  const int margin = Containers::GetIntAttribute(attributes, "margin", 0);
  auto* cell = new GUI::CWidgetLayoutCell(&widget, Containers::GetIntAttribute(attributes, "h_margin", margin),
                                          Containers::GetIntAttribute(attributes, "v_margin", margin),
                                          Containers::GetIntAttribute(attributes, "spacing", 0),
                                          static_cast<Layout::ELayoutType>(LayoutTypeOf(attributes)));
  // Without a fit the cell follows the widget's own size (in its units);
  // a fit turns the widget's pixels back into skin units once.
  const double scale = PixelScale();
  const Core::C2DSize pixels = widget.GetSize();
  // Callers that ask for a fit must size the widget first: 150 pixels at a scale of 1.5 become an
  // explicit width of 100 units. A scale of 0 gives 0 instead of a division by zero.
  if (fitWidth)
    cell->SetExplicitWidth(scale > 0 ? RoundHalfAway(pixels.width / scale) : 0);
  if (fitHeight)
    cell->SetExplicitHeight(scale > 0 ? RoundHalfAway(pixels.height / scale) : 0);
  // A side is automatic only if the caller allows it and the attribute is absent or reads as -1.
  cell->SetAutoWidth(autoSize && Containers::GetDoubleAttribute(attributes, "width", -1) == -1);
  cell->SetAutoHeight(autoSize && Containers::GetDoubleAttribute(attributes, "height", -1) == -1);
  if (Containers::IsAttributeTrue(attributes, "enable_resize"))
    cell->SetResizeEnabled(true);
  bool result = ReadGroupCellAttributes(*cell, attributes);
  // The cell is added even if its group attributes failed to read; the failure is only carried in
  // the result.
  result = AddLayoutCell(cell, attributes) && result;
  const char* id = attributes.GetValue("id");
  // Visibility is exposed as a 0 or 1 parameter, shown as "Hide" or "Show", and needs both an id
  // and a cell that was added without failure.
  if (!IsEmpty(id) && result)
  {
    const std::string name = std::string(id) + ".visible";
    result = ExposeParam(
        m_modelFactory, id, attributes,
        {"visible", name.c_str(), CExposedParam::kObject, DataModel::Objects::kBoolean, 0, 1,
         cell->IsVisible() ? 1.0 : 0.0, "Hide;Show"},
        [cell] { return cell->IsVisible() ? 1.0 : 0.0; }, [cell](double value) { cell->SetVisible(value != 0); });
  }
  // Null reports that some step failed, which can happen after the cell was added.
  // PlaceSystemWidget turns it into its own false result.
  return result ? cell : nullptr;
}

// The native widget is not opened here; a command is queued that holds references to the widget
// and its parent, so both must still exist when it runs.
void CSkinUIElementsHandler::QueueOpenWidgetCommand(GUI::IWidget& widget)
{
  auto* creatable = dynamic_cast<GUI::ICreatableWidget*>(&widget);
  if (creatable == nullptr)
    return;
  const CParents& parents = CurrentParents();
  // The previous system widget on this level, or null for the first, goes along as the sibling.
  GUI::IWidget* sibling = CurrentLastChildren().systemWidget;
  // The innermost kind of parent wins: a light widget before a system widget, and the window only
  // when there is neither. With no parent at all nothing is queued.
  if (parents.lightWidget != nullptr)
    AddOpenCommand(new TOpenWidgetCommand<GUI::ILightWidget>(*creatable, *parents.lightWidget, sibling));
  else if (parents.systemWidget != nullptr)
    AddOpenCommand(new TOpenWidgetCommand<GUI::IWidget>(*creatable, *parents.systemWidget, sibling));
  else if (parents.window != nullptr)
    AddOpenCommand(new TOpenWidgetCommand<GUI::IWindow>(*creatable, *parents.window, sibling));
}

bool CSkinUIElementsHandler::PlaceSystemWidget(GUI::IWidget& widget, GUI::ILightWidget* light,
                                               const Attributes& attributes, bool autoSize, bool fitWidth,
                                               bool fitHeight, bool open, bool move)
{
  Layout::ILayoutCell* cell = CreateWidgetLayoutCell(widget, attributes, autoSize, fitWidth, fitHeight);
  if (auto* widgetCell = dynamic_cast<GUI::CWidgetLayoutCell*>(cell))
    widgetCell->SetMovesWidget(move);
  // This must come before PushParents. Afterwards the current parent would be the widget itself,
  // and it would be opened inside itself.
  if (open && !widget.HasNative())
    QueueOpenWidgetCommand(widget);
  // Copies are taken because the new level is built from the current one. The window is passed
  // down and the widget becomes the parent, while the last children are cleared so that the first
  // child does not take a widget of the outer level as its sibling.
  const CParents parents = CurrentParents();
  CLastChildren last = CurrentLastChildren();
  last.systemWidget = nullptr;
  last.lightWidget = nullptr;
  PushParents({parents.window, &widget, light, nullptr}, last);
  return cell != nullptr;
}

bool CSkinUIElementsHandler::RegisterSystemWidget(GUI::IWidget& widget, const Attributes& attributes, bool autoSize,
                                                  bool fitWidth, bool fitHeight, bool open, bool move)
{
  // The same condition guards the opening in PlaceSystemWidget, so a widget that already has its
  // native part is neither added to the skin nor opened again.
  if (open && !widget.HasNative())
    m_skin->AddWidget(&widget);
  return PlaceSystemWidget(widget, nullptr, attributes, autoSize, fitWidth, fitHeight, open, move);
}
} // namespace Korva::AppEngine
