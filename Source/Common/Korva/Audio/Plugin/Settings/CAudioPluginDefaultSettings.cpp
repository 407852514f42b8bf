/*
 * Holds user preferences (skin file, MIDI CC assignments of inputs and outputs, output refresh
 * rate, program change channel, MIDI output for inputs) and moves them to and from an XML file.
 * Init copies the position mappers and sizes the CC lists, so it has to run before Load, which
 * fills those lists. Load puts defaults in place and lets DeSerializeFrom overwrite them; Save
 * writes the document that SerializeTo fills. The skin path and the CC lists have a lock each,
 * while single numbers and flags are atomic. Loading raises no change events.
 */
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Serialization/Serializers/TVectorSerializer.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

namespace Korva::Audio::Plugin {

namespace {

constexpr int kNumbersPerChannel = 128;
constexpr int kChannels = 16;

// The skin file as saved: relative to the data folder when it lies inside it
// (letter case ignored, as the folder may have been typed by hand), else
// absolute; normalised either way.
Core::CCharString SavedSkinFile(Core::CCharString path, const Core::CCharString& dataFolder)
{
  // Both paths are normalised before they are compared, so that two spellings of one folder match.
  System::NormalizePath(path);
  Core::CCharString folder = dataFolder;
  System::NormalizePath(folder);
  const int length = folder.GetLength();
  // The '/' test keeps a sibling folder from matching: with the folder "/data/Skins" (length 11),
  // "/DATA/skins/a/b.ui" is saved as "a/b.ui", but "/data/SkinsOld/x.ui" has 'O' at index 11 and
  // stays absolute. The length test comes first so that index 11 exists.
  if (length > 0 && path.GetLength() > length && path.GetString()[length] == '/' &&
      strncasecmp(path.GetString(), folder.GetString(), static_cast<size_t>(length)) == 0)
    return Core::CCharString(path.GetStringFrom(length + 1));
  return path;
}

} // namespace

// The initialisers read the parameter paths, not m_paths, because m_skinFile is declared, and so
// initialised, before m_paths. The data folder is read once, here.
CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths)
    : m_skinFile(paths.GetDefaultSkinFilePath()), m_paths(paths), m_dataFolder(paths.GetDataFolder())
{}

// Replaces mappers with clones, so the settings can be reset later without the parameter infos. A
// parameter without a mapper still gets a null entry, which keeps each mapper at its parameter's
// index.
void CAudioPluginDefaultSettings::CloneMappers(
    const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos, Mappers& mappers)
{
  mappers.clear();
  // A negative count cast to size_t would ask for an enormous reserve.
  mappers.reserve(static_cast<size_t>(std::max(infos.GetCount(), 0)));
  for (int index = 0; index < infos.GetCount(); ++index)
  {
    const DataModel::Objects::IParamPositionMapper* mapper = infos.GetAt(index)->GetPositionMapper();
    mappers.emplace_back(mapper != nullptr ? mapper->Clone() : nullptr);
  }
}

// For each list the order matters: ResetSettings covers only the indexes that both mappers and
// settings have, so both must have their new size before the reset.
void CAudioPluginDefaultSettings::Init(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                                       const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs)
{
  {
    Core::CScopedLock lock(m_inputLock);
    CloneMappers(inputs, m_inputMappers);
    m_inputSettings.SetSize(inputs.GetCount());
    // Takes m_inputLock a second time on this thread, so the lock has to be recursive; the output
    // half and Load rely on the same.
    ResetInputCCSettings(m_inputSettings);
  }
  Core::CScopedLock lock(m_outputLock);
  CloneMappers(outputs, m_outputMappers);
  m_outputSettings.SetSize(outputs.GetCount());
  ResetOutputCCSettings(m_outputSettings);
}

void CAudioPluginDefaultSettings::SetDefaultOutputRefreshRate(double hz)
{
  m_defaultOutputRefreshRate = hz;
}

// Gives each setting a channel and number by its index, switches its MIDI off and sets its range
// from the mapper. Settings past the last mapper are left as they were.
void CAudioPluginDefaultSettings::ResetSettings(const Mappers& mappers, Containers::IVector<IMIDICCSetting>& settings,
                                                bool automation, EFirstSlot first)
{
  const int count = std::min(static_cast<int>(mappers.size()), settings.GetCount());
  // Up to 128 inputs use channel 0 (any) with one controller each; beyond
  // that, and always for outputs, the number runs fastest over channels 1..16.
  const bool anyChannel = first == EFirstSlot::kChannel0Number0 && count <= kNumbersPerChannel - 1;
  // With 127 inputs all use channel 0 and numbers 0 to 126; with 128 they use channel 1 and
  // numbers 0 to 127. Outputs start at channel 1, number 1, so the 127th has number 127 and the
  // 128th is channel 2, number 0.
  int channel = anyChannel ? 0 : 1;
  int number = first == EFirstSlot::kChannel1Number1 ? 1 : 0;
  for (int index = 0; index < count; ++index)
  {
    IMIDICCSetting& setting = *settings.GetAt(index);
    setting.SetChannel(channel);
    setting.SetNumber(number);
    setting.SetMIDIEnabled(false);
    setting.SetAutomationEnabled(automation);
    const DataModel::Objects::IParamPositionMapper* mapper = mappers[static_cast<size_t>(index)].get();
    // The range is the parameter's values at both ends of its position travel, or 0 to 1 without a
    // mapper.
    setting.SetMin(mapper != nullptr ? mapper->PositionToValue(0.0) : 0.0);
    setting.SetMax(mapper != nullptr ? mapper->PositionToValue(1.0) : 1.0);
    if (++number == kNumbersPerChannel && !anyChannel)
    {
      number = 0;
      // After channel 16 the count returns to channel 1, so assignments repeat: input index 2048
      // (16 * 128) gets channel 1, number 0 again.
      channel = channel == kChannels ? 1 : channel + 1;
    }
  }
}

void CAudioPluginDefaultSettings::ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const
{
  Core::CScopedLock lock(m_inputLock);
  ResetSettings(m_inputMappers, settings, /*automation=*/true, EFirstSlot::kChannel0Number0);
}

void CAudioPluginDefaultSettings::ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const
{
  Core::CScopedLock lock(m_outputLock);
  ResetSettings(m_outputMappers, settings, /*automation=*/false, EFirstSlot::kChannel1Number1);
}

void CAudioPluginDefaultSettings::SetSkinFile(const char* path)
{
  Core::CScopedLock lock(m_skinFileLock);
  m_skinFile = path;
}

void CAudioPluginDefaultSettings::GetSkinFile(char*& path) const
{
  Core::CScopedLock lock(m_skinFileLock);
  path = m_skinFile.Duplicate();
}

void CAudioPluginDefaultSettings::GetDefaultSkinFile(char*& path) const
{
  path = Core::CCharString(m_paths.GetDefaultSkinFilePath()).Duplicate();
}

void CAudioPluginDefaultSettings::SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings)
{
  {
    Core::CScopedLock lock(m_inputLock);
    CopyMIDICCSettings(settings, m_inputSettings);
  }
  // Raised after the lock is released, so a listener on another thread can read the new settings
  // without waiting for this one.
  m_inputChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings)
{
  {
    Core::CScopedLock lock(m_outputLock);
    CopyMIDICCSettings(settings, m_outputSettings);
  }
  m_outputChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const
{
  Core::CScopedLock lock(m_inputLock);
  CopyMIDICCSettings(m_inputSettings, settings);
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const
{
  Core::CScopedLock lock(m_outputLock);
  CopyMIDICCSettings(m_outputSettings, settings);
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double hz)
{
  // The exchange stores and compares in one step: going from 50 to 50 raises nothing, 50 to 30
  // raises one event, and the new rate is already readable by then.
  if (m_outputRefreshRate.exchange(hz) != hz)
    m_refreshRateChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::SetProgramChangeChannel(int channel)
{
  // Stored as given and without an event; DeSerializeFrom takes only -1 to 16 back from a file.
  m_programChangeChannel = channel;
}

void CAudioPluginDefaultSettings::SetMidiOutForInputParamsEnabled(bool enabled)
{
  if (m_midiOutForInputParams.exchange(enabled) != enabled)
    m_midiOutChangedEvent.Notify();
}

// Without a preferences path nothing changes, not even to defaults. Otherwise the defaults go in
// first, so a missing file still leaves usable skin, CC and rate settings.
void CAudioPluginDefaultSettings::Load()
{
  const char* path = m_paths.GetGlobalPreferencesFilePath();
  if (path[0] == '\0')
    return;
  {
    Core::CScopedLock lock(m_skinFileLock);
    m_skinFile = m_paths.GetDefaultSkinFilePath();
  }
  {
    Core::CScopedLock lock(m_inputLock);
    ResetInputCCSettings(m_inputSettings);
  }
  {
    Core::CScopedLock lock(m_outputLock);
    ResetOutputCCSettings(m_outputSettings);
  }
  m_outputRefreshRate = m_defaultOutputRefreshRate.load();

  Serialization::CXmlDataObject document("GlobalSettings", 0);
  // The result is dropped on purpose: what could be read stays, and there is no caller to tell.
  if (document.LoadFromFile(path))
    (void)DeSerializeFrom(document);
}

bool CAudioPluginDefaultSettings::Save()
{
  const char* path = m_paths.GetGlobalPreferencesFilePath();
  // Having no file to write counts as success.
  if (path[0] == '\0')
    return true;
  char* folder = System::GetFolderPart(Core::CCharString(path));
  // A path without a folder part needs no folder made.
  const bool folderMade = folder == nullptr || folder[0] == '\0' || System::CreateFolderRecursive(folder);
  delete[] folder;
  if (!folderMade)
    return false;
  Serialization::CXmlDataObject document("GlobalSettings", 0);
  const bool written = SerializeTo(document);
  // The file is saved even when a field failed to serialise, but the result is then false.
  return document.SaveToFile(path) && written;
}

bool CAudioPluginDefaultSettings::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // Each later write stands before "&& ok", so it runs even after an earlier failure; the other
  // order would skip the remaining fields. The locks are taken one after another, so a change made
  // meanwhile may show in one part and not in another.
  bool ok = stream.WriteInt("version", kVersion);
  {
    Core::CScopedLock lock(m_skinFileLock);
    ok = stream.WriteString("skinFile", SavedSkinFile(m_skinFile, m_dataFolder).GetString()) && ok;
  }
  {
    Core::CScopedLock lock(m_inputLock);
    const Serialization::TVectorSerializer serializer(&m_inputSettings.GetItems(), "item");
    ok = stream.WriteObject("inputCCSettings", serializer) && ok;
  }
  {
    Core::CScopedLock lock(m_outputLock);
    const Serialization::TVectorSerializer serializer(&m_outputSettings.GetItems(), "item");
    ok = stream.WriteObject("outputCCSettings", serializer) && ok;
  }
  ok = stream.WriteDouble("outputRefreshRate", GetOutputRefreshRate()) && ok;
  ok = stream.WriteInt("programChangeChannel", GetProgramChangeChannel()) && ok;
  ok = stream.WriteBool("midiOutForInputParamsEnabled", GetMidiOutForInputParamsEnabled()) && ok;
  return ok;
}

// A full read reports false when a required field is missing or refused. An incremental read may
// carry just some fields: the absent ones keep their values and the result is true.
bool CAudioPluginDefaultSettings::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  // Stays 0 when the stream has no version, which then counts as older than every versioned field.
  int version = 0;
  bool ok = stream.ReadInt("version", version);

  char* skin = nullptr;
  if (stream.ReadString("skinFile", skin))
  {
    // Undoes SavedSkinFile: a relative path is completed with the data folder. The work is done
    // before the lock is taken, which then covers only the assignment.
    Core::CCharString path(skin);
    System::NormalizePath(path);
    (void)System::MakeAbsolutePath(path, m_dataFolder.GetString());
    Core::CScopedLock lock(m_skinFileLock);
    m_skinFile = path;
  }
  else
    ok = false;
  delete[] skin;

  {
    Core::CScopedLock lock(m_inputLock);
    Serialization::TVectorDeSerializer reader(&m_inputSettings.GetItems(), "item");
    ok = stream.ReadObject("inputCCSettings", reader) && ok;
  }
  {
    Core::CScopedLock lock(m_outputLock);
    Serialization::TVectorDeSerializer reader(&m_outputSettings.GetItems(), "item");
    ok = stream.ReadObject("outputCCSettings", reader) && ok;
  }

  // A version 2 file gets the default rate here and channel -1 below; a version 3 file has its
  // rate read but still gets channel -1.
  if (version > 2 || incremental)
  {
    double rate = 0.0;
    // A rate that is not a positive finite number would stall or flood the
    // output refresh: it is refused like a missing one.
    const bool read = stream.ReadDouble("outputRefreshRate", rate) && rate > 0.0 && rate <= 1e6;
    // A refused rate leaves the current one, which after Load's reset is the default. NaN fails
    // the "> 0.0" comparison and infinity the upper bound.
    if (read)
      m_outputRefreshRate = rate;
    ok = read && ok;
  }
  else
    m_outputRefreshRate = m_defaultOutputRefreshRate.load();

  if (version > 3 || incremental)
  {
    int channel = 0;
    const bool read = stream.ReadInt("programChangeChannel", channel) && channel >= -1 && channel <= 16;
    if (read)
      m_programChangeChannel = channel;
    ok = read && ok;
  }
  else
    m_programChangeChannel = -1;

  // Optional in every version: its absence does not make the read fail, it only switches the flag
  // off in a full read.
  bool midiOut = false;
  if (stream.ReadBool("midiOutForInputParamsEnabled", midiOut))
    m_midiOutForInputParams = midiOut;
  else if (!incremental)
    m_midiOutForInputParams = false;

  return ok || incremental;
}

} // namespace Korva::Audio::Plugin
