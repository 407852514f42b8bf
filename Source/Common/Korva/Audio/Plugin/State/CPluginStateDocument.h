#pragma once

#include "Korva/Audio/Plugin/Processing/CParameterTransfer.h"
#include "Korva/Audio/Plugin/State/IPluginStateOwner.h"
#include "Korva/Audio/Plugin/Factories/TMTRefCountCaptureObjectFactory.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"

#include <memory>
#include <vector>

namespace Korva::DataModel {
class CObjectInfo;
class IObjectStateLock;
} // namespace Korva::DataModel

namespace Korva::DataModel::Objects {
class CCustomPropertyDelayLoadHandler;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::Plugin {
class CMIDIController;
class CMIDIInputHandler;
class IAudioPluginDataPath;
class IPresetsManager;

// The plug-in state document: what hosts keep with a project, preset files
// and undo steps hold. It writes and reads the entries in one order
// ("version", "selectedIOConfig", "progName", the current preset's path, the
// MIDI settings, "inputParams", "privInputParams", the strings, curves,
// surfaces and custom properties, "internalDSPState", "outputParams",
// "model", "GUI"); the applicative context of the stream leaves out what a
// preset or an initial state must not carry.
//
// A read runs inside one state change of the owner (the state lock held).
// It is applied whole or not at all: a document that proves corrupt half-way
// is undone from a snapshot taken before it, and the model's entry, read
// only after the state lock is released, is left alone.
//
// It speaks to the parameter transfer (whose lock is the state lock), to the
// presets through their face, to the inputs the owner builds on the state
// lock and to the owner (IPluginStateOwner) for the rest. Never on the audio
// thread.
class CPluginStateDocument
{
public:
  static constexpr int kVersion = 4;

  using CParamInfos = CParameterTransfer::CParamInfos;
  using CStringFactories = TMTRefCountCaptureObjectFactories<DataModel::Objects::IConstStringInfo>;
  using CCurveFactories = TMTRefCountCaptureObjectFactories<DataModel::Objects::IConstCurveInfo>;
  using CSurfaceFactories = TMTRefCountCaptureObjectFactories<DataModel::Objects::IConstSurfaceInfo>;
  using CCustomPropertyFactories = TMTRefCountCaptureObjectFactories<DataModel::Objects::IConstCustomPropertyInfo>;
  using CDelayLoadHandlers = std::vector<std::unique_ptr<DataModel::Objects::CCustomPropertyDelayLoadHandler>>;

  // What the document holds, owned by the plug-in; the inputs are guarded
  // by the transfer's state lock, the MIDI parts guard themselves.
  struct SParts
  {
    const CParameterTransfer& transfer;
    const CParamInfos& inputInfos; // "Bypass" first
    CParameterTransfer::CPrivateParams& privateParams;
    CStringFactories& strings;
    CCurveFactories& curves;
    CSurfaceFactories& surfaces;
    CCustomPropertyFactories& customProperties;
    CDelayLoadHandlers& delayLoadHandlers; // one per custom property
    CMIDIController& midiController;
    DataModel::CObjectInfo& midiControllerInfo;
    CMIDIInputHandler& midiHandler;
    const CParamInfos& outputInfos;
    const IAudioPluginDataPath* dataPaths; // the two roots of the preset path; may be null
  };

  // Everything given must outlive the document.
  CPluginStateDocument(IPluginStateOwner& owner, const SParts& parts);
  CPluginStateDocument(const CPluginStateDocument&) = delete;
  CPluginStateDocument& operator=(const CPluginStateDocument&) = delete;

  // The presets whose current path the document keeps (null: none). Set
  // once they are built: their first scan already reads presets.
  void SetPresets(IPresetsManager* presets) { m_presets = presets; }

  bool Write(Serialization::IWriteDataStream& stream) const;
  // False, changing nothing, for a corrupt document.
  bool Read(const Serialization::IReadDataStream& stream);

  // Called with the state lock held, when the last state change ends: the
  // values' own state locks, taken by the reads, are released (which the
  // analysis cannot follow: they were taken in another call).
  void UnlockLoadedValuesLocked() KORVA_REQUIRES(m_parts.transfer.GetLock()) KORVA_NO_THREAD_SAFETY_ANALYSIS;

private:
  // Without the model's entry: the snapshot a refused document is undone from.
  enum class EModel
  {
    Write,
    Leave
  };

  bool WriteDocument(Serialization::IWriteDataStream& stream, EModel model) const;
  bool WriteMIDIBlock(Serialization::IWriteDataStream& stream, bool preset) const;
  bool WriteParams(Serialization::IWriteDataStream& stream) const;
  bool WritePrivateParams(Serialization::IWriteDataStream& stream) const;
  bool WriteObjectInputs(Serialization::IWriteDataStream& stream) const;
  bool WriteOutputParamsMetadata(Serialization::IWriteDataStream& stream) const;
  bool WritePresetPath(Serialization::IWriteDataStream& stream) const;

  // Inside the read's state change: the document, undone when it proves
  // corrupt. False for a corrupt one.
  bool ReadLocked(const Serialization::IReadDataStream& stream) KORVA_REQUIRES(m_parts.transfer.GetLock());
  // False when a value is there but unreadable (the document is corrupt).
  bool ReadBlocksLocked(const Serialization::IReadDataStream& stream, int version)
      KORVA_REQUIRES(m_parts.transfer.GetLock());
  void ReadMIDIBlock(const Serialization::IReadDataStream& stream, bool controllerLocked);
  // The strings, curves, surfaces and custom properties; readable is false
  // for a full document older than these blocks.
  void ReadObjectInputsLocked(const Serialization::IReadDataStream& stream, bool readable)
      KORVA_REQUIRES(m_parts.transfer.GetLock());
  void ReadOutputParamsMetadata(const Serialization::IReadDataStream& stream);
  // A relative path is put under the root it names.
  void ReadPresetPath(const Serialization::IReadDataStream& stream);
  // Where the document holds it and the context lets it be read: the
  // selected configuration it gives (-1 when absent from a full document);
  // false when it is not to be read.
  bool ReadSelectedIOConfiguration(const Serialization::IReadDataStream& stream, int& index) const;

  // The current preset's path relative to the factory (root 0) or user
  // presets folder (root 1) that holds it (-1: neither).
  Core::CCharString RelativeCurrentPresetPath(int& root) const;
  // The controller item's "locked" value (0 without one).
  double ReadControllerLockItem() const;
  void WriteControllerLockItem(double value);

  IPluginStateOwner& m_owner;
  SParts m_parts;
  IPresetsManager* m_presets = nullptr;
  // The custom-property values whose state a read locked, one slot per
  // input custom property; a read holds the state lock through its
  // CStateChangeScope.
  std::vector<DataModel::IObjectStateLock*> m_loadedValues KORVA_GUARDED_BY(m_parts.transfer.GetLock());
};

} // namespace Korva::Audio::Plugin
