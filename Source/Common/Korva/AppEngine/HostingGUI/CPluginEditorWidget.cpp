/*
 * Keeps the editor of the plug-in held by a skin property open in the skin widget's native view.
 * Changes of the property, of the show parameter and of the native view run UpdateVisibility,
 * which opens or closes the editor, and then UpdateSize, which tells the layout about a different
 * size. A destroyed view only closes the editor. The editor pointers stay good only while m_holder
 * keeps its reference to the plug-in, so everything that uses them is let go before that
 * reference. Connect and Disconnect both go through Unbind, which takes every listener and the
 * timer back.
 */
#include "Korva/AppEngine/HostingGUI/CPluginEditorWidget.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/CustomActions/IAppGuiNotifier.h"
#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/PluginEditor/CPluginSkinEditor.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Lifetime/IRefCountItem.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/System/Invokers/ITimerProvider.h"
#include "Platform/NativeGUI/GUIThread.h"

namespace Korva::Audio::PluginHost {
namespace {

const IAudioPluginPropertyValue* PluginValueOf(const DataModel::IConstCaptureCustomProperty* property)
{
  if (property == nullptr)
    return nullptr;
  return static_cast<const IAudioPluginPropertyValue*>(
      property->GetValue().GetInterface(IAudioPluginPropertyValue::GetInterfaceId()));
}

// Looks up the optional objects: a null log is passed on, so a skin that lacks one gets no message
// about it.
template <class I>
I* FindQuietly(AppEngine::IAppModelConnect& model, const std::string& id)
{
  if (id.empty())
    return nullptr;
  return AppEngine::GetTypedObject<I>(model, id.c_str(), nullptr, AppEngine::ObjectKinds::kObject);
}

} // namespace

CPluginEditorWidget::CPluginEditorWidget(SSettings settings) : m_settings(std::move(settings)) {}

CPluginEditorWidget::~CPluginEditorWidget()
{
  // The skin disconnects first; a widget destroyed connected still lets go.
  Disconnect();
  // Goes after Disconnect, which may still close the generic editor and take the plug-in out of
  // it.
  m_generic.reset();
}

Core::IMessageLog* CPluginEditorWidget::SetMessageLog(Core::IMessageLog* log)
{
  Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}

bool CPluginEditorWidget::Connect(AppEngine::IAppGuiConnect& connection)
{
  KORVA_ASSERT_GUI_THREAD("CPluginEditorWidget::Connect");
  // A second Connect without a Disconnect would otherwise add each listener twice. Unbind leaves
  // m_log alone, so the log set beforehand is still there for the next line.
  Unbind();
  m_connectedLog = m_log;
  if (!m_settings.pluginPropertyId.empty())
    m_property = AppEngine::GetTypedObject<DataModel::IConstCaptureCustomProperty>(
        connection, m_settings.pluginPropertyId.c_str(), m_log, AppEngine::ObjectKinds::kObject);
  else
    AppEngine::ReportUnknownObject(m_log, "");
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().AddListener(
        m_onPluginChanged);

  m_widget = FindQuietly<GUI::IWidget>(connection, kCurrentWidgetId);
  WatchWidget(true);
  m_show = FindQuietly<DataModel::IConstCaptureParam>(connection, m_settings.showPluginParamId);
  if (m_show != nullptr)
    m_show->GetValueChangedEvent().AddListener(m_onShowChanged);
  m_zoom = FindQuietly<DataModel::IConstCaptureParam>(connection, kZoomParamId);
  if (m_zoom != nullptr)
    m_zoom->GetValueChangedEvent().AddListener(m_onZoomChanged);
  // A generic editor made during an earlier connection is kept by Unbind, so it is met again here.
  if (m_generic != nullptr)
    m_generic->SetSkinFile(m_settings.genericEditorSkinPath.c_str());

  m_notifier = connection.GetNotifier();
  m_timers = connection.GetTimerProvider();
  if (m_timers != nullptr)
    m_timers->AddTimer(kIdlePeriodMs, &m_onIdle);
  // Takes up the value the property already has, for which no change event will come. It stands
  // last because it uses the widget, both parameters and the notifier found above.
  OnPluginChanged();
  // On false the other listeners and the timer are in place all the same, until Unbind removes
  // them.
  return m_property != nullptr;
}

void CPluginEditorWidget::Disconnect()
{
  // The log is forgotten too, so a later Connect has none unless SetMessageLog is called again
  // before it.
  Unbind();
  m_log = nullptr;
}

void CPluginEditorWidget::Unbind()
{
  if (m_timers != nullptr)
    m_timers->RemoveTimer(&m_onIdle, false);
  WatchWidget(false);
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().RemoveListener(
        &m_onPluginChanged);
  if (m_show != nullptr)
    m_show->GetValueChangedEvent().RemoveListener(&m_onShowChanged);
  if (m_zoom != nullptr)
    m_zoom->GetValueChangedEvent().RemoveListener(&m_onZoomChanged);
  // The listeners above are already gone, so nothing that happens while the editor closes can open
  // it again through them. The pointers are cleared after this, which leaves a repeated Unbind
  // with no listener to remove.
  CloseEditor();
  m_timers = nullptr;
  m_connectedLog = nullptr;
  m_notifier = nullptr;
  m_property = nullptr;
  m_show = nullptr;
  m_zoom = nullptr;
  m_widget = nullptr;
}

void CPluginEditorWidget::WatchWidget(bool watch)
{
  if (m_widget == nullptr)
    return;
  if (watch)
  {
    // Both events share one command. A repeat for the same view costs little, as OpenEditor
    // compares the view with the one it used.
    m_widget->GetCreatedEvent().AddListener(m_onNativeViewChanged);
    m_widget->GetWindowChangedEvent().AddListener(m_onNativeViewChanged);
    m_widget->GetDestroyedEvent().AddListener(m_onNativeViewDestroyed);
    return;
  }
  m_widget->GetCreatedEvent().RemoveListener(&m_onNativeViewChanged);
  m_widget->GetWindowChangedEvent().RemoveListener(&m_onNativeViewChanged);
  m_widget->GetDestroyedEvent().RemoveListener(&m_onNativeViewDestroyed);
}

Plugin::IAudioPlugin* CPluginEditorWidget::GetHeldPlugin() const
{
  return m_holder != nullptr ? m_holder->Get() : nullptr;
}

Plugin::IPluginEditor* CPluginEditorWidget::GetGenericEditorFor(Plugin::IAudioPlugin& plugin)
{
  if (m_generic == nullptr)
  {
    m_generic = std::make_unique<Plugin::CPluginSkinEditor>(nullptr, 1.0);
    m_generic->SetSkinFile(m_settings.genericEditorSkinPath.c_str());
  }
  // Runs at each choice of the generic editor, so also at each idle tick, mostly with the plug-in
  // it already has.
  m_generic->SetPlugin(&plugin);
  return m_generic->GetEditor();
}

Plugin::IPluginEditor* CPluginEditorWidget::ChooseEditor()
{
  Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (plugin == nullptr)
    return nullptr;
  const bool hasGenericSkin = !m_settings.genericEditorSkinPath.empty();
  // Example: with useGenericEditor set but an empty skin path, the plug-in's own editor is still
  // taken.
  if (Plugin::IPluginEditor* own = plugin->GetEditor(); own != nullptr)
    return m_settings.useGenericEditor && hasGenericSkin ? GetGenericEditorFor(*plugin) : own;
  return hasGenericSkin ? GetGenericEditorFor(*plugin) : nullptr;
}

bool CPluginEditorWidget::IsHiddenByParam() const
{
  // 0.5 itself still hides and 0.51 shows. Without the parameter the editor is never hidden.
  return m_show != nullptr && m_show->GetValue() <= 0.5;
}

void CPluginEditorWidget::OnPluginChanged()
{
  const IAudioPluginPropertyValue* value = PluginValueOf(m_property);
  Core::IRefCountItem<Plugin::IAudioPlugin*>* holder = value != nullptr ? value->GetPlugin() : nullptr;
  // A clone of the value sharing the running instance: nothing changed.
  if (holder != nullptr && holder == m_holder)
    return;
  // A null holder comes here as well, so a plug-in taken out of the property closes its editor and
  // shrinks the place to 0 x 0.
  CloseEditor();
  if (holder != nullptr)
  {
    // The reference keeps the plug-in, and with it the editor pointers, alive even if the property
    // drops its value first.
    holder->AddRef();
    m_holder = holder;
  }
  // The size is read second, so that it is the size of the editor after scaling and opening.
  UpdateVisibility();
  UpdateSize();
}

void CPluginEditorWidget::OnShowChanged()
{
  UpdateVisibility();
  UpdateSize();
}

void CPluginEditorWidget::OnNativeViewChanged()
{
  UpdateVisibility();
  UpdateSize();
}

void CPluginEditorWidget::OnNativeViewDestroyed()
{
  // The view goes with the editor's window in it; the size listener stays
  // for the next view.
  CloseOpenEditor();
}

void CPluginEditorWidget::OnZoomChanged()
{
  if (m_zoom == nullptr)
    return;
  if (Plugin::IPluginEditor* editor = ChooseEditor(); editor != nullptr)
    editor->SetScaleFactor(m_zoom->GetValue() * 0.01);
}

void CPluginEditorWidget::OnIdle()
{
  // Asks for the chosen editor, not m_openEditor, so an editor that is hidden or not yet opened
  // gets its idle time too.
  if (Plugin::IPluginEditor* editor = ChooseEditor(); editor != nullptr)
    editor->Idle();
}

void CPluginEditorWidget::UpdateVisibility()
{
  // Nothing needs closing here: without a view the destroyed event has done it, and without a
  // plug-in CloseEditor has.
  if (m_widget == nullptr || m_widget->GetNativeView() == nullptr || GetHeldPlugin() == nullptr)
    return;
  Plugin::IPluginEditor* editor = ChooseEditor();
  if (editor == nullptr)
    return;
  if (IsHiddenByParam())
  {
    // The editor stays open and listened to in its view, while UpdateSize still reports 0 x 0 for
    // the hidden place.
    if (m_settings.keepOpen)
      return;
    CloseOpenEditor();
    StopListeningToSize();
    return;
  }
  // Set before opening, so that the editor comes up at the skin's zoom rather than being resized
  // afterwards.
  if (m_zoom != nullptr)
    editor->SetScaleFactor(m_zoom->GetValue() * 0.01);
  OpenEditor(*editor);
  ListenToSize(*editor);
}

void CPluginEditorWidget::OpenEditor(Plugin::IPluginEditor& editor)
{
  void* view = m_widget->GetNativeView();
  // Both have to match: the same editor in a new native view must be closed and opened again
  // there.
  if (m_openEditor == &editor && m_openView == view)
    return;
  CloseOpenEditor();
  if (!editor.Open(view))
  {
    if (m_connectedLog != nullptr)
    {
      const char* name = GetHeldPlugin()->GetProductInfo().GetName();
      const std::string text = std::string(name != nullptr ? name : "Plug-In") + ": the plug-in's editor did not open.";
      m_connectedLog->AddMessage(0, text.c_str(), 0);
    }
    // m_openEditor stays null, so the next UpdateVisibility tries to open the editor again.
    return;
  }
  m_openEditor = &editor;
  m_openView = view;
}

void CPluginEditorWidget::CloseOpenEditor()
{
  if (m_openEditor == nullptr)
    return;
  Plugin::IPluginEditor* editor = m_openEditor;
  // Cleared before the call, so that a close coming back in from the editor finds nothing open.
  m_openEditor = nullptr;
  m_openView = nullptr;
  editor->Close();
}

void CPluginEditorWidget::ListenToSize(Plugin::IPluginEditor& editor)
{
  if (m_sizeSource == &editor)
    return;
  StopListeningToSize();
  editor.GetSizeChangedEvent().AddListener(m_onSizeChanged);
  m_sizeSource = &editor;
}

void CPluginEditorWidget::StopListeningToSize()
{
  if (m_sizeSource == nullptr)
    return;
  m_sizeSource->GetSizeChangedEvent().RemoveListener(&m_onSizeChanged);
  m_sizeSource = nullptr;
}

void CPluginEditorWidget::UpdateSize()
{
  // Also the handler of the editor's size event. Going from 400 x 300 to hidden gives 0 x 0 and
  // one notification; a second call finds 0 x 0 again and stays silent, which keeps layout and
  // editor from answering each other endlessly.
  const double previousWidth = m_width;
  const double previousHeight = m_height;
  m_width = 0;
  m_height = 0;
  if (!IsHiddenByParam())
  {
    if (Plugin::IPluginEditor* editor = ChooseEditor(); editor != nullptr)
    {
      const Core::C2DSize size = editor->GetSize();
      m_width = size.width;
      m_height = size.height;
    }
  }
  if (m_notifier != nullptr && (m_width != previousWidth || m_height != previousHeight))
    m_notifier->UpdateSize();
}

void CPluginEditorWidget::CloseEditor()
{
  CloseOpenEditor();
  StopListeningToSize();
  // The generic editor must let go of the plug-in while the reference is still held, since the
  // release below may be the last one.
  if (m_generic != nullptr)
    m_generic->SetPlugin(nullptr);
  ReleaseHolder();
}

void CPluginEditorWidget::ReleaseHolder()
{
  if (m_holder == nullptr)
    return;
  Core::IRefCountItem<Plugin::IAudioPlugin*>* holder = m_holder;
  // The member is emptied first, so that code run by the release sees no held plug-in.
  m_holder = nullptr;
  holder->Release();
}

} // namespace Korva::Audio::PluginHost
