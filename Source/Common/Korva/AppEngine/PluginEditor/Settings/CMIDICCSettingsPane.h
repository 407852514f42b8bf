#pragma once

#include "Korva/Audio/Plugin/MIDI/IConstMIDICCMessage.h"
#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Containers/IVector.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/GUI/Widgets/CScrollablePane.h"

#include <memory>
#include <vector>

namespace Korva::DataModel::Objects {
class CMultipleCaptureParamLink;
} // namespace Korva::DataModel::Objects

namespace Korva::DataModel::GUIWidgets {
class CGUIParamTextControl;
class CGUISysParamCheckBox;
class CGUISysParamDropDownList;
class CGUISysParamTextEditBox;
} // namespace Korva::DataModel::GUIWidgets

namespace Korva::GUI {
class CWidget;
} // namespace Korva::GUI

namespace Korva::Audio::Plugin {

class CMIDILearner;
class CSettingsLabel;

// One page of the "Control Input" or "Control Output" tabs of the settings
// dialog: a table with one row per parameter of the page, in which the user
// binds the parameter to MIDI (enabled flags, message type, channel,
// controller number, learn, response curve, the range the MIDI range maps
// to). An "All Parameters" row sets a column for every row of the page; it
// is not pushed into the rows when the page opens. "Use global setting"
// disables the whole table; input pages may also switch "Send MIDI events".
// Every widget edits the handed-in settings and values at once: the dialog's
// caller decides whether the edits are kept. The widgets exist while the
// page's view does; closing the dialog removes every learner and link the
// page made. GUI thread only.
class CMIDICCSettingsPane : public GUI::Widgets::CScrollablePane
{
public:
  using CParams = Containers::IVector<DataModel::IConstCaptureParam>;
  using CSettings = Containers::IVector<IMIDICCSetting>;

  // The columns of the table (the empty ones give room).
  enum EColumn
  {
    kName,
    kAutomation,
    kMIDIEnabled,
    kType,
    kChannel,
    kNumber,
    kLearn,
    kCurve,
    kMin,
    kMax,
    kColumnCount
  };

  // The widgets of one row; null where the row has none.
  struct SRowWidgets
  {
    GUI::CWidget* name = nullptr;
    DataModel::GUIWidgets::CGUISysParamCheckBox* automation = nullptr;
    DataModel::GUIWidgets::CGUISysParamCheckBox* midiEnabled = nullptr;
    DataModel::GUIWidgets::CGUISysParamDropDownList* type = nullptr;
    DataModel::GUIWidgets::CGUISysParamTextEditBox* channel = nullptr;
    DataModel::GUIWidgets::CGUISysParamTextEditBox* number = nullptr;
    DataModel::GUIWidgets::CGUISysParamCheckBox* learn = nullptr;
    DataModel::GUIWidgets::CGUISysParamDropDownList* curve = nullptr;
    DataModel::GUIWidgets::CGUIParamTextControl* min = nullptr;
    DataModel::GUIWidgets::CGUIParamTextControl* max = nullptr;
  };

  // Everything given stays the caller's and must outlive the pane. A first
  // row below 0 counts as 0; a count of -1 runs to the last parameter.
  CMIDICCSettingsPane(IConstMIDICCMessage& learnSource, CParams& params, CSettings& settings,
                      Core::TIValue<bool>* useGlobal, int firstRow, int rowCount);
  ~CMIDICCSettingsPane() override;
  CMIDICCSettingsPane(const CMIDICCSettingsPane&) = delete;
  CMIDICCSettingsPane& operator=(const CMIDICCSettingsPane&) = delete;

  // Before the view is made: input pages only.
  void SetSendMIDIEvents(Core::TIValue<bool>* value) { m_sendMIDI = value; }
  void SetOutputPage(bool output) { m_output = output; }
  bool IsOutputPage() const { return m_output; }
  int GetFirstRow() const { return m_firstRow; }
  int GetRowCount() const { return m_rowCount; }

  // What the view shows, for the dialog and tests (empty without a view).
  int GetShownRowCount() const { return static_cast<int>(m_rows.size()); }
  const SRowWidgets& GetRow(int row) const { return m_rows[static_cast<size_t>(row)]; }
  const SRowWidgets& GetAllParametersRow() const { return m_allRow; }
  DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalBox() const { return m_useGlobalBox; }
  DataModel::GUIWidgets::CGUISysParamCheckBox* GetSendMIDIBox() const { return m_sendMIDIBox; }
  // The texts of the header cells, left to right, the two lines of a cell
  // joined by a blank.
  std::vector<std::string> GetHeaderTexts() const;
  int GetLearnerCount() const { return static_cast<int>(m_learners.size()); }
  GUI::IWidget* GetTableContent() const { return m_content.get(); }

protected:
  bool CreateNative(GUI::IWidget& parent) override;
  void OnNativeViewDetached() override;
  // The content fills at least the visible page, whatever the tab gives.
  void OnNativeResize() override;

private:
  struct SLayoutRow;
  bool BuildContent();
  void FitContent();
  void DestroyContent();
  void AddTopRows(std::vector<SLayoutRow>& rows);
  void AddHeader(std::vector<SLayoutRow>& rows);
  void AddAllParametersRow(std::vector<SLayoutRow>& rows);
  void AddParameterRow(std::vector<SLayoutRow>& rows, int index);
  void LayOut(const std::vector<SLayoutRow>& rows);

  template <class Widget>
  Widget* Own(std::unique_ptr<Widget> widget);
  template <class View>
  View* OwnView(std::unique_ptr<View> view);
  CSettingsLabel* AddLabel(const char* text, int style);
  void BindEnabledToUseGlobal(Core::IEnable& widget);
  DataModel::Objects::CMultipleCaptureParamLink* MakeLink();
  DataModel::ICaptureParam* MakeAllParameter(EColumn column, double min, double max, double value,
                                            const char* texts);

  IConstMIDICCMessage& m_learnSource;
  CParams& m_params;
  CSettings& m_settings;
  Core::TIValue<bool>* m_useGlobal;
  Core::TIValue<bool>* m_sendMIDI = nullptr;
  bool m_output = false;
  int m_firstRow;
  int m_rowCount;

  // While the view exists. Links go first, then widgets, then the views
  // they show, then the learners.
  std::unique_ptr<GUI::CWidget> m_content;
  // The size the rows take.
  Core::C2DSize m_natural;
  std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink> m_useGlobalLink;
  std::vector<std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink>> m_columnLinks;
  std::vector<std::unique_ptr<GUI::CWidget>> m_widgets;
  std::vector<std::unique_ptr<DataModel::ICaptureParam>> m_views;
  std::vector<std::unique_ptr<CMIDILearner>> m_learners;
  std::vector<CSettingsLabel*> m_headers;
  std::vector<SRowWidgets> m_rows;
  SRowWidgets m_allRow;
  DataModel::GUIWidgets::CGUISysParamCheckBox* m_useGlobalBox = nullptr;
  DataModel::GUIWidgets::CGUISysParamCheckBox* m_sendMIDIBox = nullptr;
  // The "All Parameters" link of each column, null where it has none.
  DataModel::Objects::CMultipleCaptureParamLink* m_allLinks[kColumnCount] = {};
};

} // namespace Korva::Audio::Plugin
