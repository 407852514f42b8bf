#pragma once

#include "Korva/Audio/PluginHost/Values/TPluginPropertyValue.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <string>

namespace Korva::Audio::PluginHost {

// A cell value of a hosted format that this program does not host (the VST3
// plug-in given a state whose cell holds a VST2 plug-in, say): a missing
// plug-in that keeps everything the document stored for the cell, exactly,
// so that the next save writes the cell whole, and says why it is not
// loaded. It holds no plug-in: the grid passes the cell's signal, and the
// cell shows the stored plug-in name, dimmed as a missing plug-in's.
//
// Documents name it by the format's class id (GetTypeId answers that id),
// and the registry creates it for the ids of PluginValueClassIds.h through
// a fallback factory, which the format's own value class replaces wherever
// the format is linked in. What it keeps is copied with CopyLevel: the
// documents of presets, states and undo steps are such levels.
//
// Threads: the model's thread.
class CUnhostedPluginPropertyValue : public TPluginPropertyValue<CUnhostedPluginPropertyValue>
{
public:
  // The id under which the value answers itself (never a stored type).
  static const char* GetClassId() { return "{C6E0A4D1-58B2-4E7F-A913-7D2B05F6E8C4}"; }

  // The value of a cell that a document stores under classId, a format
  // whose plug-ins are called kind ("VST", "VST3", "Audio Unit").
  CUnhostedPluginPropertyValue(const char* classId, const char* kind);
  CUnhostedPluginPropertyValue& operator=(const CUnhostedPluginPropertyValue&) = delete;
  ~CUnhostedPluginPropertyValue() override;

  const char* GetTypeId() const override { return m_classId.c_str(); }
  const char* GetPluginName() const override { return m_name.c_str(); }
  const char* GetPluginId() const override { return m_id.c_str(); }
  const char* GetPluginPath() const override { return m_path.c_str(); }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  // Nothing to load.
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Why the plug-in is not loaded, as the cell's "More Info" says it. Not
  // inline: the cell's action calls it, which links in the fallback
  // factory's registration with this file wherever cells are shown.
  const std::string& GetReason() const;

private:
  friend class TPluginPropertyValue<CUnhostedPluginPropertyValue>;
  CUnhostedPluginPropertyValue(const CUnhostedPluginPropertyValue& source);

  // The name, id and path the stored keys give.
  void TakeReference();

  const std::string m_classId;
  const std::string m_reason;
  Serialization::CMemDataObject m_stored;
  std::string m_name;
  std::string m_id;
  std::string m_path;
};

} // namespace Korva::Audio::PluginHost
