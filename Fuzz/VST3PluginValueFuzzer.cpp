// The stored form of a cell's VST3 plug-in (the hosting options, the bundle
// path, the class id, the plug-in's state record and its name) as a
// document gives it, here as a binary data object. Read without loading
// external resources, with no VST3 folder that exists and no search
// program, nothing is ever opened; what the value writes back reads into a
// fresh value that writes the same data again, with the same class id and
// the state record it kept.

#include "FuzzCheck.h"

#include "Korva/Audio/VST3Host/CVST3PluginPropertyValue.h"
#include "Korva/Audio/VST3Host/VST3Folders.h"
#include "Korva/Audio/VST3Host/VST3MovedBundleSearch.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Serialization/CMemDataObject.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Korva;
using Audio::VST3Host::CVST3PluginPropertyValue;

namespace {
std::vector<unsigned char> Blob(const Serialization::CMemDataObject& object)
{
  std::vector<unsigned char> bytes(object.GetBinarySize());
  uint64_t written = 0;
  KORVA_FUZZ_CHECK(object.WriteBinary(bytes.data(), written) && written == bytes.size());
  return bytes;
}

std::vector<unsigned char> WriteValue(const CVST3PluginPropertyValue& value)
{
  Serialization::CMemDataObject document;
  KORVA_FUZZ_CHECK(value.SerializeTo(document));
  return Blob(document);
}

bool IsClassIdText(const char* text)
{
  if (std::strlen(text) != 32)
    return false;
  for (size_t i = 0; i < 32; ++i)
    if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0 || std::islower(static_cast<unsigned char>(text[i])))
      return false;
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool prepared = [] {
    Audio::VST3Host::SetVST3Folders({"/nonexistent/vst3"});
    Audio::VST3Host::SetVST3SearchProgram("/nonexistent/search-program");
    return true;
  }();
  (void)prepared;
  static Containers::CNamedAttributes context = [] {
    Containers::CNamedAttributes made;
    made.SetValue("loadExternalResources", "false");
    return made;
  }();

  Serialization::CMemDataObject document(&context);
  uint64_t consumed = size;
  if (!document.ReadBinary(data, consumed))
    return 0;
  CVST3PluginPropertyValue value;
  (void)value.DeSerializeFrom(document);
  KORVA_FUZZ_CHECK(value.GetPlugin() == nullptr);
  KORVA_FUZZ_CHECK(IsClassIdText(value.GetPluginId()));

  const std::vector<unsigned char> saved = WriteValue(value);
  Serialization::CMemDataObject reread(&context);
  uint64_t length = saved.size();
  KORVA_FUZZ_CHECK(reread.ReadBinary(saved.data(), length));
  CVST3PluginPropertyValue copy;
  (void)copy.DeSerializeFrom(reread);
  KORVA_FUZZ_CHECK(std::strcmp(copy.GetPluginId(), value.GetPluginId()) == 0);
  KORVA_FUZZ_CHECK(copy.HasStateData() == value.HasStateData());
  KORVA_FUZZ_CHECK(WriteValue(copy) == saved);
  return 0;
}
