#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/TPluginPropertyValue.h"

#include <memory>
#include <string>

namespace Korva::Audio::PluginHost {

// The property value of a plug-in that lives inside the program: a built-in
// effect, created by class id, or the product's own core (no id). Its state
// travels as the XML text of the plug-in's state document; while no
// instance holds it (detached, or its class is not available) the text is
// kept and written back unchanged, so nothing stored is lost.
class CBuiltInPluginPropertyValue : public TPluginPropertyValue<CBuiltInPluginPropertyValue>
{
public:
  static const char* GetClassId() { return "{3E2902C6-FFDD-448D-8848-B2BE23C77690}"; }
  using CControllerLockedItem = Core::MTRefCountItem<Plugin::IAudioProcessor::CConstParam*>;

  CBuiltInPluginPropertyValue();
  CBuiltInPluginPropertyValue& operator=(const CBuiltInPluginPropertyValue&) = delete;
  ~CBuiltInPluginPropertyValue() override;

  const char* GetPluginName() const override;
  const char* GetPluginId() const override;
  const char* GetPluginPath() const override { return ""; }
  void ConnectMetadata(Runtime::INamedObjectsFactory* metadata) override;
  void DisconnectMetadata(Runtime::INamedObjectsFactory* metadata) override;
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Attaches a plug-in (owned) under a class id, or detaches the current one
  // (null), keeping its state for the next.
  void SetPlugin(Plugin::IAudioPlugin* plugin, const char* id);
  // Creates the built-in effect of that class id and attaches it; only
  // classes registered as built-in effects are created. Answers whether a
  // plug-in is now held.
  bool LoadPluginById(const char* id);

  const std::string& GetBuiltInId() const { return m_pluginID; }
  bool HasPendingState() const { return m_pendingState != nullptr; }
  // Why the stored plug-in is not held ("" when it is): the cell shows it.
  const std::string& GetLoadError() const { return m_loadError; }
  // The key under which the state of a plug-in of that class id is stored.
  static std::string StateKey(const std::string& pluginID);

private:
  friend class TPluginPropertyValue<CBuiltInPluginPropertyValue>;
  CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& source);

  // The held plug-in's state as XML text; false when it does not write.
  bool WriteStateText(std::string& text) const;
  bool ReadStateText(const std::string& text, const void* streamContext);
  bool IsHostControllerLocked() const;
  void ReleaseHostControllerLocked();

  std::string m_pluginName;
  std::string m_pluginID;
  std::unique_ptr<std::string> m_pendingState;
  CControllerLockedItem* m_hostControllerLocked = nullptr;
  std::string m_loadError;
  // GetPluginId's text, rebuilt when the id changes.
  std::string m_fullId;
};

} // namespace Korva::Audio::PluginHost
