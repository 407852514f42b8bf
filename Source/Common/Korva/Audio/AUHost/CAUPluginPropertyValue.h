#pragma once

#include "Korva/Audio/AUHost/CAUPendingLoad.h"
#include "Korva/Audio/AUHost/CAUStateData.h"
#include "Korva/Audio/PluginHost/Values/PluginValueClassIds.h"
#include "Korva/Audio/PluginHost/Values/TPluginPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/IDelayLoadedPropertyValue.h"
#include "Platform/AudioUnit/AudioUnitTypes.h"

#include <memory>
#include <string>

namespace Korva::Audio::AUHost {
class CAUPluginAdapter;

// A cell's Audio Unit: named by its component description and a display
// name, opened from the list of registered components, its state saved and
// restored with the model. A unit that is not there keeps its description,
// name and saved state and writes them back unchanged.
//
// A unit whose instantiation completes later leaves the value loading: it
// then answers the delayed-load facet, whose request hands a clone holding
// the unit (or, when none came, the description and the saved state) to
// the caller's command once the unit is there; the caller puts the clone
// in this value's place.
//
// Threads: the model's thread; a delayed load's completion runs on the
// thread that completes the instantiation and touches only the clone.
class CAUPluginPropertyValue : public PluginHost::TPluginPropertyValue<CAUPluginPropertyValue>,
                               public DataModel::Objects::IDelayLoadedPropertyValue
{
public:
  static const char* GetClassId() { return PluginHost::kAUPluginValueClassId; }

  CAUPluginPropertyValue();
  CAUPluginPropertyValue& operator=(const CAUPluginPropertyValue&) = delete;
  ~CAUPluginPropertyValue() override;

  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;

  // The delayed-load facet: a handle (the caller deletes it to cancel), or
  // null when no load is pending.
  Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>* completed) override;
  // An instantiation this value started is pending and no unit is held.
  bool IsLoading() const override;

  const char* GetPluginName() const override;
  const char* GetPluginId() const override { return m_textId.c_str(); }
  const char* GetPluginPath() const override { return ""; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Opens the unit; true when one is held or on its way.
  bool OpenPlugin(const AU::AudioComponentDescription& description, const std::string& name);
  // Names the unit without opening it.
  void Describe(const AU::AudioComponentDescription& description, const std::string& name);
  const AU::AudioComponentDescription& GetDescription() const { return m_description; }
  bool HasSavedState() const { return m_savedState != nullptr; }

  // "manufacturer-type-subtype", each code's bytes from the most
  // significant, a zero byte ending the code early.
  static std::string ComponentTextId(const AU::AudioComponentDescription& description);
  // "plugin<type>_<manufacturer>_<subtype>" in unsigned decimal.
  static std::string StateKey(const AU::AudioComponentDescription& description);

private:
  friend class PluginHost::TPluginPropertyValue<CAUPluginPropertyValue>;
  class CLoadCallbackHandler;
  CAUPluginPropertyValue(const CAUPluginPropertyValue& source);

  void AttachAdapter(std::unique_ptr<CAUPluginAdapter> adapter, const AU::AudioComponentDescription& description);
  void SetDescription(const AU::AudioComponentDescription& description);

  AU::AudioComponentDescription m_description;
  std::string m_name;
  std::string m_textId;
  // The unit's last state while no unit is held.
  std::unique_ptr<CAUStateData> m_savedState;
  // Set while an instantiation this value started is pending; the pending
  // load moves to the handle of a delayed-load request.
  bool m_loading = false;
  std::unique_ptr<CAUPendingLoad> m_pendingLoad;
};
} // namespace Korva::Audio::AUHost
