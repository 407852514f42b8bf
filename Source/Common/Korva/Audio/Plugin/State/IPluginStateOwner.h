#pragma once

#include "Korva/Audio/DSP/FilterBase/IAudioInitConfig.h"
#include "Korva/Containers/IVector.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"

#include <string>

namespace Korva::Serialization {
class IReadDataStream;
class IWriteDataStream;
} // namespace Korva::Serialization

namespace Korva::Audio::Plugin {
class IModelObjectProvider;

// What the state document asks of the plug-in that holds it: the frame of a
// read, and the parts of the state the plug-in keeps itself (program name,
// MIDI defaults, the I/O selection, the DSP state, the model and the
// editor). Called on the thread that writes or reads the document, never on
// the audio thread.
class IPluginStateOwner
{
public:
  using CParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
  using CParams = Containers::IVector<CParam>;

  // The frame of a read, in the order the document takes it: BeginStateRead
  // (the plug-in is loading, its model paused), BeginStateChange (the state
  // lock), BeginLoadCaptures (one gesture per input parameter), then
  // EndStateChange, the model's entry, and EndStateRead, which ends the
  // gestures and, when the document was applied, tells the listeners.
  virtual void BeginStateRead() = 0;
  virtual void BeginStateChange() = 0;
  virtual void BeginLoadCaptures() = 0;
  virtual void EndStateChange() = 0;
  virtual void EndStateRead(bool applied) = 0;

  // The host-facing input parameters ("Bypass" first), null before the
  // plug-in connects.
  virtual CParams* GetInputParams() = 0;
  // Every input and private input parameter to its default.
  virtual void ResetInputsToDefaults() = 0;
  virtual void ResetPrivateParams() = 0;

  virtual std::string GetProgramName() const = 0;
  virtual void SetProgramName(const char* name) = 0;

  // Whether the MIDI CC settings follow the global defaults, and the copy
  // of those defaults into the controller.
  virtual bool GetMIDIInputDefault() const = 0;
  virtual void SetMIDIInputDefault(bool followsDefaults) = 0;
  virtual bool GetMIDIOutputDefault() const = 0;
  virtual void SetMIDIOutputDefault(bool followsDefaults) = 0;
  virtual void CopyInputCCDefaults() = 0;
  virtual void CopyOutputCCDefaults() = 0;
  virtual bool GetCycleInBank() const = 0;
  virtual void SetCycleInBank(bool cycle) = 0;
  // The program-change channel a full document without one gives; false
  // when the plug-in keeps its own.
  virtual bool GetDefaultProgramChangeChannel(int& channel) const = 0;

  virtual bool IsIOConfigurationSelectable() const = 0;
  virtual int GetSelectedIOConfiguration() const = 0;
  virtual bool SetSelectedIOConfiguration(int index) = 0;

  // What the custom-property values a read creates are prepared for.
  virtual IModelObjectProvider* GetModelObjectProvider() const = 0;
  virtual DSP::AudioInitSettings GetAudioInitSettings() const = 0;
  // Whether a factory preset missing where its path points is looked for
  // in the folder older factory presets lay in.
  virtual bool LooksForLegacyFactoryPresets() const = 0;

  // The entries the plug-in's own parts write and read under the key given.
  // A full document without the model's or the editor's entry resets them.
  virtual bool WriteDSPState(Serialization::IWriteDataStream& stream, const char* key) const = 0;
  virtual void ReadDSPState(const Serialization::IReadDataStream& stream, const char* key) = 0;
  virtual bool WriteModelState(Serialization::IWriteDataStream& stream, const char* key) const = 0;
  virtual void ReadModelState(const Serialization::IReadDataStream& stream, const char* key) = 0;
  virtual bool WriteEditorState(Serialization::IWriteDataStream& stream, const char* key) const = 0;
  virtual void ReadEditorState(const Serialization::IReadDataStream& stream, const char* key) = 0;

  virtual ~IPluginStateOwner() = default;
};

} // namespace Korva::Audio::Plugin
