#pragma once

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Proxies/CEventProviderProxy.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/Layout/CGroupLayoutCell.h"
#include "Korva/Layout/CTableLayoutCell.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::Graphics {
class CFont;
} // namespace Korva::Graphics

namespace Korva::Audio::Plugin {

// What the two MIDI setup dialogs share: a modeless tool panel that edits
// one record through a private skin model of one object per value, with a
// table of two rows (headers, then one control per column) bound to those
// objects by identifier. There is no Ok or Cancel: every edit goes to the
// record at once. Each control's gesture is bracketed by BeginCapture and
// EndCapture on the opener's edit capture, and its start fires changeEvent.
//
// The object lives with its opener; each showing creates a native window
// whose creation builds the content (BuildContent) and whose closing (the
// close box, Escape) destroys it (DestroyContent): learning stops, the edit
// listeners go, and every control and label goes with the content, so a
// reopening shows exactly one set of them.
//
// Record changes made elsewhere (a learner, the settings dialog, the audio
// thread) reach the controls through the change relay, on the window's
// timer. GUI thread only.
class CMIDISetupDialogBase : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
  CMIDISetupDialogBase(const CMIDISetupDialogBase&) = delete;
  CMIDISetupDialogBase& operator=(const CMIDISetupDialogBase&) = delete;
  ~CMIDISetupDialogBase() override;

  // Fired when the user begins editing any control; the opener listens.
  Core::CEventProvider changeEvent;

  // Failed lookups of the binding are reported here (may be null).
  void SetMessageLog(Core::IMessageLog* log);
  AppEngine::CSkinModel& GetModel() { return m_model; }

  // Run by the window's creation: false, building nothing, without a
  // content widget.
  bool BuildContent();
  // Run by the window's destruction and by the destructor: learning stops,
  // the edit listeners go, the controls and labels are deleted.
  void DestroyContent();

  // What the content shows, for the opener and for tests: the header lines
  // of each column ("line 1/line 2", "" for an empty header), the labels in
  // the content root, the control bound to an identifier (null when there
  // is none), and the size the content takes.
  std::vector<std::string> GetHeaderTexts() const { return m_headerTexts; }
  int GetLightWidgetCount() const;
  GUI::IObject* GetControl(const char* id) const;
  int GetNativeControlCount() const { return static_cast<int>(m_nativeWidgets.size()); }
  int GetEditListenerCount() const { return static_cast<int>(m_controlCaptures.size()); }
  Core::C2DSize GetContentSize() const { return m_contentSize; }

  GUI::IWidgetEventsTarget& GetEventsTarget() override { return *this; }
  bool OnCreate(const GUI::IWindowCreateEvent& event) override;
  void OnDestroy(const GUI::IEvent& event) override;

protected:
  enum class EControl
  {
    kNone,        // an empty cell
    kCheckBox,    // a check box
    kToggle,      // a check box in push-button style
    kDropDown,    // a drop-down list of the column's items
    kEditBox,     // a text field showing "{value}"
    kTextControl, // a parameter text operated like a knob (light widget)
  };

  struct SColumn
  {
    const char* line1 = nullptr; // null: an empty header cell
    const char* line2 = nullptr;
    bool line2Plain = false;     // line 2 in the default font, not bold
    const char* id = nullptr;    // the model object of the control
    EControl control = EControl::kNone;
    int width = 0;               // 0 keeps the control's own width
    const char* title = nullptr; // a toggle's caption
    std::vector<const char*> items{};
  };

  // recordChanged: the edited record's change event, re-fired by the relay
  // on the window's timer. columnSpacing: the table's space between columns.
  CMIDISetupDialogBase(Core::IEventProvider& recordChanged, Core::ICapture& editCapture, int columnSpacing);

  // The value-changed event of every view bound to the record.
  Core::IEventProvider& GetRecordEvent() { return m_changeRelay; }

  virtual std::string MakeTitle() const = 0;
  virtual std::vector<SColumn> DescribeColumns() const = 0;
  virtual void StopLearning() = 0;
  // The dialog's finishing touch on a text control of a column.
  virtual void SetUpTextControl(GUI::ILightWidget&, const SColumn&) {}

  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override { return CreateToolPanel(parent); }

private:
  void AddHeaderCell(const SColumn& column);
  void AddControlCell(const SColumn& column);
  GUI::IWidget* CreateNativeControl(const SColumn& column, DataModel::ICaptureParam& param);
  GUI::ILightWidget* CreateTextControl(const SColumn& column, DataModel::ICaptureParam& param);
  GUI::ILightWidget& AddLabel(Layout::CGroupLayoutCell& cell, const char* text, bool bold);
  void ConnectEditListeners(Core::IConstCapture& capture);
  void DetachEditListeners();
  void DeleteLayout();
  // DestroyContent without its virtual step.
  void ReleaseContent();
  void FitWindowToContent();

  AppEngine::CSkinModel m_model;
  GUI::Dialogs::CDialogBackground m_content;
  // The root draws the control background; the labels and the text
  // controls are its owned children while the content exists.
  GUI::CLightWidgetAdapter m_contentRoot;
  std::vector<std::unique_ptr<GUI::IWidget>> m_nativeWidgets;
  std::map<std::string, GUI::IObject*> m_controls;
  std::unique_ptr<Layout::CTableLayoutCell> m_table;
  std::vector<std::string> m_headerTexts;
  std::unique_ptr<Graphics::CFont> m_boldFont;
  std::unique_ptr<Graphics::CFont> m_plainFont;
  Core::C2DSize m_contentSize;
  int m_columnSpacing;
  DataModel::CEventProviderProxy m_changeRelay;
  Core::TCommand<Core::ICapture> m_beginCommand;
  Core::TCommand<Core::ICapture> m_endCommand;
  Core::TCommand<Core::CEventProvider> m_notifyCommand;
  std::vector<Core::IConstCapture*> m_controlCaptures;
};

} // namespace Korva::Audio::Plugin
