/*
 * Builds, sizes and tears down a scrolling table that edits MIDI control settings, one row per
 * parameter of a chosen range under an "All Parameters" row. BuildContent makes the background and
 * the "Use global setting" link, lets the Add methods create widgets and append layout rows, then
 * has LayOut place them. A cell's widget edits a view, and the view reads and writes the setting
 * through getter and setter pointers. Edits in the "All Parameters" row reach the rows' views
 * through one link per column. Widgets, views, links and learners are owned in separate lists, and
 * DestroyContent empties these in a fixed order because they point to one another.
 */
#include "Korva/AppEngine/PluginEditor/Settings/CMIDICCSettingsPane.h"

#include "Korva/AppEngine/PluginEditor/Settings/CSettingsLabel.h"
#include "Korva/AppEngine/PluginEditor/Settings/SettingsParamViews.h"
#include "Korva/Audio/Plugin/MIDI/CMIDILearner.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextWidget.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CFilteredMetadata.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Links/CMultipleCaptureParamLink.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/Graphics/Drawing/CColorDrawer.h"

#include <algorithm>
#include <string>

namespace Korva::Audio::Plugin {
namespace GW = DataModel::GUIWidgets;
using Core::C2DPoint;
using Core::C2DSize;
using DataModel::Objects::CMultipleCaptureParamLink;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;

namespace {
constexpr int kMarginX = 15;
constexpr int kMarginY = 5;
constexpr int kGroupSpacing = 6;
constexpr int kCellSpacing = 3;
constexpr int kRowSpacing = 5;
constexpr int kRowHeight = 22;
constexpr int kCheckBoxSize = 18;
constexpr int kTypeWidth = 100;
constexpr int kChannelWidth = 30;
constexpr int kNumberWidth = 42;
constexpr int kLearnWidth = 60;
constexpr int kCurveWidth = 72;
constexpr int kRangeWidth = 75;
constexpr int kRangeHeight = 14;
constexpr int kRangeDragPixels = 100;
// The curve lists hold 13 names, indices 0 to 12. Index 6 is "Linear" in both, so input and output
// pages can share the default 6.
constexpr int kLastCurve = 12;
// Position is the stored type value, 0 to 8. The "All Parameters" row has the 8 written out while
// the parameter rows use kTypeCount - 1, so a new type needs both the name and that limit changed.
constexpr const char* kTypeNames =
  "CC;CC 14-bit;NRPN;Note Velocity;Note On/Off;Note;Aftertouch;Pitch Bend;Channel Pressure";
// Input pages list the curves from fast to slow, output pages from slow to
// fast: an output's curve k reads as name 12 - k.
constexpr const char* kCurveNames =
  "Fast 5;Fast 4;Fast 3;Fast 2;Fast 1;Fast;Linear;Slow;Slow 1;Slow 2;Slow 3;Slow 4;Slow 5";
constexpr const char* kReversedCurveNames =
  "Slow 5;Slow 4;Slow 3;Slow 2;Slow 1;Slow;Linear;Fast;Fast 1;Fast 2;Fast 3;Fast 4;Fast 5";

void Describe(DataModel::Objects::CParamInfo& info, DataModel::Objects::EParamType type, double min, double max,
              double defaultValue, const char* texts = nullptr)
{
  DescribeSettingsParam(info, type, min, max, defaultValue, texts);
}
} // namespace

// A row of the page: the cells of the table by column, or free widgets laid
// left to right (the check box rows above the table, the separator).
struct CMIDICCSettingsPane::SLayoutRow
{
  // In a table row the cells are indexed by EColumn, and null means an empty cell. A free row
  // replaces the vector with just its own widgets, so code that walks cells must go by its size
  // and not by kColumnCount.
  bool table = true;
  std::vector<GUI::CWidget*> cells = std::vector<GUI::CWidget*>(kColumnCount, nullptr);
  int height = 0;
  bool separator = false;
};

// Limits the wanted rows to those that exist. With 20 parameters, firstRow 15 and rowCount 10 give
// rows 15 to 19, and firstRow 30 becomes 20 with no rows at all.
CMIDICCSettingsPane::CMIDICCSettingsPane(IConstMIDICCMessage& learnSource, CParams& params, CSettings& settings,
                                         Core::TIValue<bool>* useGlobal, int firstRow, int rowCount)
    : m_learnSource(learnSource), m_params(params), m_settings(settings), m_useGlobal(useGlobal)
{
  const int count = params.GetCount();
  m_firstRow = std::min(std::max(firstRow, 0), count);
  // A negative count asks for every row from the first one on.
  if (rowCount < 0)
    rowCount = count - m_firstRow;
  m_rowCount = std::max(0, std::min(rowCount, count - m_firstRow));
  SetHorizontalLineScroll(5);
  SetVerticalLineScroll(20);
  SetHorizontalScrollBar(true);
  SetVerticalScrollBar(true);
}

// Runs the ordered teardown while all members still exist; the members' own destruction would
// follow declaration order instead.
CMIDICCSettingsPane::~CMIDICCSettingsPane()
{
  DestroyContent();
}

// Goes column by column, not line by line: "Channel" is followed directly by its second line
// "(0-16)". Empty while no content is built.
std::vector<std::string> CMIDICCSettingsPane::GetHeaderTexts() const
{
  std::vector<std::string> texts;
  for (const CSettingsLabel* label : m_headers)
    texts.push_back(label->GetText());
  return texts;
}

// The pane's own native view must exist first, since BuildContent creates the background inside
// it.
bool CMIDICCSettingsPane::CreateNative(GUI::IWidget& parent)
{
  return CScrollablePane::CreateNative(parent) && BuildContent();
}

// The content goes while the pane's native view is still attached, so the base class is called
// last.
void CMIDICCSettingsPane::OnNativeViewDetached()
{
  DestroyContent();
  CScrollablePane::OnNativeViewDetached();
}

// Creates the widget inside m_content, which must exist already, and takes ownership. The raw
// pointer returned is what rows and cells keep; it is valid until DestroyContent. The order of
// m_widgets is the order of creation, which the teardown relies on.
template <class Widget>
Widget* CMIDICCSettingsPane::Own(std::unique_ptr<Widget> widget)
{
  Widget* raw = widget.get();
  (void)raw->CreateIn(*m_content);
  m_widgets.push_back(std::move(widget));
  return raw;
}

// Keeps a view alive for the widgets and links that refer to it by plain pointer; it is released
// only after them.
template <class View>
View* CMIDICCSettingsPane::OwnView(std::unique_ptr<View> view)
{
  View* raw = view.get();
  m_views.push_back(std::move(view));
  return raw;
}

// For labels that are enabled and disabled with the rest of the page. A label that must stay
// enabled is made with Own directly, as the one beside "Use global setting" is.
CSettingsLabel* CMIDICCSettingsPane::AddLabel(const char* text, int style)
{
  auto* label = Own(std::make_unique<CSettingsLabel>(text, static_cast<CSettingsLabel::EStyle>(style)));
  BindEnabledToUseGlobal(label->GetTextWidget());
  return label;
}

// The link pushes at once: the widget starts enabled exactly when "Use
// global setting" is off.
void CMIDICCSettingsPane::BindEnabledToUseGlobal(Core::IEnable& widget)
{
  // Without a "Use global setting" value there is no check box to follow, so the widget is left as
  // it is.
  if (m_useGlobal == nullptr)
    return;
  m_useGlobalLink->AddDestination(OwnView(std::make_unique<CEnabledParamView>(widget)));
}

// Added rows' views are not overwritten: only a change of the "All
// Parameters" value is copied to the rows.
CMultipleCaptureParamLink* CMIDICCSettingsPane::MakeLink()
{
  // The link itself is held by unique_ptr, so the pointer returned stays valid when the vector
  // grows.
  m_columnLinks.push_back(std::make_unique<CMultipleCaptureParamLink>());
  CMultipleCaptureParamLink* link = m_columnLinks.back().get();
  link->SetOnlyOnModification(true);
  link->SetEnabled(true);
  return link;
}

// Gives a cell of the "All Parameters" row a value of its own, backed by no setting, and makes the
// column's link with it as source. This must run before parameter rows are added, as they attach
// their views to m_allLinks.
DataModel::ICaptureParam* CMIDICCSettingsPane::MakeAllParameter(EColumn column, double min, double max, double value,
                                                               const char* texts)
{
  auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
  // A range of exactly one step without texts is a check box value (0 to 1); the channel's 1 to 16
  // or the type's 0 to 8 with names is an integer.
  Describe(param->GetWritableInfo(), max - min == 1.0 && texts == nullptr ? kBoolean : kInteger, min, max, value,
           texts);
  // Set before the link gets its source, so the starting value does not count as a change to be
  // copied to the rows.
  param->SetValue(value);
  m_allLinks[column] = MakeLink();
  m_allLinks[column]->AddSource(param.get());
  return OwnView(std::move(param));
}

bool CMIDICCSettingsPane::BuildContent()
{
  // Allows a rebuild: leftovers of an earlier build, even one that stopped halfway, go first.
  DestroyContent();
  m_content = std::make_unique<GUI::Dialogs::CDialogBackground>();
  if (!m_content->CreateIn(*this))
    return false;
  // Hidden until all rows are placed, so that the widgets are not seen at their unplaced
  // positions.
  m_content->Show(false);
  m_useGlobalLink = std::make_unique<CMultipleCaptureParamLink>();
  // Reversed, since the widgets are enabled when the value is off: "Use global setting" at 1 gives
  // 0 to each enabled state. The link must exist before the first row is added, because AddLabel
  // and the other helpers bind to it.
  m_useGlobalLink->SetReverse(true);
  m_useGlobalLink->SetEnabled(true);
  std::vector<SLayoutRow> rows;
  AddTopRows(rows);
  AddHeader(rows);
  // An empty row as a gap: 5 pixels of height plus the usual 3 of cell spacing make 8.
  rows.push_back({true, std::vector<GUI::CWidget*>(kColumnCount, nullptr), kRowSpacing});
  AddAllParametersRow(rows);
  rows.push_back({true, std::vector<GUI::CWidget*>(kColumnCount, nullptr), kRowSpacing});
  // Parameters and settings are separate lists and may differ in length; with 20 parameters and 18
  // settings the rows end at index 17. AddParameterRow thus gets an index valid in both.
  const int end = std::min({m_firstRow + m_rowCount, m_params.GetCount(), m_settings.GetCount()});
  for (int index = m_firstRow; index < end; ++index)
    AddParameterRow(rows, index);
  LayOut(rows);
  SetContent(m_content.get(), false);
  m_content->Show(true);
  return true;
}

// Adds the check box rows above the table and, only if there is at least one, the separator below
// them.
void CMIDICCSettingsPane::AddTopRows(std::vector<SLayoutRow>& rows)
{
  bool added = false;
  if (m_useGlobal != nullptr)
  {
    auto* view = OwnView(std::make_unique<CBoolParamView>(*m_useGlobal));
    Describe(view->GetWritableInfo(), kBoolean, 0, 1, 0);
    // The source is in place before any widget is bound, so each later binding receives the
    // current state.
    m_useGlobalLink->AddSource(view);
    // Not bound to the link: the box would otherwise disable itself once checked and could not be
    // unchecked.
    m_useGlobalBox = Own(std::make_unique<GW::CGUISysParamCheckBox>(view, false));
    m_useGlobalBox->SetSize(C2DSize(kCheckBoxSize, kCheckBoxSize));
    auto* label = Own(std::make_unique<CSettingsLabel>("Use global setting"));
    rows.push_back({false, {m_useGlobalBox, label}, kRowHeight});
    added = true;
  }
  // Output pages leave this row out even when the value was given.
  if (m_sendMIDI != nullptr && !m_output)
  {
    auto* view = OwnView(std::make_unique<CBoolParamView>(*m_sendMIDI));
    Describe(view->GetWritableInfo(), kBoolean, 0, 1, 0);
    m_sendMIDIBox = Own(std::make_unique<GW::CGUISysParamCheckBox>(view, false));
    m_sendMIDIBox->SetSize(C2DSize(kCheckBoxSize, kCheckBoxSize));
    BindEnabledToUseGlobal(*m_sendMIDIBox);
    auto* label = AddLabel("Send MIDI events when parameters values change", CSettingsLabel::kPlain);
    rows.push_back({false, {m_sendMIDIBox, label}, kRowHeight});
    added = true;
  }
  if (!added)
    return;
  auto* line = new GUI::LightWidgets::CGraphicsLightWidget(
    new Graphics::CColorDrawer(GUI::GetSystemColor(0), true), true);
  // A placeholder width; LayOut stretches the separator once the content width is known.
  line->SetSize(C2DSize(10, 1));
  auto* separator = Own(std::make_unique<GUI::CLightWidgetAdapter>(line, true));
  separator->SetSize(C2DSize(10, 1));
  SLayoutRow row{false, {separator}, 1};
  row.separator = true;
  rows.push_back(row);
}

// Spreads the titles over two table rows, so they take part in the column widths. The Learn column
// has no title, and the name has no second line.
void CMIDICCSettingsPane::AddHeader(std::vector<SLayoutRow>& rows)
{
  struct SHeader
  {
    EColumn column;
    const char* first;
    const char* second;
  };
  // Has to agree with the limits of the channel boxes below, which start at 1 on output pages and
  // at 0 on input pages.
  const char* channelRange = m_output ? "(1-16)" : "(0-16)";
  const SHeader headers[] = {
    {kName, "Parameter Name", nullptr},  {kAutomation, "Enable", "Autom."}, {kMIDIEnabled, "Enable", "MIDI"},
    {kType, "MIDI Control", "Type"},     {kChannel, "Channel", channelRange}, {kNumber, "MIDI", "Ctrl #"},
    {kCurve, "Control", "Response"},     {kMin, "Control", "Min"},            {kMax, "Control", "Max"},
  };
  SLayoutRow first;
  SLayoutRow second;
  // No height of their own: the tallest label decides it in LayOut.
  first.height = second.height = 0;
  for (const SHeader& header : headers)
  {
    if (header.column == kAutomation && !m_output)
      continue;
    first.cells[header.column] = AddLabel(header.first, CSettingsLabel::kBold);
    m_headers.push_back(static_cast<CSettingsLabel*>(first.cells[header.column]));
    if (header.second != nullptr)
    {
      const bool range = header.column == kChannel;
      second.cells[header.column] = AddLabel(header.second, range ? CSettingsLabel::kPlain : CSettingsLabel::kBold);
      m_headers.push_back(static_cast<CSettingsLabel*>(second.cells[header.column]));
    }
  }
  rows.push_back(first);
  rows.push_back(second);
}

// The starting values are fixed defaults and do not reflect the rows. Number, Learn, Min and Max
// have no cell here, hence no column link.
void CMIDICCSettingsPane::AddAllParametersRow(std::vector<SLayoutRow>& rows)
{
  SLayoutRow row;
  row.height = kRowHeight;
  m_allRow.name = AddLabel("All Parameters ", CSettingsLabel::kBoldItalic);
  row.cells[kName] = m_allRow.name;
  auto addBox = [&](EColumn column) {
    auto* box = Own(std::make_unique<GW::CGUISysParamCheckBox>(MakeAllParameter(column, 0, 1, 0, nullptr), false));
    box->SetSize(C2DSize(kCheckBoxSize, kCheckBoxSize));
    BindEnabledToUseGlobal(*box);
    row.cells[column] = box;
    return box;
  };
  // Matches the header and the parameter rows: on input pages the automation column stays empty
  // everywhere and so takes no width.
  if (m_output)
    m_allRow.automation = addBox(kAutomation);
  m_allRow.midiEnabled = addBox(kMIDIEnabled);
  m_allRow.type = Own(std::make_unique<GW::CGUISysParamDropDownList>(MakeAllParameter(kType, 0, 8, 0, kTypeNames), true));
  m_allRow.type->SetSize(C2DSize(kTypeWidth, kRowHeight));
  BindEnabledToUseGlobal(*m_allRow.type);
  row.cells[kType] = m_allRow.type;
  const double lowestChannel = m_output ? 1 : 0;
  m_allRow.channel = Own(std::make_unique<GW::CGUISysParamTextEditBox>(
    MakeAllParameter(kChannel, lowestChannel, 16, lowestChannel, nullptr), nullptr));
  m_allRow.channel->GetTextControl().GetDataToText().SetContent("{value}");
  m_allRow.channel->SetSize(C2DSize(kChannelWidth, kRowHeight));
  BindEnabledToUseGlobal(*m_allRow.channel);
  row.cells[kChannel] = m_allRow.channel;
  m_allRow.curve = Own(std::make_unique<GW::CGUISysParamDropDownList>(
    MakeAllParameter(kCurve, 0, kLastCurve, 6, m_output ? kReversedCurveNames : kCurveNames), true));
  m_allRow.curve->SetSize(C2DSize(kCurveWidth, kRowHeight));
  BindEnabledToUseGlobal(*m_allRow.curve);
  row.cells[kCurve] = m_allRow.curve;
  rows.push_back(row);
}

// Builds the cells of one parameter. AddAllParametersRow must have run before, because the type
// and curve views are attached to its links without a null check.
void CMIDICCSettingsPane::AddParameterRow(std::vector<SLayoutRow>& rows, int index)
{
  IMIDICCSetting& setting = *m_settings.GetAt(index);
  DataModel::IConstCaptureParam* param = m_params.GetAt(index);
  // All of the row's setting views are given this one event, as the same setting can be written
  // from a cell, from the "All Parameters" row and by other code holding it.
  Core::IEventProvider* changed = &setting.GetChangedEvent();
  SLayoutRow row;
  row.height = kRowHeight;
  SRowWidgets widgets;

  auto* nameText = new GW::CGUIOpacityParamTextWidget(param, nullptr, true, true);
  nameText->GetViewer().GetDataToText().SetContent("{display_name}");
  widgets.name = Own(std::make_unique<GUI::CLightWidgetAdapter>(nameText, true));
  BindEnabledToUseGlobal(*nameText);
  row.cells[kName] = widgets.name;

  auto boolView = [&](EColumn column, bool (IMIDICCSetting::*get)() const, void (IMIDICCSetting::*set)(bool)) {
    auto* view = OwnView(std::make_unique<CMIDICCBoolView>(&setting, get, set, changed));
    Describe(view->GetWritableInfo(), kBoolean, 0, 1, 0);
    // Attached before the box is made, and without altering the setting, since the link passes on
    // modifications only.
    if (m_allLinks[column] != nullptr)
      m_allLinks[column]->AddDestination(view);
    auto* box = Own(std::make_unique<GW::CGUISysParamCheckBox>(view, false));
    box->SetSize(C2DSize(kCheckBoxSize, kCheckBoxSize));
    BindEnabledToUseGlobal(*box);
    row.cells[column] = box;
    return box;
  };
  if (m_output)
    widgets.automation =
      boolView(kAutomation, &IMIDICCSetting::IsAutomationEnabled, &IMIDICCSetting::SetAutomationEnabled);
  widgets.midiEnabled = boolView(kMIDIEnabled, &IMIDICCSetting::IsMIDIEnabled, &IMIDICCSetting::SetMIDIEnabled);

  auto* type = OwnView(std::make_unique<CMIDICCTypeView>(&setting, &IMIDICCSetting::GetType, &IMIDICCSetting::SetType,
                                                         changed));
  Describe(type->GetWritableInfo(), kInteger, 0, IMIDICCSetting::kTypeCount - 1, 0, kTypeNames);
  m_allLinks[kType]->AddDestination(type);
  widgets.type = Own(std::make_unique<GW::CGUISysParamDropDownList>(type, true));
  widgets.type->SetSize(C2DSize(kTypeWidth, kRowHeight));
  BindEnabledToUseGlobal(*widgets.type);
  row.cells[kType] = widgets.type;

  auto editBox = [&](EColumn column, int32_t (IMIDICCSetting::*get)() const, void (IMIDICCSetting::*set)(int32_t),
                     double min, double max, int width) {
    auto* view = OwnView(std::make_unique<CMIDICCIntView>(&setting, get, set, changed));
    Describe(view->GetWritableInfo(), kInteger, min, max, min);
    // Null for the number column, which is edited row by row; the channel column has a link.
    if (m_allLinks[column] != nullptr)
      m_allLinks[column]->AddDestination(view);
    auto* box = Own(std::make_unique<GW::CGUISysParamTextEditBox>(view, nullptr));
    box->GetTextControl().GetDataToText().SetContent("{value}");
    box->SetSize(C2DSize(width, kRowHeight));
    BindEnabledToUseGlobal(*box);
    row.cells[column] = box;
    return box;
  };
  widgets.channel = editBox(kChannel, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel, m_output ? 1 : 0, 16,
                            kChannelWidth);
  widgets.number = editBox(kNumber, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, 0, 16383, kNumberWidth);

  // One learner per row, all sharing the page's message source. The view below keeps a reference
  // to the learner, which holds because the vector stores pointers and its growth does not move
  // the learners.
  m_learners.push_back(std::make_unique<CMIDILearner>(m_learnSource, setting, false));
  // The Learn box shows and switches the learner's enabled state, so it touches no setting by
  // itself.
  auto* learnView = OwnView(std::make_unique<CEnabledParamView>(*m_learners.back()));
  widgets.learn = Own(std::make_unique<GW::CGUISysParamCheckBox>(learnView, true));
  widgets.learn->SetText("Learn");
  widgets.learn->SetSize(C2DSize(kLearnWidth, kRowHeight));
  BindEnabledToUseGlobal(*widgets.learn);
  row.cells[kLearn] = widgets.learn;

  auto* curve =
    OwnView(std::make_unique<CMIDICCIntView>(&setting, &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve, changed));
  // Only the names are reversed, the stored number is not: 0 reads "Fast 5" on an input page and
  // "Slow 5" on an output page. The list must be the one used in the "All Parameters" row, or a
  // copied value would read differently there.
  Describe(curve->GetWritableInfo(), kInteger, 0, kLastCurve, 6, m_output ? kReversedCurveNames : kCurveNames);
  m_allLinks[kCurve]->AddDestination(curve);
  widgets.curve = Own(std::make_unique<GW::CGUISysParamDropDownList>(curve, true));
  widgets.curve->SetSize(C2DSize(kCurveWidth, kRowHeight));
  BindEnabledToUseGlobal(*widgets.curve);
  row.cells[kCurve] = widgets.curve;

  // The range controls show the parameter's own texts and unit; their
  // reset goes to the parameter's end, not to its default.
  auto range = [&](EColumn column, double (IMIDICCSetting::*get)() const, void (IMIDICCSetting::*set)(double),
                   bool isMin) {
    auto* view = OwnView(std::make_unique<CMIDICCRealView>(&setting, get, set, changed));
    DataModel::Objects::CParamInfo& info = view->GetWritableInfo();
    std::string name = isMin ? "Min " : "Max ";
    // Without a parameter the view keeps its own description and is named just "Min " or "Max ".
    if (param != nullptr)
    {
      info.CopyFromWithoutMetadata(param->GetInfo());
      // Has to follow the copy, which brings the parameter's own default along.
      info.SetDefault(isMin ? info.GetMin() : info.GetMax());
      if (auto* toText = dynamic_cast<DataModel::Objects::CParamValueToText*>(info.GetValueToText()))
        toText->SetValueSuffix(true);
      // The metadata's "default_value" would send a reset to the
      // parameter's default instead of the range's end.
      if (const Runtime::IClonableNamedObjectsFactory* metadata = param->GetInfo().GetMetadata())
      {
        const DataModel::Objects::CFilteredMetadata filtered(*metadata, "default_value");
        info.SetMetadata(&filtered);
      }
      name += param->GetInfo().GetName() != nullptr ? param->GetInfo().GetName() : "";
    }
    // Also after the copy, so that the name reads "Min Cutoff", say, and not just "Cutoff".
    info.SetName(name.c_str());
    // Leaves the unit out of the text when there is none, which avoids a trailing blank.
    const bool hasUnit = info.GetUnit()[0] != '\0';
    auto* control = new GW::CGUIParamTextControl(view, nullptr, nullptr, true, true);
    control->GetViewer().GetDataToText().SetContent(hasUnit ? "{text_value} {unit}" : "{text_value}");
    control->SetPixelRange(kRangeDragPixels);
    control->SetDimWhenDisabled(true);
    // Grows with the text but keeps a minimum of 75 by 14: a natural size of 90 by 12 becomes 90
    // by 14.
    const C2DSize natural = control->GetGraphics()->GetSize();
    control->SetSize(C2DSize(std::max(kRangeWidth, natural.width), std::max(kRangeHeight, natural.height)));
    auto* host = Own(std::make_unique<GUI::CLightWidgetAdapter>(control, true));
    // LayOut measures the host in the cell, not the control inside it, so the host must take over
    // the size.
    host->SetSize(control->GetSize());
    BindEnabledToUseGlobal(*control);
    row.cells[column] = host;
    return control;
  };
  widgets.min = range(kMin, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, true);
  widgets.max = range(kMax, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, false);
  // Stored last, as this copies the pointers collected so far.
  m_rows.push_back(widgets);
  rows.push_back(row);
}

// Columns as wide as their widest cell; cells centred in their row's height;
// the separator across the whole width.
void CMIDICCSettingsPane::LayOut(const std::vector<SLayoutRow>& rows)
{
  // A width of 0 marks a column without any widget; it gets neither space nor gap.
  std::vector<int> widths(kColumnCount, 0);
  for (const SLayoutRow& row : rows)
    if (row.table)
      for (int column = 0; column < kColumnCount; ++column)
        if (GUI::CWidget* cell = row.cells[static_cast<size_t>(column)])
          widths[static_cast<size_t>(column)] = std::max(widths[static_cast<size_t>(column)], cell->GetSize().width);
  // Each used column adds its gap, the last one too: columns of 100 and 30 give 103 + 33 = 136,
  // and 166 with both margins.
  int tableWidth = 0;
  for (int width : widths)
    tableWidth += width > 0 ? width + kCellSpacing : 0;
  int contentWidth = kMarginX + tableWidth + kMarginX;
  for (const SLayoutRow& row : rows)
    if (!row.table && !row.separator)
    {
      // A free row can be wider than the table. A check box of 18 and a label of 200 need 15 + 23
      // + 205 + 15 = 258 pixels.
      int width = kMarginX;
      for (GUI::CWidget* cell : row.cells)
        width += cell->GetSize().width + 5;
      contentWidth = std::max(contentWidth, width + kMarginX);
    }

  int y = kMarginY;
  bool afterTop = false;
  for (const SLayoutRow& row : rows)
  {
    // The row's height is a minimum that taller cells raise, while a separator keeps its 1 pixel.
    int height = row.height;
    for (GUI::CWidget* cell : row.cells)
      if (cell != nullptr && !row.separator)
        height = std::max(height, cell->GetSize().height);
    // The first table row gets 3 more pixels, but only if something stands above it; after a
    // separator the gap is then 6 + 3 = 9.
    if (row.table && !afterTop)
    {
      afterTop = true;
      if (y > kMarginY)
        y += kGroupSpacing - kCellSpacing;
    }
    int x = kMarginX;
    for (size_t column = 0; column < row.cells.size(); ++column)
    {
      GUI::CWidget* cell = row.cells[column];
      if (row.separator && cell != nullptr)
      {
        // Possible only in this second pass, as the line spans the final content width less both
        // margins.
        cell->SetSize(C2DSize(contentWidth - 2 * kMarginX, 1));
        cell->SetPosition(C2DPoint(kMarginX, y));
        continue;
      }
      // A table row advances by the column's width even where its cell is null. The "All
      // Parameters" row has no number cell, for example, and its curve list still lines up with
      // those below.
      const int width = row.table ? widths[column] : (cell != nullptr ? cell->GetSize().width : 0);
      // A check box of 18 in a row of 22 is moved down by 2.
      if (cell != nullptr)
        cell->SetPosition(C2DPoint(x, y + (height - cell->GetSize().height) / 2));
      if (width > 0)
        x += width + (row.table ? kCellSpacing : 5);
    }
    y += height + (row.table ? kCellSpacing : kGroupSpacing);
  }
  // Kept so that a later resize can refit the content without a new layout.
  m_natural = C2DSize(contentWidth, y + kMarginY);
  FitContent();
}

void CMIDICCSettingsPane::OnNativeResize()
{
  // The base class handles the new size first, then the content is fitted to it.
  CScrollablePane::OnNativeResize();
  FitContent();
}

// Less one, so that no bar shows for a content that fits.
void CMIDICCSettingsPane::FitContent()
{
  // Nothing to fit before the content is built or after it is destroyed.
  if (m_content == nullptr)
    return;
  // With natural rows of 600 by 900 in a visible page of 800 by 500, the content becomes 799 by
  // 900: it fills the width and scrolls vertically.
  const C2DSize visible = GetSize();
  m_content->SetSize(
    C2DSize(std::max(m_natural.width, visible.width - 1), std::max(m_natural.height, visible.height - 1)));
}

// Links lose their sources and destinations before anything they point to
// goes; widgets go before the views they show, views before the learners
// whose state they show.
void CMIDICCSettingsPane::DestroyContent()
{
  // Makes repeated calls harmless: detaching, rebuilding and the destructor all come here.
  if (m_content == nullptr && m_widgets.empty())
    return;
  // The scrolling pane lets go of the content before it is deleted.
  SetContent(nullptr, false);
  // Null if the background could not be created, since the link is made after it.
  if (m_useGlobalLink != nullptr)
    m_useGlobalLink->Disconnect();
  for (auto& link : m_columnLinks)
    link->Disconnect();
  m_useGlobalLink.reset();
  m_columnLinks.clear();
  // These point into m_columnLinks, just cleared, and a rebuild tests them for null.
  std::fill(std::begin(m_allLinks), std::end(m_allLinks), nullptr);
  // Done while the child widgets still exist.
  if (auto* adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(m_content.get()))
    adapter->ReleaseInput();
  // From here to the boxes below, only borrowed pointers are dropped; the getters would otherwise
  // hand out deleted widgets.
  m_headers.clear();
  m_rows.clear();
  m_allRow = {};
  m_useGlobalBox = nullptr;
  m_sendMIDIBox = nullptr;
  // Removes the newest first, the reverse of creation; clear() would not promise that order.
  while (!m_widgets.empty())
    m_widgets.pop_back();
  // The background goes after the widgets that were created inside it.
  m_content.reset();
  m_views.clear();
  m_learners.clear();
}

} // namespace Korva::Audio::Plugin
