#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"

#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Audio/VSTHost/VSTChunk.h"
#include "Korva/Audio/VSTHost/VSTExtension.h"
#include "Korva/Audio/VSTHost/VSTHostCallback.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Korva/Audio/VSTHost/VSTText.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <atomic>
#include <cstring>
#include <string>

namespace Korva::Audio::VSTHost {

namespace {

constexpr int kStateVersion = 2;
constexpr size_t kNameRoom = 256;
constexpr size_t kProgramNameRoom = 96;

std::string ParamKey(int index)
{
  return "p" + std::to_string(index);
}

} // namespace

// ---------------------------------------------------------------------------
// Presets

const char* CVSTPreset::GetName() const
{
  std::memset(m_name, 0, sizeof(m_name));
  char buffer[sizeof(m_name) + 64] = {};
  m_effect->dispatcher(m_effect, VST2::effGetProgramNameIndexed, m_index, 0, buffer, 0.0f);
  const std::string name = ValidUTF8FromBuffer(buffer, sizeof(m_name) - 1);
  std::memcpy(m_name, name.c_str(), std::min(name.size(), sizeof(m_name) - 1));
  return m_name;
}

bool CVSTPreset::Load()
{
  m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, m_index, nullptr, 0.0f);
  return true;
}

// ---------------------------------------------------------------------------
// The adapter

int ProductCodeOfCategory(intptr_t category)
{
  // Category -> product code, kPlugCategUnknown (0) to kPlugCategGenerator (11).
  static constexpr int kCodes[] = {13, 0, 1, 3, 4, 14, 9, 14, 14, 14, 14, 12};
  if (category < 0 || category > 11)
    return 14;
  return kCodes[category];
}

// The marker is read by callbacks on any of the plug-in's threads and
// written on ours: atomic on both sides (the field is the ABI's plain word).
CVSTPluginAdapter* CVSTPluginAdapter::FromEffect(VST2::AEffect* effect)
{
  return effect != nullptr ? reinterpret_cast<CVSTPluginAdapter*>(
                                 std::atomic_ref<intptr_t>(effect->resvd1).load(std::memory_order_acquire))
                           : nullptr;
}

CVSTPluginAdapter::CVSTPluginAdapter(VST2::AEffect* effect, PluginHost::CPluginBundle* bundle,
                                     const char* fallbackName)
    : m_productInfo(nullptr, nullptr, nullptr, nullptr, nullptr, DSP::CFilterProductInfo::kUnclassified),
      m_bundle(bundle), m_effect(effect)
{
  KORVA_ASSERT_NOT_REALTIME("CVSTPluginAdapter: opening a plug-in");
  std::atomic_ref<intptr_t>(effect->resvd1).store(reinterpret_cast<intptr_t>(this), std::memory_order_release);
  effect->resvd2 = 0;
  effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
  PluginHost::NoteBundleCodeStarted(bundle);
  m_processor = std::make_unique<CVSTAudioProcessor>(effect, &VSTHostCallback);
  m_presetFile = std::make_unique<CVSTPresetFile>(effect);
  m_open.store(true, std::memory_order_release);

  ReadProductInfo(fallbackName);
  const int programs = effect->numPrograms > 0 ? effect->numPrograms : 0;
  for (int i = 0; i < programs; ++i)
    m_presets.items.push_back(std::make_unique<CVSTPreset>(effect, i));
  m_extensionLevel = NegotiateVSTExtension(effect);
  m_processor->SetExtensionLevel(m_extensionLevel);
  if ((effect->flags & VST2::effFlagsHasEditor) != 0)
    m_editor = std::make_unique<CVSTEditorAdapter>(effect, m_extensionLevel);
}

CVSTPluginAdapter::~CVSTPluginAdapter()
{
  KORVA_ASSERT_NOT_REALTIME("CVSTPluginAdapter: closing a plug-in");
  if (PluginHost::AreBundlesGoing())
  {
    LeaveUnclosed();
    return;
  }
  // No callback reaches the adapter from here on.
  std::atomic_ref<intptr_t>(m_effect->resvd1).store(0, std::memory_order_release);
  m_editor.reset();
  // A plug-in is suspended before it is closed, whoever forgot to stop it.
  m_processor->Stop();
  CloseVSTEffect(m_effect);
  PluginHost::ReleasePluginBundle(m_bundle);
}

void CVSTPluginAdapter::LeaveUnclosed()
{
  // The module's objects, the effect record among them, may be gone
  // already: nothing of the plug-in is called or written (not even to
  // suspend or close it), and the editor, whose closing would call it, is
  // left to the ending program.
  PluginHost::KeepUnclosed(m_editor.release());
}

void CVSTPluginAdapter::ReadProductInfo(const char* fallbackName)
{
  std::string name = AskPluginText(m_effect, VST2::effGetEffectName, 0, kNameRoom);
  if (name.empty())
    name = fallbackName != nullptr ? fallbackName : "";
  m_productInfo.SetName(name.c_str());
  const std::string vendor = AskPluginText(m_effect, VST2::effGetVendorString, 0, kNameRoom);
  m_productInfo.SetMaker(vendor.c_str());
  m_productInfo.SetShortName(vendor.c_str());
  m_productInfo.SetDescription(AskPluginText(m_effect, VST2::effGetProductString, 0, kNameRoom).c_str());
  int code = ProductCodeOfCategory(m_effect->dispatcher(m_effect, VST2::effGetPlugCategory, 0, 0, nullptr, 0.0f));
  if ((m_effect->flags & VST2::effFlagsIsSynth) != 0)
    code = 1;
  m_productInfo.SetProductCode(code);
}

void CVSTPluginAdapter::Lock()
{
  if (m_extensionLevel > 0)
    (void)CallVSTExtension(m_effect, EVSTExtensionOperation::kLockState, nullptr, 0);
}

void CVSTPluginAdapter::Unlock()
{
  if (m_extensionLevel > 0)
    (void)CallVSTExtension(m_effect, EVSTExtensionOperation::kUnlockState, nullptr, 0);
}

// ---------------------------------------------------------------------------
// The state record

bool CVSTPluginAdapter::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool ok = stream.WriteInt("version", kStateVersion);
  ok = stream.WriteBool("bypassed", m_processor->IsBypassed()) && ok;
  ok = stream.WriteInt("uniqueID", m_effect->uniqueID) && ok;
  if ((m_effect->flags & VST2::effFlagsProgramChunks) != 0)
  {
    void* data = nullptr;
    const intptr_t size = m_effect->dispatcher(m_effect, VST2::effGetChunk, 0, 0, &data, 0.0f);
    ok = stream.WriteData("chunk", data, data != nullptr && size > 0 ? static_cast<uint64_t>(size) : 0) && ok;
  }
  else
  {
    const CVSTHostParamsAdapter& params = m_processor->GetParamsAdapter();
    for (int i = 0; i < params.GetCount(); ++i)
      ok = stream.WriteDouble(ParamKey(i).c_str(), params.GetAt(i)->GetValue()) && ok;
  }
  const auto program = static_cast<int>(m_effect->dispatcher(m_effect, VST2::effGetProgram, 0, 0, nullptr, 0.0f));
  ok = stream.WriteInt("programNumber", program) && ok;
  const std::string name = AskPluginText(m_effect, VST2::effGetProgramName, 0, kProgramNameRoom);
  ok = stream.WriteString("programName", name.c_str()) && ok;
  return ok;
}

bool CVSTPluginAdapter::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  int version = m_stateVersion;
  if (stream.ReadInt("version", version))
    m_stateVersion = version;
  else if (!stream.IsIncremental())
    m_stateVersion = 1;

  // A record of another plug-in changes nothing, bypass state included.
  int uniqueID = 0;
  const bool hasID = stream.ReadInt("uniqueID", uniqueID);
  if (hasID && uniqueID != m_effect->uniqueID)
    return false;
  bool bypassed = false;
  const bool hasBypass = stream.ReadBool("bypassed", bypassed);
  if (hasBypass)
    m_processor->SetBypass(bypassed);

  // The program is selected before the saved sound is restored: selecting
  // one loads its stored patch over the plug-in's parameters (amsynth's
  // replaces most of them), so selected after the chunk it would throw away
  // the sound the user saved.
  if (m_stateVersion > 1)
  {
    int program = 0;
    if (stream.ReadInt("programNumber", program))
      m_effect->dispatcher(m_effect, VST2::effSetProgram, 0, program, nullptr, 0.0f);
    char* name = nullptr;
    if (stream.ReadString("programName", name) && name != nullptr)
    {
      std::string padded(name);
      padded.resize(kProgramNameRoom, '\0');
      m_effect->dispatcher(m_effect, VST2::effSetProgramName, 0, 0, padded.data(), 0.0f);
    }
    delete[] name;
  }
  const bool chunks = (m_effect->flags & VST2::effFlagsProgramChunks) != 0;
  bool hasChunk = false;
  if (chunks)
  {
    void* data = nullptr;
    uint64_t size = 0;
    hasChunk = stream.ReadData("chunk", data, size);
    if (hasChunk && size < static_cast<uint64_t>(INTPTR_MAX))
      (void)HandChunkToPlugin(m_effect, m_stateVersion < 2, data, static_cast<size_t>(size));
    delete[] static_cast<char*>(data);
  }
  if (!chunks)
  {
    // A parameter the record does not name keeps its value: a shorter or
    // incremental record is not a reset.
    CVSTHostParamsAdapter& params = m_processor->GetParamsAdapter();
    for (int i = 0; i < params.GetCount(); ++i)
    {
      double value = 0.0;
      if (stream.ReadDouble(ParamKey(i).c_str(), value))
        params.GetAt(i)->SetValue(value);
    }
  }
  if (hasBypass && hasID && (!chunks || hasChunk))
    return true;
  return stream.IsIncremental();
}

} // namespace Korva::Audio::VSTHost
