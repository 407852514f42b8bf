/*
 * Hosts one Audio Unit as a plug-in: the constructor moves the unit into the processor and lists
 * its factory presets. Saving a state writes the bypass, the component's three codes and the
 * unit's class info as bytes; restoring compares those codes with the adapter's own description
 * before it hands the class info to the unit. A loaded preset and a restored class info both end
 * in OnUnitStateChanged, since the unit then holds parameter values the processor has not read
 * yet.
 */
#include "Korva/Audio/AUHost/CAUPluginAdapter.h"
#include "Korva/System/Threads/CThread.h"

#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Platform/AudioUnit/AudioComponents.h"
#include "Platform/AudioUnit/CAUDictionary.h"

#include <string>
#include <cstdio>

namespace Korva::Audio::AUHost {
using namespace AU;

namespace {
void ReportError(const char* what, const char* detail)
{
  System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, (std::string("AU host: ") + what + ": " + detail).c_str());
}

std::string Trimmed(const std::string& text)
{
  // Text of blanks alone gives npos and so an empty result. For " Echo " first is 1 and last is 4,
  // so substr takes 4 characters.
  const size_t first = text.find_first_not_of(" \t\r\n");
  const size_t last = text.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}
} // namespace

bool CAUPreset::Load()
{
  const AUPreset preset{m_number, ""};
  const bool loaded = m_owner.GetUnit().Set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset) == noErr;
  // A refused preset leaves the processor's parameter values as they were.
  if (loaded)
    m_owner.OnUnitStateChanged();
  return loaded;
}

int CAUPluginAdapter::ProductCodeOfType(uint32_t type)
{
  if (type == kAudioUnitType_Effect || type == kAudioUnitType_MusicEffect)
    return 0;
  if (type == FourCC("augn"))
    return 12;
  if (type == kAudioUnitType_MIDIProcessor)
    return 2;
  if (type == kAudioUnitType_MusicDevice)
    return 1;
  if (type == FourCC("aupn"))
    return 13;
  // 'aumx', which CAUPluginsIterator lists as an Audio Unit type, ends up here.
  return 14;
}

CAUPluginAdapter::CAUPluginAdapter(std::unique_ptr<CAUInstance> unit, const std::string& name,
                                   const std::string& maker, const AudioComponentDescription& description)
    : m_productInfo(maker.c_str(), name.c_str(), nullptr, nullptr, nullptr, ProductCodeOfType(description.componentType)),
      m_description(description), m_processor(std::move(unit))
{
  // The processor already owns the unit at this point. A unit that refuses the property simply has
  // an empty preset list. Each CAUPreset keeps a reference to this adapter, so the adapter must
  // stay at its address while they live.
  std::vector<AUPreset> presets;
  if (GetUnit().Get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets) == noErr)
    for (size_t i = 0; i < presets.size(); ++i)
      m_presets.push_back(std::make_unique<CAUPreset>(*this, static_cast<int>(i), presets[i].presetName));
}

CAUPluginAdapter::~CAUPluginAdapter() = default;

bool CAUPluginAdapter::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool ok = stream.WriteInt("version", kStateVersion);
  // The write stands left of && so that it runs even after an earlier one failed; ok only
  // remembers the failure.
  ok = stream.WriteBool("bypassed", m_processor.IsBypassed()) && ok;
  ok = stream.WriteInt("auId.type", static_cast<int>(m_description.componentType)) && ok;
  ok = stream.WriteInt("auId.subType", static_cast<int>(m_description.componentSubType)) && ok;
  ok = stream.WriteInt("auId.manufacturer", static_cast<int>(m_description.componentManufacturer)) && ok;
  CAUDictionary state;
  const CAUInstance& unit = m_processor.GetUnit();
  if (unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) != noErr)
  {
    // The entries above are in the stream by now, but no chunk follows them; only the false result
    // tells the caller.
    ReportError("the unit's state was not saved", "the unit refused its class info");
    return false;
  }
  const CAUDictionary::CData bytes = state.ToBytes();
  return stream.WriteData("chunk", bytes.data(), bytes.size()) && ok;
}

bool CAUPluginAdapter::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  bool complete = true;
  bool bypassed = false;
  if (stream.ReadBool("bypassed", bypassed))
    m_processor.SetBypass(bypassed);
  int codes[3] = {};
  const char* keys[3] = {"auId.type", "auId.subType", "auId.manufacturer"};
  bool allCodes = true;
  for (int i = 0; i < 3; ++i)
    allCodes = stream.ReadInt(keys[i], codes[i]) && allCodes;
  // A missing code skips this check and only makes the result incomplete. A full set that differs
  // refuses the chunk, even from an incremental stream.
  if (allCodes && (static_cast<uint32_t>(codes[0]) != m_description.componentType ||
                   static_cast<uint32_t>(codes[1]) != m_description.componentSubType ||
                   static_cast<uint32_t>(codes[2]) != m_description.componentManufacturer))
  {
    ReportError("the state was refused", "it belongs to another unit");
    return false;
  }
  complete = allCodes;
  void* data = nullptr;
  uint64_t size = 0;
  // A missing or empty chunk leaves the unit's class info alone and does not count as incomplete.
  if (stream.ReadData("chunk", data, size) && size > 0)
  {
    CAUDictionary state;
    if (!state.FromBytes(static_cast<const uint8_t*>(data), static_cast<size_t>(size)))
    {
      ReportError("the state was refused", "the unit's class info does not read");
      complete = false;
    }
    else if (GetUnit().Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) != noErr)
    {
      ReportError("the state was refused", "the unit refused its class info");
      complete = false;
    }
    else
      OnUnitStateChanged();
  }
  // The buffer from ReadData is this method's to release, as an array; a pointer that is still
  // null does no harm here.
  delete[] static_cast<uint8_t*>(data);
  return complete || stream.IsIncremental();
}

void SplitComponentName(const std::string& text, std::string& name, std::string& maker)
{
  const size_t colon = text.find(':');
  // "Acme: Echo: Wide" has its first ':' at 4 and gives maker "Acme" and name "Echo: Wide". With
  // the first ':' at 0 the whole text becomes the name, untrimmed.
  if (colon != std::string::npos && colon > 0)
  {
    maker = Trimmed(text.substr(0, colon));
    name = Trimmed(text.substr(colon + 1));
    return;
  }
  name = text;
  maker.clear();
}

} // namespace Korva::Audio::AUHost
