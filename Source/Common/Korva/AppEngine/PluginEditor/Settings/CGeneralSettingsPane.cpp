/*
 * Shows the general settings in a scrollable pane: the use of a global skin, the skin path with
 * its browse button, and the output refresh rate. The constructor makes the widgets and value
 * views once, while BuildContent lays them out in a fresh background for each native view and
 * DestroyContent takes that layout down again. A link from the global skin switch controls whether
 * the path widgets are enabled. The browse button asks for a file and writes the choice into the
 * path value.
 */
#include "Korva/AppEngine/PluginEditor/Settings/CGeneralSettingsPane.h"

#include "Korva/AppEngine/PluginEditor/Settings/CSettingsLabel.h"
#include "Korva/AppEngine/PluginEditor/Settings/SettingsParamViews.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/DataModel/Objects/Links/CMultipleCaptureParamLink.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"
#include "Korva/System/Files/FileSystem.h"

#include <algorithm>

namespace Korva::Audio::Plugin {
namespace GW = DataModel::GUIWidgets;
using Core::C2DPoint;
using Core::C2DSize;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kReal;

namespace {
constexpr int kMarginX = 15;
constexpr int kMarginY = 10;
constexpr int kSpacing = 4;
constexpr int kRowHeight = 22;
constexpr int kCheckBoxSize = 18;
constexpr int kPathWidth = 500;
constexpr int kRateWidth = 35;
constexpr double kLowestRate = 1.0;
constexpr double kHighestRate = 500.0;
constexpr double kDefaultRate = 20.0;
} // namespace

// Either pointer may be null; its view and edit widget are then not made, and BuildContent leaves
// the row out.
CGeneralSettingsPane::CGeneralSettingsPane(DataModel::CCaptureText& skinPath, Core::TIValue<bool>* useGlobalSkin,
                                           Core::TIValue<double>* refreshRate)
    : m_skinPath(skinPath), m_useGlobalSkin(useGlobalSkin), m_refreshRate(refreshRate),
      m_pathLabel(std::make_unique<CSettingsLabel>("Skin file path:")),
      m_useGlobalLabel(std::make_unique<CSettingsLabel>("Use global skin")),
      m_rateLabel(std::make_unique<CSettingsLabel>("Output data refresh rate:")),
      m_hzLabel(std::make_unique<CSettingsLabel>("Hz"))
{
  m_browse.SetText("Browse...");
  m_browse.GetClickedEvent().AddListener(&m_browseCommand);
  m_pathBox.SetChangeOnType(true);
  if (m_useGlobalSkin != nullptr)
  {
    auto view = std::make_unique<CBoolParamView>(*m_useGlobalSkin);
    DescribeSettingsParam(view->GetWritableInfo(), kBoolean, 0, 1, 0);
    m_useGlobalView = std::move(view);
    m_useGlobalBox = std::make_unique<GW::CGUISysParamCheckBox>(m_useGlobalView.get(), false);
    m_useGlobalLink = std::make_unique<DataModel::Objects::CMultipleCaptureParamLink>();
    // Reversed, so that ticking "Use global skin" disables the path widgets and clearing it
    // enables them.
    m_useGlobalLink->SetReverse(true);
    m_useGlobalLink->SetEnabled(true);
  }
  if (m_refreshRate != nullptr)
  {
    auto view = std::make_unique<CRealParamView>(*m_refreshRate);
    DescribeSettingsParam(view->GetWritableInfo(), kReal, kLowestRate, kHighestRate, kDefaultRate);
    m_rateView = std::move(view);
    m_rateBox = std::make_unique<GW::CGUISysParamTextEditBox>(m_rateView.get(), nullptr);
    // Shows whole numbers only, so 59.6 reads "60"; the unit stands in a label of its own beside
    // the box.
    m_rateBox->GetTextControl().GetDataToText().GetNumberConverter().SetFormat("%.0f");
    m_rateBox->GetTextControl().GetDataToText().SetContent("{value}");
  }
}

CGeneralSettingsPane::~CGeneralSettingsPane()
{
  m_browse.GetClickedEvent().RemoveListener(&m_browseCommand);
  DestroyContent();
}

bool CGeneralSettingsPane::CreateNative(GUI::IWidget& parent)
{
  // The pane's own native view must exist first, as the background is created inside it; if that
  // fails, no content is built.
  return CScrollablePane::CreateNative(parent) && BuildContent();
}

void CGeneralSettingsPane::OnNativeViewDetached()
{
  // The content goes before the base class handles the detaching, while the pane still has it set.
  DestroyContent();
  CScrollablePane::OnNativeViewDetached();
}

void CGeneralSettingsPane::BindEnabledToUseGlobalSkin(Core::IEnable& widget)
{
  // Without a global skin switch there is no link, and the widget keeps the enabled state it has.
  if (m_useGlobalLink == nullptr)
    return;
  // The link is given a plain pointer to the view, so the view is kept on the heap, where its
  // address stays the same when the vector grows.
  m_enableBindings.push_back(std::make_unique<CEnabledParamView>(widget));
  m_useGlobalLink->AddDestination(m_enableBindings.back().get());
}

void CGeneralSettingsPane::Place(GUI::CWidget& widget, int x, int y, int rowHeight)
{
  // Centres the widget in its row: a check box 18 high in a row of 22 sits 2 lower. The height is
  // read here, so a widget's size must be set before it is placed.
  widget.SetPosition(C2DPoint(x, y + (rowHeight - widget.GetSize().height) / 2));
  (void)widget.CreateIn(*m_content);
}

// Rows top to bottom: "Use global skin", the skin path, the refresh rate.
bool CGeneralSettingsPane::BuildContent()
{
  // Makes a repeated build start from nothing, without doubled link destinations or row captions.
  DestroyContent();
  m_content = std::make_unique<GUI::Dialogs::CDialogBackground>();
  if (!m_content->CreateIn(*this))
    return false;
  int y = kMarginY;
  int width = 0;
  if (m_useGlobalBox != nullptr)
  {
    m_useGlobalLink->AddSource(m_useGlobalView.get());
    m_useGlobalBox->SetSize(C2DSize(kCheckBoxSize, kCheckBoxSize));
    Place(*m_useGlobalBox, kMarginX, y, kRowHeight);
    Place(*m_useGlobalLabel, kMarginX + kCheckBoxSize + 5, y, kRowHeight);
    m_shownRows.emplace_back(m_useGlobalLabel->GetText());
    y += kRowHeight + kSpacing;
  }
  if (m_skinSelection)
  {
    y += kSpacing;
    // The label is given its own height as row height, so its offset is 0 and it starts exactly at
    // y.
    Place(*m_pathLabel, kMarginX, y, m_pathLabel->GetSize().height);
    m_shownRows.emplace_back(m_pathLabel->GetText());
    y += m_pathLabel->GetSize().height + kSpacing;
    m_pathBox.SetSize(C2DSize(kPathWidth, kRowHeight));
    Place(m_pathBox, kMarginX, y, kRowHeight);
    Place(m_browse, kMarginX + kPathWidth + 10, y, kRowHeight);
    // Widths are counted from the left margin, which is added once at the end. With a browse
    // button 80 wide this is 590, and the natural width becomes 620.
    width = kPathWidth + 10 + m_browse.GetSize().width;
    y += kRowHeight + kSpacing;
    BindEnabledToUseGlobalSkin(m_pathLabel->GetTextWidget());
    BindEnabledToUseGlobalSkin(m_pathBox);
    BindEnabledToUseGlobalSkin(m_browse);
  }
  if (m_rateBox != nullptr)
  {
    y += kSpacing;
    Place(*m_rateLabel, kMarginX, y, kRowHeight);
    const int boxX = kMarginX + m_rateLabel->GetSize().width + 5;
    m_rateBox->SetSize(C2DSize(kRateWidth, kRowHeight));
    Place(*m_rateBox, boxX, y, kRowHeight);
    Place(*m_hzLabel, boxX + kRateWidth + 5, y, kRowHeight);
    m_shownRows.emplace_back(m_rateLabel->GetText());
    // The sum starts at the pane's edge because boxX includes the left margin, so the margin is
    // taken off before comparing with the path row.
    width = std::max(width, boxX + kRateWidth + 5 + m_hzLabel->GetSize().width - kMarginX);
    y += kRowHeight + kSpacing;
  }
  // Kept as the smallest size of the content; FitContent may stretch it but does not go below it.
  m_natural = C2DSize(kMarginX + width + kMarginX, y + kMarginY);
  FitContent();
  SetContent(m_content.get(), false);
  return true;
}

void CGeneralSettingsPane::OnNativeResize()
{
  CScrollablePane::OnNativeResize();
  FitContent();
}

// Less one, so that no bar shows for a content that fits.
void CGeneralSettingsPane::FitContent()
{
  // A resize can arrive while no content exists, before the build or after the content was
  // destroyed.
  if (m_content == nullptr)
    return;
  const C2DSize visible = GetSize();
  // With 600 visible and a natural width of 500 the content becomes 599 wide; with a natural width
  // of 700 it stays 700 and the pane scrolls.
  m_content->SetSize(
    C2DSize(std::max(m_natural.width, visible.width - 1), std::max(m_natural.height, visible.height - 1)));
}

// The widgets outlive their views; only the enable bindings and the native
// views go with the content.
void CGeneralSettingsPane::DestroyContent()
{
  m_shownRows.clear();
  // Disconnect comes before the bindings are cleared, because the link was given plain pointers to
  // them.
  if (m_useGlobalLink != nullptr)
    m_useGlobalLink->Disconnect();
  m_enableBindings.clear();
  if (m_content == nullptr)
    return;
  // The pane must let go of the background before it is deleted below.
  SetContent(nullptr, false);
  // The widgets' views were created inside the background, so they are destroyed before it.
  // Optional widgets may be null, and a widget whose row was left out has no view.
  for (GUI::CWidget* widget : std::initializer_list<GUI::CWidget*>{
         m_useGlobalBox.get(), m_useGlobalLabel.get(), m_pathLabel.get(), &m_pathBox, &m_browse, m_rateLabel.get(),
         m_rateBox.get(), m_hzLabel.get()})
    if (widget != nullptr && widget->GetNativeView() != nullptr)
      widget->DestroyNativeView();
  m_content.reset();
}

void CGeneralSettingsPane::OnBrowse()
{
  std::string proposed = m_skinPath.GetValue();
  // A path that is empty or names no existing file is not proposed, so the dialog then opens
  // without an initial file name.
  if (proposed.empty() || !System::FileExists(proposed.c_str()))
    proposed.clear();
  std::string chosen;
  // A chooser that has been set takes the place of the file dialog. If nothing is picked, the skin
  // path stays as it was.
  const bool picked = m_chooser ? m_chooser(proposed, chosen) : ChooseWithDialog(proposed, chosen);
  if (picked)
    m_skinPath.SetValue(chosen.c_str());
}

bool CGeneralSettingsPane::ChooseWithDialog(const std::string& proposed, std::string& chosen)
{
  GUI::Dialogs::CFileOpenDialog dialog;
  dialog.SetFileTypes("Skin Files (*.xml)", "*.xml");
  if (!proposed.empty())
    dialog.SetInitialFileName(proposed.c_str());
  char* path = nullptr;
  if (!dialog.Run(path) || path == nullptr)
    return false;
  chosen = path;
  // The path comes back as an array this method has to free, so it is copied into chosen first.
  delete[] path;
  return true;
}

} // namespace Korva::Audio::Plugin
