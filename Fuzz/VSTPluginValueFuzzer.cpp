// The stored form of a cell's VST2 plug-in (the hosting options, the module
// path, the unique id, the plug-in's state record and its name) as a
// document gives it, here as a binary data object. Read without loading
// external resources and with no plug-in folders, nothing is ever opened;
// what the value writes back reads into a fresh value that writes the same
// data again, and the state record it kept comes back unchanged.

#include "FuzzCheck.h"

#include "Korva/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Korva/Audio/VSTHost/VSTMovedBundleSearch.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Objects/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/CStringInfo.h"
#include "Korva/Serialization/CMemDataObject.h"

#include <cstdint>
#include <vector>

using namespace Korva;
using Audio::VSTHost::CVSTPluginPropertyValue;

namespace {

std::vector<unsigned char> Blob(const Serialization::CMemDataObject& object)
{
  std::vector<unsigned char> bytes(object.GetBinarySize());
  uint64_t written = 0;
  KORVA_FUZZ_CHECK(object.WriteBinary(bytes.data(), written) && written == bytes.size());
  return bytes;
}

std::vector<unsigned char> WriteValue(const CVSTPluginPropertyValue& value)
{
  Serialization::CMemDataObject document;
  KORVA_FUZZ_CHECK(value.SerializeTo(document));
  return Blob(document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static DataModel::Objects::CMTSharedMetadata* preferences = [] {
    auto* made = new DataModel::Objects::CMTSharedMetadata();
    made->AddConstString("vst_plugins_path", DataModel::Objects::CStringInfo("VST", nullptr, ""));
    Audio::VSTHost::SetVSTSearchProgram("/nonexistent/search-program");
    return made;
  }();
  static Containers::CNamedAttributes context = [] {
    Containers::CNamedAttributes made;
    made.SetValue("loadExternalResources", "false");
    return made;
  }();

  Serialization::CMemDataObject document(&context);
  uint64_t consumed = size;
  if (!document.ReadBinary(data, consumed))
    return 0;
  CVSTPluginPropertyValue value;
  value.ConnectPreferences(preferences);
  (void)value.DeSerializeFrom(document);
  KORVA_FUZZ_CHECK(value.GetPlugin() == nullptr);

  const std::vector<unsigned char> saved = WriteValue(value);
  Serialization::CMemDataObject reread(&context);
  uint64_t length = saved.size();
  KORVA_FUZZ_CHECK(reread.ReadBinary(saved.data(), length));
  CVSTPluginPropertyValue copy;
  copy.ConnectPreferences(preferences);
  (void)copy.DeSerializeFrom(reread);
  KORVA_FUZZ_CHECK(copy.GetUniqueID() == value.GetUniqueID());
  KORVA_FUZZ_CHECK(copy.HasStateData() == value.HasStateData());
  KORVA_FUZZ_CHECK(WriteValue(copy) == saved);
  return 0;
}
