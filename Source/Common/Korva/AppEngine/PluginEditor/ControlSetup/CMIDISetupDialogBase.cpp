/*
 * Builds a dialog's window from the columns that a derived class describes: a table with a row of
 * headers over a row of controls, each control bound to a model parameter by id. The derived
 * constructor fills the model, the window's creation triggers BuildContent, and DestroyContent
 * takes the content down again. The derived destructor must close the window and call
 * DestroyContent itself, as that step needs its StopLearning. The content root owns the light
 * widgets and the dialog owns the native ones, while the table's cells only arrange them. The
 * start and end of an edit in a control are passed on to the editor's capture.
 */
#include "Korva/AppEngine/PluginEditor/ControlSetup/CMIDISetupDialogBase.h"

#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"
#include "Korva/GUI/CWidgetLayoutCell.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/Graphics/Drawing/CColorDrawer.h"
#include "Korva/Graphics/Text/CFont.h"
#include "Korva/Graphics/Text/CFontDescription.h"
#include "Korva/Graphics/Text/CFontManager.h"

namespace Korva::Audio::Plugin {
namespace GW = DataModel::GUIWidgets;
using Core::C2DSize;

namespace {
constexpr int kMargin = 10;
constexpr int kRowSpacing = 5;
// The windows' and dialogs' background, as the preferences window and the
// other dialogs have it (the controls' own white would stand out).
constexpr int kSystemWindowBackgroundColor = 2;

// The root of the content: the dialog background behind everything.
GUI::ILightWidget* MakeBackground()
{
  return new GUI::LightWidgets::CGraphicsLightWidget(
    new Graphics::CColorDrawer(GUI::GetSystemColor(kSystemWindowBackgroundColor), true), true);
}

std::unique_ptr<Graphics::CFont> MakeFont(bool bold)
{
  Graphics::CFontDescription description(Graphics::CFontManager::GetDefaultFontDescription());
  if (bold)
    description.SetWeight(Graphics::IFontDescription::kWeightBold);
  return std::make_unique<Graphics::CFont>(description);
}

// "Enable" and "MIDI" give "Enable/MIDI". A missing second line leaves "Enable/", and a missing
// first line gives an empty text whatever the second is.
std::string HeaderText(const char* line1, const char* line2)
{
  if (line1 == nullptr)
    return "";
  return std::string(line1) + "/" + (line2 != nullptr ? line2 : "");
}
} // namespace

// The begin and end commands keep a pointer to the editor's capture, which therefore has to
// outlive the dialog. No control is made here, because the columns come from a virtual member.
CMIDISetupDialogBase::CMIDISetupDialogBase(Core::IEventProvider& recordChanged, Core::ICapture& editCapture,
                                           int columnSpacing)
    : CWidgetEventsTarget(CWindow::GetEventsTarget()),
      m_model(&GetTimerProvider(), &GetThreadInvoker(), nullptr, nullptr), m_contentRoot(MakeBackground(), true),
      m_columnSpacing(columnSpacing), m_changeRelay(recordChanged, &GetTimerProvider(), &GetThreadInvoker()),
      m_beginCommand(&editCapture, &Core::ICapture::BeginCapture),
      m_endCommand(&editCapture, &Core::ICapture::EndCapture), m_notifyCommand(&changeEvent, &Core::CEventProvider::Notify)
{
  SetContent(&m_content, 0);
}

// The derived dialog has closed its window and destroyed its content: no
// virtual member may run from here on.
CMIDISetupDialogBase::~CMIDISetupDialogBase()
{
  // ReleaseContent is used here in place of DestroyContent, which would call the virtual
  // StopLearning after the derived part is gone. The model is cleared last, when no control refers
  // to its parameters any more.
  m_model.DisconnectAll();
  ReleaseContent();
  SetContent(nullptr, 0);
  m_model.Clear();
}

void CMIDISetupDialogBase::SetMessageLog(Core::IMessageLog* log)
{
  m_model.SetMessageLog(log);
}

bool CMIDISetupDialogBase::OnCreate(const GUI::IWindowCreateEvent& event)
{
  SetCloseOnEscape(true);
  const bool agreed = CWidgetEventsTarget::OnCreate(event);
  // BuildContent stands first so that it runs even when the base handler has not agreed; the other
  // order would skip it.
  return BuildContent() && agreed;
}

void CMIDISetupDialogBase::OnDestroy(const GUI::IEvent& event)
{
  CWidgetEventsTarget::OnDestroy(event);
  DestroyContent();
}

bool CMIDISetupDialogBase::BuildContent()
{
  SetCloseOnEscape(true);
  // The title and the columns come from virtual members, so a build needs a fully constructed
  // derived dialog.
  SetTitle(MakeTitle().c_str());
  GUI::IWidget* content = GetContent();
  if (content == nullptr)
    return false;
  // A build over an earlier one (a window made again without closing)
  // starts from nothing, so controls and labels are never doubled.
  DestroyContent();
  // ReleaseContent does not destroy this native view, so a later build uses it again if it is
  // still there.
  if (!m_content.HasNativeView() && !m_content.Create(static_cast<GUI::IWindow&>(*this)))
    return false;
  if (!m_contentRoot.CreateIn(m_content))
    return false;
  m_table = std::make_unique<Layout::CTableLayoutCell>(0, 0, kMargin, kMargin, m_columnSpacing, kRowSpacing);
  m_table->SetAutoWidth(true);
  m_table->SetAutoHeight(true);
  const std::vector<SColumn> columns = DescribeColumns();
  // Both passes go over the same list in the same order, which puts each control under its own
  // header.
  m_table->AddRow(Layout::TableRowOptions());
  for (const SColumn& column : columns)
    AddHeaderCell(column);
  m_table->AddRow(Layout::TableRowOptions());
  for (const SColumn& column : columns)
    AddControlCell(column);
  // The table is switched on once both rows are filled, and its size is read only after that.
  m_table->SetActive(true, true);
  FitWindowToContent();
  return true;
}

void CMIDISetupDialogBase::AddHeaderCell(const SColumn& column)
{
  // A blank column records an empty text too, so a position in m_headerTexts equals the column's
  // position.
  m_headerTexts.push_back(HeaderText(column.line1, column.line2));
  auto* cell = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kLayoutVertical);
  if (column.line1 != nullptr)
  {
    AddLabel(*cell, column.line1, true);
    // A missing second line still gets an empty label, so a header with a first line always has
    // two.
    AddLabel(*cell, column.line2 != nullptr ? column.line2 : "", !column.line2Plain);
  }
  m_table->AddCell(cell, Layout::CLayoutOptions(), 1);
}

GUI::ILightWidget& CMIDISetupDialogBase::AddLabel(Layout::CGroupLayoutCell& cell, const char* text, bool bold)
{
  auto* label = new GUI::LightWidgets::CTextLightWidget(true, true);
  // The two fonts are made once per dialog: every label clones one.
  std::unique_ptr<Graphics::CFont>& font = bold ? m_boldFont : m_plainFont;
  if (font == nullptr)
    font = MakeFont(bold);
  label->GetTextDrawer().SetFont(*font);
  label->GetText().SetValue(text);
  label->SetMouseSensitive(false);
  // The root owns the label and the layout cell just points at it, which is why ReleaseContent
  // deletes the layout before the root's children.
  m_contentRoot.GetRoot()->InsertChild(label, /*owned=*/true, nullptr);
  cell.AddCell(new GUI::CLightWidgetLayoutCell(label, 0, 0, 0, Layout::kLayoutVertical), Layout::CLayoutOptions(), 1);
  return *label;
}

void CMIDISetupDialogBase::AddControlCell(const SColumn& column)
{
  // A column without a control still takes up a cell, or the controls after it would move one
  // column to the left.
  if (column.control == EControl::kNone)
  {
    m_table->AddCell(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kLayoutHorizontal), Layout::CLayoutOptions(), 1);
    return;
  }
  auto* param = AppEngine::GetTypedObject<DataModel::ICaptureParam>(m_model.GetObjects(), column.id, true);
  if (param == nullptr)
    return;
  if (column.control == EControl::kTextControl)
  {
    // Text controls are light widgets drawn in the content root and need the light kind of layout
    // cell, while the other controls are native widgets.
    GUI::ILightWidget* control = CreateTextControl(column, *param);
    m_table->AddCell(new GUI::CLightWidgetLayoutCell(control, 0, 0, 0, Layout::kLayoutVertical),
                     Layout::CLayoutOptions(), 1);
    m_controls[column.id] = control;
    return;
  }
  GUI::IWidget* control = CreateNativeControl(column, *param);
  if (control == nullptr)
    return;
  m_table->AddCell(new GUI::CWidgetLayoutCell(control, 0, 0, 0, Layout::kLayoutVertical), Layout::CLayoutOptions(), 1);
  m_controls[column.id] = control;
}

GUI::IWidget* CMIDISetupDialogBase::CreateNativeControl(const SColumn& column, DataModel::ICaptureParam& param)
{
  std::unique_ptr<GUI::CWidget> widget;
  Core::IConstCapture* capture = nullptr;
  switch (column.control)
  {
  case EControl::kCheckBox:
  case EControl::kToggle: {
    auto box = std::make_unique<GW::CGUISysParamCheckBox>(&param, column.control == EControl::kToggle);
    if (column.title != nullptr)
      box->SetText(column.title);
    // Taken before the move, which leaves box empty. The reference stays good, because moving the
    // unique_ptr does not move the widget itself.
    capture = &box->GetControl();
    widget = std::move(box);
    break;
  }
  case EControl::kDropDown: {
    auto list = std::make_unique<GW::CGUISysParamDropDownList>(&param, /*autoItems=*/true);
    capture = &list->GetControl();
    widget = std::move(list);
    break;
  }
  case EControl::kEditBox: {
    auto box = std::make_unique<GW::CGUISysParamTextEditBox>(&param, &GetThreadInvoker());
    box->GetTextControl().GetDataToText().SetContent("{value}");
    capture = &box->GetTextControl();
    widget = std::move(box);
    break;
  }
  default: return nullptr;
  }
  // A positive width replaces the widget's own and the height is kept; otherwise the widget keeps
  // its size.
  if (column.width > 0)
    widget->SetSize(C2DSize(column.width, widget->GetSize().height));
  GUI::CWidget& created = *widget;
  // The reference above stays valid when the vector grows, since only the owning pointers are
  // moved.
  m_nativeWidgets.push_back(std::move(widget));
  (void)created.CreateIn(m_contentRoot);
  ConnectEditListeners(*capture);
  return &created;
}

// The control belongs to the root from InsertChild on, and the returned pointer is for the layout
// cell and the lookup by id. The derived class sets it up before its edits are connected.
GUI::ILightWidget* CMIDISetupDialogBase::CreateTextControl(const SColumn& column, DataModel::ICaptureParam& param)
{
  auto* control = new GW::CGUIParamTextControl(&param, &GetTimerProvider(), &GetThreadInvoker(), true, true);
  m_contentRoot.GetRoot()->InsertChild(control, /*owned=*/true, nullptr);
  SetUpTextControl(*control, column);
  ConnectEditListeners(control->GetControl());
  return control;
}

// The start of an edit both opens the editor's capture and fires changeEvent; the end only closes
// the capture. The control is remembered so that DetachEditListeners can remove the same three
// listeners.
void CMIDISetupDialogBase::ConnectEditListeners(Core::IConstCapture& capture)
{
  auto& mutableCapture = const_cast<Core::IConstCapture&>(capture);
  mutableCapture.GetBeginCaptureEvent().AddListener(m_beginCommand);
  mutableCapture.GetBeginCaptureEvent().AddListener(m_notifyCommand);
  mutableCapture.GetEndCaptureEvent().AddListener(m_endCommand);
  m_controlCaptures.push_back(&capture);
}

// Has to run while the controls still exist, because the list holds plain pointers into them.
void CMIDISetupDialogBase::DetachEditListeners()
{
  for (Core::IConstCapture* capture : m_controlCaptures)
  {
    auto* mutableCapture = const_cast<Core::IConstCapture*>(capture);
    mutableCapture->GetBeginCaptureEvent().RemoveListener(&m_beginCommand);
    mutableCapture->GetBeginCaptureEvent().RemoveListener(&m_notifyCommand);
    mutableCapture->GetEndCaptureEvent().RemoveListener(&m_endCommand);
  }
  m_controlCaptures.clear();
}

void CMIDISetupDialogBase::DeleteLayout()
{
  // The table is switched off before it is deleted; without a table there is nothing to do.
  if (m_table != nullptr)
    m_table->SetActive(false, false);
  m_table.reset();
}

void CMIDISetupDialogBase::FitWindowToContent()
{
  // The table's size decides all the others, from the root widget out to the window, so the table
  // must exist and be filled before this call.
  m_contentSize = m_table->GetSize();
  m_contentRoot.GetRoot()->SetSize(m_contentSize);
  m_contentRoot.SetSize(m_contentSize);
  m_content.SetSize(m_contentSize);
  SetSize(m_contentSize);
  if (Platform::NativeGUI::INativeWindow* window = GetNativeWindow(); window != nullptr)
    window->SetContentSize({m_contentSize.width, m_contentSize.height});
}

// Learning ends before the controls go. BuildContent calls this on the first build as well, so it
// has to cope with content that is not there.
void CMIDISetupDialogBase::DestroyContent()
{
  StopLearning();
  ReleaseContent();
}

void CMIDISetupDialogBase::ReleaseContent()
{
  // The order matters: listeners come off while the captures live, and the layout goes before the
  // widgets its cells point at. The lookup by id is emptied before the native widgets it points to
  // are deleted.
  DetachEditListeners();
  DeleteLayout();
  // Drops the mouse capture and the focus, and deletes the labels and the
  // text controls the root owns.
  m_contentRoot.ReleaseInput();
  m_controls.clear();
  m_headerTexts.clear();
  m_nativeWidgets.clear();
}

int CMIDISetupDialogBase::GetLightWidgetCount() const
{
  int count = 0;
  // The iterator belongs to this function. It goes over the root's direct children, so widgets
  // nested deeper are not counted.
  std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(m_contentRoot.GetRoot()->GetChildren());
  for (children->Start(); !children->IsDone(); children->Next())
    ++count;
  return count;
}

GUI::IObject* CMIDISetupDialogBase::GetControl(const char* id) const
{
  // A null id is looked up as an empty string, and an id without a control gives null. A pointer
  // returned from here is good only until the content is released or built again.
  const auto found = m_controls.find(id != nullptr ? id : "");
  return found != m_controls.end() ? found->second : nullptr;
}

} // namespace Korva::Audio::Plugin
