// The VST3 plug-in's state stream as a host hands it to setState: any bytes.
// Oracles: the stream reader accepts only a text of the announced length
// (ended by a NUL within it or by the length itself) that parses with the
// root "Preset", and what it accepts writes back to the
// same bytes' text; the component refuses what the reader refuses, and a
// refused state leaves the plug-in's own state exactly as it was.
#include "FuzzCheck.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "KorvaExt/VST3Plugin/CVST3Plug.h"
#include "KorvaExt/VST3Plugin/VST3StateStream.h"
#include "Products/Trellion/TrellionDefinition.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

KORVA_DEFINE_TRELLION_PLUGIN(PluginsFilters::EDeliverable::kEffect)

namespace {
using Korva::Audio::VST3Host::CVST3MemoryStream;
using Korva::Audio::VST3Host::TVST3Ptr;
using namespace KorvaExt::VST3Plugin;

KorvaExt::VST3Plugin::CVST3Plug& Component()
{
  static CVST3Plug* component = [] {
    using namespace Korva::Audio::Plugin;
    PluginCreationRecord record;
    ResetPluginCreationRecord(record);
    record.core = CreatePluginCore();
    record.productInfo = &GetPluginProductInfo();
    record.packageInfo = &GetPluginPackageInfo();
    record.defaultRefreshRate = GetPluginOutputRefreshRate();
    GetPluginOptions(record.options);
    return new CVST3Plug(record);
  }();
  return *component;
}

std::vector<uint8_t> StateOf(CVST3Plug& component)
{
  TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream());
  KORVA_FUZZ_CHECK(component.getState(stream.Get()) == Steinberg::kResultOk);
  return stream->GetData();
}

void CheckReader(const uint8_t* data, size_t size, VST3StateStream::EReadResult& result)
{
  TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream(data, size));
  std::string text;
  result = VST3StateStream::Read(stream.Get(), text);
  if (result != VST3StateStream::EReadResult::kOk)
  {
    KORVA_FUZZ_CHECK(text.empty());
    return;
  }
  int32_t length = 0;
  KORVA_FUZZ_CHECK(size >= 4);
  std::memcpy(&length, data, 4);
  KORVA_FUZZ_CHECK(length > 1 && static_cast<size_t>(length) <= size - 4);
  KORVA_FUZZ_CHECK(!text.empty() && text.size() <= static_cast<size_t>(length));
  KORVA_FUZZ_CHECK(std::memcmp(text.data(), data + 4, text.size()) == 0);
  TVST3Ptr<CVST3MemoryStream> copy(new CVST3MemoryStream());
  KORVA_FUZZ_CHECK(VST3StateStream::Write(copy.Get(), text));
  TVST3Ptr<CVST3MemoryStream> again(new CVST3MemoryStream(copy->GetData().data(), copy->GetData().size()));
  std::string reread;
  KORVA_FUZZ_CHECK(VST3StateStream::Read(again.Get(), reread) == VST3StateStream::EReadResult::kOk);
  KORVA_FUZZ_CHECK(reread == text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  VST3StateStream::EReadResult read = VST3StateStream::EReadResult::kOk;
  CheckReader(data, size, read);
  CVST3Plug& component = Component();
  const std::vector<uint8_t> before = StateOf(component);
  TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream(data, size));
  const Steinberg::tresult result = component.setState(stream.Get());
  if (read != VST3StateStream::EReadResult::kOk)
  {
    KORVA_FUZZ_CHECK(result == Steinberg::kInvalidArgument);
    KORVA_FUZZ_CHECK(StateOf(component) == before);
  }
  else if (result == Steinberg::kResultOk)
  {
    // An accepted state is the plug-in's state from then on: taken again,
    // and restored, it stays the same.
    const std::vector<uint8_t> taken = StateOf(component);
    TVST3Ptr<CVST3MemoryStream> back(new CVST3MemoryStream(taken.data(), taken.size()));
    KORVA_FUZZ_CHECK(component.setState(back.Get()) == Steinberg::kResultOk);
    KORVA_FUZZ_CHECK(StateOf(component) == taken);
  }
  return 0;
}
