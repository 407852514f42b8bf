#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CScrollablePane.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korva::DataModel::Objects {
class CMultipleCaptureParamLink;
} // namespace Korva::DataModel::Objects

namespace Korva::DataModel::GUIWidgets {
class CGUISysParamCheckBox;
class CGUISysParamTextEditBox;
} // namespace Korva::DataModel::GUIWidgets

namespace Korva::Audio::Plugin {

class CSettingsLabel;

// The "General" page of the settings dialog: whether the editor uses the
// global skin, the path of the skin file (typed, or chosen with "Browse..."),
// and the refresh rate of the plug-in's output data. A row shows only when
// its value was given (the skin path row also needs the skin selection
// flag), so one pane serves the global settings (path and rate) and the
// current preset's (use global skin and path). Edits go to the handed-in
// values at once. GUI thread only.
class CGeneralSettingsPane : public GUI::Widgets::CScrollablePane
{
public:
  // Picks a skin file starting from a proposed one (empty for none); false
  // when the user cancelled. Tests give their own.
  using CFileChooser = std::function<bool(const std::string& proposed, std::string& chosen)>;

  // Every value stays the caller's and must outlive the pane; the two
  // optional ones may be null.
  CGeneralSettingsPane(DataModel::CCaptureText& skinPath, Core::TIValue<bool>* useGlobalSkin,
                       Core::TIValue<double>* refreshRate);
  ~CGeneralSettingsPane() override;
  CGeneralSettingsPane(const CGeneralSettingsPane&) = delete;
  CGeneralSettingsPane& operator=(const CGeneralSettingsPane&) = delete;

  void SetSkinSelectionEnabled(bool enabled) { m_skinSelection = enabled; }
  bool IsSkinSelectionEnabled() const { return m_skinSelection; }
  // Whether the dialog has something to show on this page.
  bool ShowsSomething() const { return m_refreshRate != nullptr || m_skinSelection; }
  void SetFileChooser(CFileChooser chooser) { m_chooser = std::move(chooser); }

  // The rows' widgets, for the dialog and tests (null where not shown).
  DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalSkinBox() const { return m_useGlobalBox.get(); }
  DataModel::GUIWidgets::CGUISysParamTextEditBox* GetRefreshRateBox() const { return m_rateBox.get(); }
  GUI::Widgets::CTextEditBoxBase& GetPathBox() { return m_pathBox; }
  GUI::Widgets::CButton& GetBrowseButton() { return m_browse; }
  CSettingsLabel& GetPathLabel() { return *m_pathLabel; }
  // The labels of the rows shown, top to bottom.
  std::vector<std::string> GetShownRows() const { return m_shownRows; }
  void OnBrowse();

protected:
  bool CreateNative(GUI::IWidget& parent) override;
  void OnNativeViewDetached() override;
  // The content fills at least the visible page, whatever the tab gives.
  void OnNativeResize() override;

private:
  bool BuildContent();
  void FitContent();
  void DestroyContent();
  void BindEnabledToUseGlobalSkin(Core::IEnable& widget);
  void Place(GUI::CWidget& widget, int x, int y, int rowHeight);
  bool ChooseWithDialog(const std::string& proposed, std::string& chosen);

  DataModel::CCaptureText& m_skinPath;
  Core::TIValue<bool>* m_useGlobalSkin;
  Core::TIValue<double>* m_refreshRate;
  bool m_skinSelection = true;
  CFileChooser m_chooser;

  std::unique_ptr<GUI::CWidget> m_content;
  // The size the rows take.
  Core::C2DSize m_natural;
  GUI::Widgets::CTextEditBoxBase m_pathBox{m_skinPath};
  GUI::Widgets::CButton m_browse;
  Core::TCommand<CGeneralSettingsPane> m_browseCommand{this, &CGeneralSettingsPane::OnBrowse};
  std::unique_ptr<CSettingsLabel> m_pathLabel;
  std::unique_ptr<CSettingsLabel> m_useGlobalLabel;
  std::unique_ptr<CSettingsLabel> m_rateLabel;
  std::unique_ptr<CSettingsLabel> m_hzLabel;
  std::unique_ptr<DataModel::ICaptureParam> m_useGlobalView;
  std::unique_ptr<DataModel::GUIWidgets::CGUISysParamCheckBox> m_useGlobalBox;
  std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink> m_useGlobalLink;
  std::unique_ptr<DataModel::ICaptureParam> m_rateView;
  std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> m_rateBox;
  std::vector<std::unique_ptr<DataModel::ICaptureParam>> m_enableBindings;
  std::vector<std::string> m_shownRows;
};

} // namespace Korva::Audio::Plugin
