#pragma once

#include "Korva/Audio/Plugin/Internals/CAudioPluginCustomPropertyInit.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"

namespace Korva::Audio::Plugin {

// Makes the initialisers of a plug-in's custom properties, bound to it.
class CAudioPluginInternalsBase::CAudioCustomPropInitFactory : public DataModel::Objects::ICustomPropertyInitFactory
{
public:
  explicit CAudioCustomPropInitFactory(CAudioPluginInternalsBase& internals) : m_internals(internals) {}
  DataModel::Objects::ICustomPropertyInit* CreateInit() override
  {
    return new CAudioPluginCustomPropertyInit(m_internals);
  }

private:
  CAudioPluginInternalsBase& m_internals;
};

} // namespace Korva::Audio::Plugin
