/*
 * Turns an ACTION element into a model action, or makes a throwaway one to learn which objects it
 * looks up. Both paths use the same factory and fail without a host or factory. Creation only
 * queues the connection, since objects the action refers to may not exist yet. Pre-processing
 * connects at once, and its lookups fill the exposure set that creation consults, so it has to run
 * first to have an effect.
 */
#include "Korva/AppEngine/CustomActions/CCustomActionType.h"

#include "Korva/AppEngine/CustomActions/CCustomActionConnect.h"
#include "Korva/AppEngine/CustomActions/CCustomActionWrapper.h"
#include "Korva/AppEngine/CustomActions/CLinkAppModel.h"
#include "Korva/AppEngine/CustomActions/ICustomAction.h"
#include "Korva/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Korva/AppEngine/CustomActions/ICustomActionHost.h"
#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/IMessageLog.h"

#include <memory>
#include <string>

namespace Korva::AppEngine {
CCustomActionType::CCustomActionType(const char* typeName, ICustomActionFactory* factory, bool owned,
                                     ICustomActionHost* host)
    : m_typeName(typeName),
      m_factory(factory, owned ? Core::TOwnership<ICustomActionFactory>::Owned
                               : Core::TOwnership<ICustomActionFactory>::Borrowed),
      m_host(host)
{}

CCustomActionType::~CCustomActionType() = default;

bool CCustomActionType::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  if (m_host == nullptr || m_factory.Get() == nullptr)
    return false;
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
  {
    if (Core::IMessageLog* log = m_host->GetMessageLog(); log != nullptr)
    {
      const std::string text = std::string("Cannot create action of type ") + GetTypeName() + ": id field is empty.";
      log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
    }
    return false;
  }
  if (!m_host->GetExposure().IsExposed(id))
    return true;
  ICustomAction* action = m_factory->CreateAction(attributes);
  if (action == nullptr)
    return false;
  // The wrapper owns the action from here on, while the queued connection holds only a reference,
  // so the action must still exist when that connection runs.
  auto* wrapper = new CCustomActionWrapper(action);
  m_host->AddDeferredConnection(new CCustomActionConnect(*m_host, *action));
  // Kept apart from the return expression so that a failed read does not skip AddAction through
  // short-circuiting.
  const bool read = m_host->ReadActionAttributes(*wrapper, attributes);
  const bool added = m_host->AddAction(id, wrapper);
  return read && added;
}

bool CCustomActionType::PreProcess(const Containers::IConstNamedAttributes& attributes)
{
  if (m_host == nullptr || m_factory.Get() == nullptr)
    return false;
  const std::unique_ptr<ICustomAction> action(m_factory->CreateAction(attributes));
  if (action == nullptr)
    return false;
  // Object lookups all fail in this pass, so a log would receive errors that mean nothing here;
  // Connect's result is ignored for the same reason.
  Core::IMessageLog* previous = action->SetMessageLog(nullptr);
  CPreProAppModel model(*m_host);
  (void)action->Connect(model);
  action->Disconnect();
  action->SetMessageLog(previous);
  return true;
}
} // namespace Korva::AppEngine
