#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"

#include <vector>

namespace Korva::CoreUtilities {
// One event over several: it notifies its listeners whenever any source
// notifies (a capture object's begin and end events as one "capturing
// changed"). Deleting it detaches it from the sources, which must outlive it.
// No lock: used on the thread of its sources.
class CEventProviderMux : public Core::CEventProvider
{
public:
  CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second);
  CEventProviderMux(const CEventProviderMux&) = delete;
  CEventProviderMux& operator=(const CEventProviderMux&) = delete;
  ~CEventProviderMux() override;

private:
  void OnSource() { Notify(); }

  std::vector<Core::IEventProvider*> m_sources; // not owned
  Core::TCommand<CEventProviderMux> m_relay{this, &CEventProviderMux::OnSource};
};
} // namespace Korva::CoreUtilities
