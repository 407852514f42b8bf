// The state chunk a VST2 host hands the effect (effSetChunk): any bytes,
// of the size the host says. The input is the chunk. Properties: the
// effect answers 1 or 0 and keeps answering; a chunk it took gives back a
// chunk (NUL-terminated, its size counting the NUL) that a fresh effect
// takes too and gives back unchanged; a chunk it refused before parsing
// (not a document) leaves its own chunk as it was.

#include "FuzzCheck.h"

#include "Common/KorvaExt/VSTPlugin/CFakeAudioMaster.h"
#include "Common/KorvaExt/VSTPlugin/CVSTTestCore.h"

#include <Korva/Audio/Plugin/Factories/PluginCreationRecord.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>
#include <KorvaExt/VSTPlugin/CVSTPlug.h>
#include <KorvaExt/VSTPlugin/VSTPluginEntry.h>
#include <Products/Trellion/TrellionDefinition.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
using KorvaExt::VSTPlugin::Testing::CFakeAudioMaster;

void FillTestCore(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  record.core = new KorvaExt::VSTPlugin::Testing::CVSTTestCore();
  record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
}

struct SEffect
{
  SEffect()
      : effect(KorvaExt::VSTPlugin::CreateVSTPlugInstance(&CFakeAudioMaster::Callback, 1, &FillTestCore))
  {
    KORVA_FUZZ_CHECK(effect != nullptr);
    KorvaExt::VSTPlugin::CVSTPlug::FromEffect(effect)->StopTimer();
  }
  ~SEffect() { effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f); }
  std::string Chunk()
  {
    void* data = nullptr;
    const intptr_t size = effect->dispatcher(effect, VST2::effGetChunk, 0, 0, &data, 0.0f);
    KORVA_FUZZ_CHECK(size > 1 && data != nullptr);
    const char* text = static_cast<const char*>(data);
    KORVA_FUZZ_CHECK(text[size - 1] == '\0');
    return std::string(text, static_cast<size_t>(size - 1));
  }
  intptr_t Set(const void* data, size_t size)
  {
    return effect->dispatcher(effect, VST2::effSetChunk, 0, static_cast<intptr_t>(size), const_cast<void*>(data),
                              0.0f);
  }
  VST2::AEffect* effect;
};

bool IsDocument(const uint8_t* data, size_t size)
{
  size_t length = size;
  if (length > 0 && data[length - 1] == 0)
    --length;
  Korva::Serialization::CXmlDataObject document("Preset");
  return size > 1 && document.LoadFromString(reinterpret_cast<const char*>(data), length);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static CFakeAudioMaster host;
  SEffect effect;
  const std::string before = effect.Chunk();
  std::vector<uint8_t> copy(data, data + size);
  const intptr_t answer = effect.Set(copy.data(), copy.size());
  KORVA_FUZZ_CHECK(answer == 0 || answer == 1);
  const std::string after = effect.Chunk();
  if (answer == 1)
  {
    SEffect fresh;
    KORVA_FUZZ_CHECK(fresh.Set(after.c_str(), after.size() + 1) == 1);
    KORVA_FUZZ_CHECK(fresh.Chunk() == after);
  }
  else if (!IsDocument(data, size))
    KORVA_FUZZ_CHECK(after == before);
  return 0;
}
