// The layout elements (COLUMN, ROW, CELL, LAYER_STACK, TABLE, TABLE_ROW,
// IMAGE_GROUP_BOX), the attributes every cell reads, the options that place
// a cell in its parent, and the cells' exposures.
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageGroupBox.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/Layout/CGroupLayoutCell.h"
#include "Korva/Layout/CLayoutOptions.h"
#include "Korva/Layout/CTableLayoutCell.h"

#include <cstdlib>
#include <cstring>

namespace Korva::AppEngine {
namespace {
using Containers::GetIntAttribute;
using Containers::IsAttributeFalse;
using Containers::IsAttributeTrue;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;
// The largest 32-bit signed value, held as a double because exposed parameters take their bounds
// as doubles. It stands in as the upper bound where a size or position has no limit of its own.
constexpr double kMaxInt = 2147483647.0;

// Treats an absent attribute (null) and an empty one alike, so callers can pass the result of
// GetValue straight in.
bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

// "width" and "height" of groups: the whole value must be a number.
int WholeNumber(const Containers::IConstNamedAttributes& attributes, const char* name, int defaultValue)
{
  // A value such as "50%" is not a whole number, so it gives defaultValue here. ReadLayoutOptions
  // reads the same attribute again and turns it into a relative size.
  return WholeNumberAttribute(attributes, name, defaultValue, CSkinUIElementsHandler::kMaxPixelSize);
}

// A value that ends with "%" and has a numeric prefix, as a fraction; -1
// for anything else.
double Percentage(const char* text)
{
  // The empty check has to come first: with an empty string, strlen(text) - 1 would wrap around
  // and index far outside the text.
  if (IsEmpty(text) || text[std::strlen(text) - 1] != '%')
    return -1;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // strtod leaves end at the start when it converts nothing, which is how a lone "%" is rejected.
  // Text between the number and the final "%" is ignored.
  if (end == text)
    return -1;
  // "50%" gives 0.5. The result passes through float, so "10%" comes back as the float nearest to
  // 0.1 rather than the double. A negative percentage stays negative, and the callers' ">= 0"
  // tests drop it just like the -1 marker.
  return static_cast<float>(value * 0.01);
}

// The decimal integer prefix, 0 when there is none.
int IntegerPrefix(const char* text)
{
  // "12px" gives 12 and "abc" gives 0. Where 0 must be told apart from "no number", ask
  // HasIntegerPrefix first.
  return IsEmpty(text) ? 0 : static_cast<int>(std::strtol(text, nullptr, 10));
}

// Tells a real "0" from text without a number, since IntegerPrefix returns 0 for both.
// StartTableRow needs this to decide whether a row has a fixed height at all.
bool HasIntegerPrefix(const char* text)
{
  if (IsEmpty(text))
    return false;
  char* end = nullptr;
  (void)std::strtol(text, &end, 10);
  // strtol moves end past the digits it used, so an unmoved end means that there was no number.
  return end != text;
}

// The match is exact and case-sensitive. Null, "center" and unknown words all end up as center, so
// a caller that must not override an existing alignment has to test the text itself, as
// ReadLayoutOptions does.
Core::Align::EHAlign HAlignOf(const char* text)
{
  if (text != nullptr && std::strcmp(text, "left") == 0)
    return Core::Align::kHAlignLeft;
  if (text != nullptr && std::strcmp(text, "right") == 0)
    return Core::Align::kHAlignRight;
  return Core::Align::kHAlignCenter;
}

// The vertical counterpart of HAlignOf, with the same fallback to center for null and unknown
// text.
Core::Align::EVAlign VAlignOf(const char* text)
{
  if (text != nullptr && std::strcmp(text, "top") == 0)
    return Core::Align::kVAlignTop;
  if (text != nullptr && std::strcmp(text, "bottom") == 0)
    return Core::Align::kVAlignBottom;
  return Core::Align::kVAlignCenter;
}

// Only "row" and "layer_stack" are recognised. A missing or different layout_type gives the
// vertical layout, so a CELL without the attribute is laid out like a COLUMN.
int LayoutTypeOf(const Containers::IConstNamedAttributes& attributes)
{
  if (Containers::AttributeEquals(attributes, "layout_type", "row"))
    return Layout::kLayoutHorizontal;
  if (Containers::AttributeEquals(attributes, "layout_type", "layer_stack"))
    return Layout::kLayoutStack;
  return Layout::kLayoutVertical;
}

// The position in this array is the piece number that StartImageGroupBox passes to SetPieceImage,
// running row by row from the top left: 0 is "_top_left", 4 is "_center", 8 is "_bottom_right".
// Reordering the entries would put images on the wrong pieces.
const char* const kPieceSuffixes[] = {"_top_left", "_top",         "_top_right", "_left",        "_center",
                                      "_right",    "_bottom_left", "_bottom",    "_bottom_right"};
} // namespace

bool CSkinUIElementsHandler::StartColumn(const Attributes& attributes)
{
  return StartGroupCell(attributes, Layout::kLayoutVertical);
}

bool CSkinUIElementsHandler::StartRow(const Attributes& attributes)
{
  return StartGroupCell(attributes, Layout::kLayoutHorizontal);
}

bool CSkinUIElementsHandler::StartCell(const Attributes& attributes)
{
  return StartGroupCell(attributes, LayoutTypeOf(attributes));
}

bool CSkinUIElementsHandler::StartLayerStack(const Attributes& attributes)
{
  return StartGroupCell(attributes, Layout::kLayoutStack);
}

// Shared by COLUMN, ROW, CELL and LAYER_STACK, which differ only in the layout type they pass. It
// builds the cell, reads its attributes, then hands it to AddLayoutCell, which puts it in its
// parent and on the layout stack.
bool CSkinUIElementsHandler::StartGroupCell(const Attributes& attributes, int layoutType)
{
  ReadCommonAttributes(attributes, false);
  // "margin" is only the default for the two specific margins: margin="10" with h_margin="4" gives
  // 4 horizontally and 10 vertically.
  const int margin = GetIntAttribute(attributes, "margin", 0);
  auto* cell = new Layout::CGroupLayoutCell(
      WholeNumber(attributes, "width", 0), WholeNumber(attributes, "height", 0),
      GetIntAttribute(attributes, "h_margin", margin), GetIntAttribute(attributes, "v_margin", margin),
      GetIntAttribute(attributes, "spacing", 0), static_cast<Layout::ELayoutType>(layoutType));
  // The outcome is kept instead of returned at once, because the cell must still be added below
  // even when an attribute could not be read.
  const bool read = ReadGroupCellAttributes(*cell, attributes);
  // Automatic sizing depends on the attribute being absent or empty, not on the parsed number.
  // With width="50%" the constructor receives 0, yet the width is not automatic, and the relative
  // width is set later through the layout options.
  cell->SetAutoWidth(IsEmpty(attributes.GetValue("width")));
  cell->SetAutoHeight(IsEmpty(attributes.GetValue("height")));
  // AddLayoutCell must stay on the left of the "&&". With the operands swapped, a failed read
  // would skip it, and the new cell would get neither an owner nor its entry on the layout stack.
  return AddLayoutCell(cell, attributes) && read;
}

// Adds what only group cells have to the attributes read by ReadLayoutCellAttributes. The cell is
// configured first and exposed afterwards, so the exposed defaults are the values taken from the
// skin.
bool CSkinUIElementsHandler::ReadGroupCellAttributes(Layout::CGroupLayoutCell& cell, const Attributes& attributes)
{
  const bool cellRead = ReadLayoutCellAttributes(cell, attributes);
  cell.SetReflow(IsAttributeTrue(attributes, "reflow"));
  cell.SetFlip(IsAttributeTrue(attributes, "flip"));
  cell.SetSpacingFlex(Containers::GetDoubleAttribute(attributes, "spacing_flex", 0));
  const char* id = attributes.GetValue("id");
  // Exposed names are built on the id, so a cell without one is finished here, and that counts as
  // success. After a failed read nothing more is exposed and the failure is passed on.
  if (IsEmpty(id) || !cellRead)
    return cellRead;
  // The callbacks below capture this bare pointer, so the cell has to live for as long as they can
  // be called.
  Layout::CGroupLayoutCell* group = &cell;
  // The exposed number is the enum value itself, so the labels must follow the order of
  // ELayoutType. The setter clamps before casting: 5 becomes 2, the last label, and never an
  // invalid enum value.
  if (!ExposeParam(
          m_modelFactory, id, attributes,
          {"layout_type", "Layout", CExposedParam::kObject, kInteger, 0, 2, double(cell.GetLayoutType()),
           "horizontal;vertical;stack"},
          [group] { return double(group->GetLayoutType()); },
          [group](double value) {
            group->SetLayoutType(static_cast<Layout::ELayoutType>(std::clamp(int(value), 0, 2)));
          }))
    return false;
  // min_spacing and max_spacing only set the range of the exposed parameter. The spacing read from
  // the skin is not clamped to them here.
  const double minSpacing = GetIntAttribute(attributes, "min_spacing", -100);
  const double maxSpacing = GetIntAttribute(attributes, "max_spacing", 100);
  if (!ExposeParam(
          m_modelFactory, id, attributes,
          {"spacing", "Spacing", CExposedParam::kParameter, kInteger, minSpacing, maxSpacing, double(cell.GetSpacing()),
           nullptr, "%.0f"},
          [group] { return double(group->GetSpacing()); },
          [group](double value) { group->SetSpacing(RoundHalfAway(value)); }))
    return false;
  return ExposeParam(
      m_modelFactory, id, attributes,
      {"reflow", "Reflow", CExposedParam::kObject, kBoolean, 0, 1, cell.GetReflow() ? 1.0 : 0.0, "Off;On"},
      [group] { return group->GetReflow() ? 1.0 : 0.0; }, [group](double value) { group->SetReflow(value != 0); });
}

// Reads the attributes that groups and tables share, then exposes them under the cell's id. The
// margins are not set here: they were given to the cell's constructor, and this method only
// publishes them.
bool CSkinUIElementsHandler::ReadLayoutCellAttributes(Layout::IGroupLayoutCell& cell, const Attributes& attributes)
{
  Core::Align::CAlignment alignment;
  alignment.horizontal = HAlignOf(attributes.GetValue("internal_h_align"));
  alignment.vertical = VAlignOf(attributes.GetValue("internal_v_align"));
  cell.SetInternalAlignment(alignment);
  // Only an explicit false hides the cell. A missing attribute leaves it displayed.
  cell.SetDisplayed(!IsAttributeFalse(attributes, "display"));
  cell.SetOffset(
      Core::C2DVector(GetIntAttribute(attributes, "h_offset", 0), GetIntAttribute(attributes, "v_offset", 0)));
  double scaling = 1.0;
  // A failed number or formula does not stop the reading: the cell falls back to a scaling of 1,
  // and its size limits are still set. The failure then prevents the exposures and is returned.
  const bool scalingRead = m_parser->ReadDoubleOrFormula(attributes, "scaling", scaling);
  cell.SetScaling(scalingRead ? scaling : 1.0);
  // -1 means that no limit is given. The exposed width and height ranges below depend on negative
  // values having that meaning.
  cell.SetMinSize(
      Core::C2DSize(GetIntAttribute(attributes, "min_width", -1), GetIntAttribute(attributes, "min_height", -1)));
  cell.SetMaxSize(
      Core::C2DSize(GetIntAttribute(attributes, "max_width", -1), GetIntAttribute(attributes, "max_height", -1)));
  const char* id = attributes.GetValue("id");
  if (IsEmpty(id) || !scalingRead)
    return scalingRead;
  Layout::IGroupLayoutCell* c = &cell;
  // Builds the description of a parameter shown without decimals. Values still travel as doubles,
  // which is why the setters round before they store an integer.
  const auto whole = [](const char* property, const char* name, double min, double max, double current) {
    return CExposedParam{property, name, CExposedParam::kParameter, kInteger, min, max, current, nullptr, "%.0f"};
  };
  // These copies fix the ranges of "width" and "height" at this moment. min_width="50" without a
  // max_width gives 50 to 2147483647, and changing the minimum through its own parameter later
  // does not alter that range.
  const Core::C2DSize minSize = cell.GetMinSize();
  const Core::C2DSize maxSize = cell.GetMaxSize();
  const Core::C2DSize size = cell.GetSize();
  // The chain stops at the first exposure that fails. Width and height pass the size-changed event
  // and the positions pass the position-changed event, since layout can change these without a
  // setter call. The positions have no setter at all. Minimum, maximum and offset are stored as
  // pairs, so each setter reads the other half back from the cell to avoid overwriting it. The top
  // of the scaling range is at least 100 and grows to fit a larger initial value.
  const bool exposed =
      ExposeParam(
          m_modelFactory, id, attributes,
          whole("h_margin", "H Margin", GetIntAttribute(attributes, "min_h_margin", -100),
                GetIntAttribute(attributes, "max_h_margin", 100), cell.GetHMargin()),
          [c] { return double(c->GetHMargin()); }, [c](double v) { c->SetHMargin(RoundHalfAway(v)); }) &&
      ExposeParam(
          m_modelFactory, id, attributes,
          whole("v_margin", "V Margin", GetIntAttribute(attributes, "min_v_margin", -100),
                GetIntAttribute(attributes, "max_v_margin", 100), cell.GetVMargin()),
          [c] { return double(c->GetVMargin()); }, [c](double v) { c->SetVMargin(RoundHalfAway(v)); }) &&
      ExposeParam(
          m_modelFactory, id, attributes,
          {"internal_h_align", "Internal H-Align", CExposedParam::kObject, kInteger, 0, 2,
           double(cell.GetInternalHAlign()), "left;center;right"},
          [c] { return double(c->GetInternalHAlign()); },
          [c](double v) { c->SetInternalHAlign(static_cast<Core::Align::EHAlign>(std::clamp(int(v), 0, 2))); }) &&
      ExposeParam(
          m_modelFactory, id, attributes,
          {"internal_v_align", "Internal V-Align", CExposedParam::kObject, kInteger, 0, 2,
           double(cell.GetInternalVAlign()), "top;center;bottom"},
          [c] { return double(c->GetInternalVAlign()); },
          [c](double v) { c->SetInternalVAlign(static_cast<Core::Align::EVAlign>(std::clamp(int(v), 0, 2))); }) &&
      ExposeParam(
          m_modelFactory, id, attributes,
          {"display", "Display", CExposedParam::kObject, kBoolean, 0, 1, cell.IsDisplayed() ? 1.0 : 0.0, "false;true"},
          [c] { return c->IsDisplayed() ? 1.0 : 0.0; }, [c](double v) { c->SetDisplayed(v != 0); }) &&
      ExposeParam(
          m_modelFactory, id, attributes,
          {"scaling", "Scaling", CExposedParam::kParameter, kReal, 0, std::max(cell.GetScaling(), 100.0),
           cell.GetScaling()},
          [c] { return c->GetScaling(); }, [c](double v) { c->SetScaling(v); }) &&
      ExposeParam(
          m_modelFactory, id, attributes,
          whole("width", "Width", minSize.width > 0 ? minSize.width : 0, maxSize.width < 0 ? kMaxInt : maxSize.width,
                size.width),
          [c] { return double(c->GetSize().width); }, [c](double v) { c->SetExplicitWidth(RoundHalfAway(v)); },
          &cell.GetSizeChangedEvent()) &&
      ExposeParam(
          m_modelFactory, id, attributes,
          whole("height", "Height", minSize.height > 0 ? minSize.height : 0,
                maxSize.height < 0 ? kMaxInt : maxSize.height, size.height),
          [c] { return double(c->GetSize().height); }, [c](double v) { c->SetExplicitHeight(RoundHalfAway(v)); },
          &cell.GetSizeChangedEvent()) &&
      ExposeParam(
          m_modelFactory, id, attributes, whole("min_width", "Min Width", -1, kMaxInt, minSize.width),
          [c] { return double(c->GetMinSize().width); },
          [c](double v) { c->SetMinSize(Core::C2DSize(RoundHalfAway(v), c->GetMinSize().height)); }) &&
      ExposeParam(
          m_modelFactory, id, attributes, whole("min_height", "Min Height", -1, kMaxInt, minSize.height),
          [c] { return double(c->GetMinSize().height); },
          [c](double v) { c->SetMinSize(Core::C2DSize(c->GetMinSize().width, RoundHalfAway(v))); }) &&
      ExposeParam(
          m_modelFactory, id, attributes, whole("max_width", "Max Width", -1, kMaxInt, maxSize.width),
          [c] { return double(c->GetMaxSize().width); },
          [c](double v) { c->SetMaxSize(Core::C2DSize(RoundHalfAway(v), c->GetMaxSize().height)); }) &&
      ExposeParam(
          m_modelFactory, id, attributes, whole("max_height", "Max Height", -1, kMaxInt, maxSize.height),
          [c] { return double(c->GetMaxSize().height); },
          [c](double v) { c->SetMaxSize(Core::C2DSize(c->GetMaxSize().width, RoundHalfAway(v))); }) &&
      ExposeParam(
          m_modelFactory, id, attributes,
          {"h_position", "H Position", CExposedParam::kParameter, kInteger, 0, kMaxInt, double(cell.GetPosition().x),
           nullptr, "%.0f", true},
          [c] { return double(c->GetPosition().x); }, nullptr, &cell.GetPositionChangedEvent()) &&
      ExposeParam(
          m_modelFactory, id, attributes,
          {"v_position", "V Position", CExposedParam::kParameter, kInteger, 0, kMaxInt, double(cell.GetPosition().y),
           nullptr, "%.0f", true},
          [c] { return double(c->GetPosition().y); }, nullptr, &cell.GetPositionChangedEvent()) &&
      ExposeParam(
          m_modelFactory, id, attributes, whole("h_offset", "Horizontal Offset", 0, kMaxInt, 0),
          [c] { return double(c->GetOffset().x); },
          [c](double v) { c->SetOffset(Core::C2DVector(RoundHalfAway(v), c->GetOffset().y)); }) &&
      ExposeParam(
          m_modelFactory, id, attributes, whole("v_offset", "Vertical Offset", 0, kMaxInt, 0),
          [c] { return double(c->GetOffset().y); },
          [c](double v) { c->SetOffset(Core::C2DVector(c->GetOffset().x, RoundHalfAway(v))); }) &&
      ExposeLayoutChangeActions(cell, id);
  return exposed;
}

namespace {
// Runs one of the cell's layout-change brackets.
class CLayoutChangeCommand : public Core::ICommand
{
public:
  // Keeps a reference to the cell without owning it, so the command must not be executed once the
  // cell is gone.
  CLayoutChangeCommand(Layout::ILayoutCell& cell, bool begin) : m_cell(cell), m_begin(begin) {}
  void Execute() override
  {
    // One class serves both halves of the bracket, and the flag picks which one this instance
    // runs.
    if (m_begin)
      m_cell.BeginLayoutChange();
    else
      m_cell.EndLayoutChange();
  }

private:
  Layout::ILayoutCell& m_cell;
  bool m_begin;
};
} // namespace

// Offers the two bracket calls as actions, so that a skin can group several changes to a cell. An
// id of "panel" gives "panel.BeginLayoutChange" and "panel.EndLayoutChange".
bool CSkinUIElementsHandler::ExposeLayoutChangeActions(Layout::ILayoutCell& cell, const char* id)
{
  for (const bool begin : {true, false})
  {
    const std::string name = std::string(id) + (begin ? ".BeginLayoutChange" : ".EndLayoutChange");
    // Each name is tested separately, and an action is created only if its name is referenced.
    // Skipping one is not an error.
    if (!IsReferenced(name))
      continue;
    auto* action = new DataModel::Objects::CAction(new CLayoutChangeCommand(cell, begin), true);
    if (!m_modelFactory.GetModel().AddAction(name.c_str(), static_cast<DataModel::Objects::IConstAction*>(action),
                                             &m_modelFactory.GetExposure(), 1))
      return false;
  }
  return true;
}

// Places a finished cell in the container that is currently open, registers it with the skin where
// needed, and makes it the innermost open layout. A null cell is tolerated and is still pushed.
bool CSkinUIElementsHandler::AddLayoutCell(Layout::IGroupLayoutCell* cell, const Attributes& attributes)
{
  // Has to be fetched before the push at the end, while the enclosing element is still the
  // innermost one.
  Layout::IGroupLayoutCell* parent = CurrentContainer();
  bool result = true;
  if (parent != nullptr)
  {
    Layout::ILayoutOptions* options = parent->AddCell(cell, Layout::CLayoutOptions(), 1);
    if (options == nullptr && cell != nullptr)
    {
      // A table without a row takes nothing: the cell is kept by the skin
      // so that it, and what goes into it, still has an owner.
      m_skin->KeepRefusedCell(cell);
    }
    // After a refusal options is null. ReadLayoutOptions accepts that as success, so a refused
    // cell does not make the element fail.
    result = ReadLayoutOptions(options, attributes);
  }
  // The skin is told about cells without a parent and about direct children of the root layout
  // cell. Deeper cells are reached only through their parents.
  if (cell != nullptr && (parent == nullptr || parent == m_state.rootLayoutCell))
  {
    if (parent == nullptr)
    {
      // The skin's scale is applied only to cells without a parent: a cell scaling of 1.5 and a
      // skin scale of 2 give 3. Applying it to nested cells too would multiply it in again at each
      // level.
      cell->SetScaling(cell->GetScaling() * m_skin->GetScaleX());
      m_topLevelLayouts.push_back(cell);
    }
    m_skin->AddRootLayoutCell(cell, parent == nullptr);
  }
  // Pushed whether the cell was accepted, refused or null, so that each start of a layout element
  // has one entry to remove at its end.
  m_layouts.push_back(cell);
  return result;
}

// Reads how the parent should place the cell, as opposed to how the cell arranges its own content.
// Attributes that are missing or not usable leave the options as AddCell returned them, except
// flex, which becomes 0.
bool CSkinUIElementsHandler::ReadLayoutOptions(Layout::ILayoutOptions* options, const Attributes& attributes)
{
  if (options == nullptr)
    return true;
  const char* hAlign = attributes.GetValue("h_align");
  // The text is checked before HAlignOf is called because that function turns unknown words into
  // center. Here anything other than "left" or "right" keeps the alignment the options already
  // have.
  if (hAlign != nullptr && (std::strcmp(hAlign, "left") == 0 || std::strcmp(hAlign, "right") == 0))
    options->SetHAlign(HAlignOf(hAlign));
  const char* vAlign = attributes.GetValue("v_align");
  if (vAlign != nullptr && (std::strcmp(vAlign, "top") == 0 || std::strcmp(vAlign, "bottom") == 0))
    options->SetVAlign(VAlignOf(vAlign));
  // Presence alone decides: an empty h_position still sets the position, to 0, while a missing one
  // leaves it untouched.
  if (const char* h = attributes.GetValue("h_position"))
    options->SetHPosition(IntegerPrefix(h));
  if (const char* v = attributes.GetValue("v_position"))
    options->SetVPosition(IntegerPrefix(v));
  // Only percentages count here: "50%" sets 0.5, while a plain "200" gives -1 and is skipped,
  // since the cell itself already took it as its size.
  if (const double width = Percentage(attributes.GetValue("width")); width >= 0)
    options->SetRelativeWidth(width);
  if (const double height = Percentage(attributes.GetValue("height")); height >= 0)
    options->SetRelativeHeight(height);
  options->SetFlex(Containers::GetDoubleAttribute(attributes, "flex", 0));
  const char* id = attributes.GetValue("id");
  if (IsEmpty(id))
    return true;
  Layout::ILayoutOptions* o = options;
  // As with the cell's own alignments, the exposed number is the enum value, so the label order
  // has to match the enum and the setters clamp to 0 to 2 before casting.
  return ExposeParam(
             m_modelFactory, id, attributes,
             {"h_align", "H Align", CExposedParam::kObject, kInteger, 0, 2, double(options->GetHAlign()),
              "left;center;right"},
             [o] { return double(o->GetHAlign()); },
             [o](double v) { o->SetHAlign(static_cast<Core::Align::EHAlign>(std::clamp(int(v), 0, 2))); }) &&
         ExposeParam(
             m_modelFactory, id, attributes,
             {"v_align", "V Align", CExposedParam::kObject, kInteger, 0, 2, double(options->GetVAlign()),
              "top;center;bottom"},
             [o] { return double(o->GetVAlign()); },
             [o](double v) { o->SetVAlign(static_cast<Core::Align::EVAlign>(std::clamp(int(v), 0, 2))); }) &&
         ExposeParam(
             m_modelFactory, id, attributes,
             {"flex", "Flex", CExposedParam::kParameter, kReal, 0, 100, options->GetFlex(), nullptr, "%.0f"},
             [o] { return o->GetFlex(); }, [o](double v) { o->SetFlex(v); });
}

bool CSkinUIElementsHandler::StartTable(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  const int margin = GetIntAttribute(attributes, "margin", 0);
  const int spacing = GetIntAttribute(attributes, "spacing", 0);
  int hSpacing = GetIntAttribute(attributes, "h_spacing", -1);
  int vSpacing = GetIntAttribute(attributes, "v_spacing", -1);
  // -1 marks a spacing that was not given, so that an explicit 0 still counts: spacing="5" with
  // h_spacing="0" gives 0 horizontally and 5 vertically.
  hSpacing = hSpacing == -1 ? spacing : hSpacing;
  vSpacing = vSpacing == -1 ? spacing : vSpacing;
  auto* table = new Layout::CTableLayoutCell(0, 0, GetIntAttribute(attributes, "h_margin", margin),
                                             GetIntAttribute(attributes, "v_margin", margin), hSpacing, vSpacing);
  // Tables have a stack of their own next to the layout stack, so that a TABLE_ROW finds the
  // innermost open table. EndTable removes the entry.
  m_tables.push_back(table);
  (void)ReadLayoutCellAttributes(*table, attributes);
  const int width = GetIntAttribute(attributes, "width", -1);
  const int height = GetIntAttribute(attributes, "height", -1);
  // The same -1 marker decides each direction separately: a table with only a width gets a fixed
  // width and an automatic height.
  table->SetAutoWidth(width == -1);
  table->SetAutoHeight(height == -1);
  table->SetExplicitSize(Core::C2DSize(width, height));
  return AddLayoutCell(table, attributes);
}

bool CSkinUIElementsHandler::EndTable()
{
  // Restores the enclosing table as the current one when tables are nested. The check avoids
  // popping an empty stack.
  if (!m_tables.empty())
    m_tables.pop_back();
  PopInheritedAttributes();
  return true;
}

// Opens a new row in the innermost table. The row is not a layout cell and does not go through
// AddLayoutCell, which is why EndTableRow cleans up differently from EndTable.
bool CSkinUIElementsHandler::StartTableRow(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  Layout::CTableLayoutCell* table = CurrentTable();
  if (table == nullptr)
  {
    Error("Cannot TABLE_ROW element outside a TABLE element.");
    return false;
  }
  Layout::TableRowOptions options;
  const char* height = attributes.GetValue("height");
  // The percentage is tried first, because "25%" also has an integer prefix and would otherwise
  // become a fixed height of 25. "25%" gives a relative height of 0.25, "40" a fixed height of 40,
  // and text without a number sets neither.
  if (const double relative = Percentage(height); relative >= 0)
    options.relativeHeight = relative;
  else if (HasIntegerPrefix(height))
    options.fixedHeight = IntegerPrefix(height);
  options.flex = Containers::GetDoubleAttribute(attributes, "flex", 0);
  table->AddRow(options);
  // Only rows of the table held in m_state are registered with the skin. GetCurrentRow has to
  // follow AddRow, so that it returns the row just added.
  if (table == m_state.table)
    m_skin->AddRootTableRow(table->GetCurrentRow());
  return true;
}

bool CSkinUIElementsHandler::EndTableRow()
{
  // A row pushed nothing onto the layout stack.
  if (!m_fonts.empty())
    m_fonts.pop_back();
  if (!m_escapements.empty())
    m_escapements.pop_back();
  if (!m_textColors.empty())
    m_textColors.pop_back();
  return true;
}

bool CSkinUIElementsHandler::StartImageGroupBox(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* box = new DataModel::GUIWidgets::CGUIImageGroupBox();
  for (int piece = 0; piece < 9; ++piece)
  {
    // The attribute names are formed from the suffix table, from "image_top_left" to
    // "image_bottom_right". A piece for which ReadImage returns null is passed over, so a box may
    // have fewer than nine images.
    const std::string name = std::string("image") + kPieceSuffixes[piece];
    if (Graphics::ISharedImageResource* image = ReadImage(attributes, name.c_str()))
      box->GetBoxGraphics().SetPieceImage(piece, image, nullptr);
  }
  if (IsAttributeTrue(attributes, "stretch"))
    box->GetBoxGraphics().SetEdgesFillMode(2);
  SetGraphicsSize(box->GetBoxGraphics(), attributes);
  return ReadWidgetAttributes(box, attributes, false, true, true, true, true);
}
} // namespace Korva::AppEngine
