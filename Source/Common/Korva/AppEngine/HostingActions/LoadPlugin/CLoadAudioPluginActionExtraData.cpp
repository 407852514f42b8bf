// The load-plug-in action's extra object: the data of a skin object that
// travels on the clipboard with a copied cell ("AudioPluginExtraData").
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/GUIActions/CObjectDataProvider.h"
#include "Korva/AppEngine/GUIActions/CObjectDataReceiver.h"
#include "Korva/Runtime/IDynamicObject.h"

namespace Korva::AppEngine::HostingActions {
namespace {
constexpr const char kExtraDataType[] = "AudioPluginExtraData";
} // namespace

void CLoadAudioPluginAction::ConnectExtraObject(IAppModelConnect& model)
{
  if (m_config.copyPasteExtraObjectId.empty())
    return;
  Runtime::IDynamicObject* object = model.GetObject(m_config.copyPasteExtraObjectId.c_str());
  if (object == nullptr)
    return;
  m_extraProvider = std::make_unique<CObjectDataProvider>();
  m_extraProvider->applicativeType.SetString(kExtraDataType);
  m_extraProvider->SetObject(object);
  m_extraReceiver = std::make_unique<GUIActions::CObjectDataReceiver>();
  m_extraReceiver->applicativeType.SetString(kExtraDataType);
  m_extraReceiver->SetObject(object);
}

void CLoadAudioPluginAction::CopyExtraObject()
{
  if (m_extraProvider != nullptr && m_clipboard != nullptr && m_extraProvider->CanWrite())
    (void)m_extraProvider->WriteData(*m_clipboard, nullptr);
}

void CLoadAudioPluginAction::PasteExtraObject()
{
  // Data the receiver cannot take (another kind of object) leaves it alone.
  if (m_extraReceiver != nullptr && m_clipboard != nullptr && m_extraReceiver->CanReceive(*m_clipboard))
    (void)m_extraReceiver->Receive(*m_clipboard);
}

} // namespace Korva::AppEngine::HostingActions
