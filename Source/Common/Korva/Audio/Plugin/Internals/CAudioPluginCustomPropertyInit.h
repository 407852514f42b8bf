#pragma once

#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"

namespace Korva::Audio::Plugin {

class CAudioPluginInternalsBase;

// Prepares each new value of one custom property of a plug-in: its info's
// metadata, the objects of the plug-in's model and the audio set-up of the
// plug-in's last preparation. Runs on whatever thread makes the value.
class CAudioPluginCustomPropertyInit : public DataModel::Objects::ICustomPropertyInit
{
public:
  explicit CAudioPluginCustomPropertyInit(CAudioPluginInternalsBase& internals) : m_internals(internals) {}
  // The info must outlive this object.
  void SetInfo(const DataModel::Objects::IConstCustomPropertyInfo& info) override { m_info = &info; }
  void Init(DataModel::Objects::IDynamicPropertyValue* value) override;

private:
  CAudioPluginInternalsBase& m_internals;
  const DataModel::Objects::IConstCustomPropertyInfo* m_info = nullptr;
};

} // namespace Korva::Audio::Plugin
