/*
 * Copies a model object to the clipboard and pastes the clipboard into one. Both actions find
 * their object by identifier in Connect and keep it until Disconnect; the provider does the
 * writing and the receiver the reading. With the process clipboard, a copy is also exported to
 * other programs, and their copies are imported before a paste or an enabled check. The paste
 * action can also keep an enabled parameter up to date from a timer that runs between Connect and
 * Disconnect.
 */
#include "Korva/AppEngine/GUIActions/CClipboardActions.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Invokers/ITimerProvider.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <string>

namespace Korva::AppEngine::GUIActions {
namespace {
Runtime::IDynamicObject* FindObject(IAppModelConnect& model, const Core::CCharString& id, Core::IMessageLog* log)
{
  // An empty identifier skips the lookup and is reported like an unknown one.
  Runtime::IDynamicObject* object = id.IsEmpty() ? nullptr : model.GetObject(id.GetString());
  if (object == nullptr)
    ReportUnknownObject(log, id.GetString());
  return object;
}
} // namespace

CCopyObjectAction::CCopyObjectAction(const char* objectId, const char* applicativeType, const char* copyContext)
    : m_objectId(objectId), m_clipboard(&System::CClipboard::GetInstance())
{
  m_provider.applicativeType.SetString(applicativeType);
  m_provider.copyContext.SetString(copyContext);
}

bool CCopyObjectAction::Connect(IAppModelConnect& model)
{
  Runtime::IDynamicObject* object = FindObject(model, m_objectId, GetMessageLog());
  // A missing object is set as null too, so a reconnect that fails leaves no object of an earlier
  // model in the provider.
  m_provider.SetObject(object);
  return object != nullptr;
}

void CCopyObjectAction::Execute()
{
  // Emptying the clipboard for nothing would lose what the user had there.
  if (!m_provider.CanWrite())
    return;
  m_clipboard->Clear();
  const bool written = m_provider.WriteData(*m_clipboard, nullptr);
  // Other programs may paste it from now on.
  if (written && m_clipboard == &System::CClipboard::GetInstance())
    Platform::NativeGUI::GetNativeGUI().ExportClipboard();
}

CPasteObjectAction::CPasteObjectAction(const char* actionId, const char* objectId, const char* applicativeType,
                                       const char* pasteContext)
    : m_objectId(objectId), m_clipboard(&System::CClipboard::GetInstance())
{
  // An action with the id "paste" drives the parameter "paste.enabled"; without an id the name
  // stays empty and nothing is polled.
  if (actionId != nullptr && *actionId != '\0')
    m_enabledParamId.SetString((std::string(actionId) + ".enabled").c_str());
  m_receiver.applicativeType.SetString(applicativeType);
  m_receiver.pasteContext.SetString(pasteContext);
}

bool CPasteObjectAction::Connect(IAppModelConnect& model)
{
  Runtime::IDynamicObject* object = FindObject(model, m_objectId, GetMessageLog());
  m_receiver.SetObject(object);
  auto* alive = GetTypedObject<DataModel::ICaptureParam>(model, "alive", GetMessageLog(), ObjectKinds::kObject);
  m_receiver.SetAliveParam(alive);
  m_timers = model.GetTimerProvider();
  // The enabled parameter is optional: when it is absent, nothing is reported and the result stays
  // the same.
  if (!m_enabledParamId.IsEmpty())
    if (Runtime::IDynamicObject* enabled = model.GetObject(m_enabledParamId.GetString()))
      m_enabledParam = static_cast<DataModel::ICaptureParam*>(enabled->GetInterface(DataModel::Ids::kICaptureParam));
  if (m_enabledParam != nullptr)
  {
    if (m_timers != nullptr)
      m_timers->AddTimer(kEnabledPollMs, &m_update);
    // Forgets the count of an earlier connection, so the call below writes the parameter at once
    // instead of waiting for a clipboard change. The receiver already has its object and alive
    // parameter here.
    m_lastChangeCount = -1;
    UpdateEnabled();
  }
  return object != nullptr && alive != nullptr;
}

void CPasteObjectAction::Disconnect()
{
  // The same condition under which Connect added the timer, so it must be tested before the two
  // pointers are cleared below.
  if (m_enabledParam != nullptr && m_timers != nullptr)
    m_timers->RemoveTimer(&m_update, false);
  m_receiver.ClearObject();
  m_receiver.SetAliveParam(nullptr);
  m_enabledParam = nullptr;
  m_timers = nullptr;
}

void CPasteObjectAction::ImportOtherProgramsCopy() const
{
  // A clipboard set through SetClipboard stays isolated from other programs.
  if (m_clipboard == &System::CClipboard::GetInstance())
    Platform::NativeGUI::GetNativeGUI().ImportClipboard();
}

void CPasteObjectAction::Execute()
{
  // What another program copied comes in first.
  ImportOtherProgramsCopy();
  if (!m_receiver.Receive(*m_clipboard))
    GUI::ShowErrorMessage(nullptr, "Could not paste data from clipboard.", "Paste Error");
}

void CPasteObjectAction::UpdateEnabled()
{
  if (m_enabledParam == nullptr)
    return;
  // Another program's copy counts as a change of the clipboard as well.
  ImportOtherProgramsCopy();
  // Read after the import, so that a copy just brought in is seen in this same poll.
  const int count = m_clipboard->GetChangeCount();
  if (count == m_lastChangeCount)
    return;
  m_lastChangeCount = count;
  // A capture someone else opened stays theirs to close.
  const bool wasCapturing = m_enabledParam->IsCapturing();
  // Opens a capture only when none is open, and the same flag decides below whether to close it.
  if (!wasCapturing)
    m_enabledParam->BeginCapture();
  m_enabledParam->SetValue(m_receiver.CanReceive(*m_clipboard) ? 1.0 : 0.0);
  if (!wasCapturing)
    m_enabledParam->EndCapture();
}

ICustomAction* CCopyObjectActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  return new CCopyObjectAction(attributes.GetValue("object_id"), attributes.GetValue("applicative_type"),
                               attributes.GetValue("copy_context"));
}

ICustomAction* CPasteObjectActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  return new CPasteObjectAction(attributes.GetValue("id"), attributes.GetValue("object_id"),
                                attributes.GetValue("applicative_type"), attributes.GetValue("paste_context"));
}
} // namespace Korva::AppEngine::GUIActions
