// The clipboard form of one cell's mappings ("PluginParamsMap"), which any
// program may have put on the system clipboard: an XML document (input
// starting with '<') or a binary data object. The list read never holds more
// than its cap nor more items than the input can hold, and what it writes
// reads back to the same items and the same bytes.

#include "FuzzCheck.h"

#include "Korva/Audio/PluginHost/CParamsMapClipboardList.h"
#include "Korva/Serialization/CMemDataObject.h"
#include "Korva/Serialization/CXmlDataObject.h"

#include <cstdint>
#include <vector>

namespace {

using Korva::Audio::PluginHost::CParamsMapClipboardList;
using Korva::Serialization::CMemDataObject;
using Korva::Serialization::CXmlDataObject;

std::vector<uint8_t> Blob(const CParamsMapClipboardList& list)
{
  CMemDataObject object;
  KORVA_FUZZ_CHECK(list.SerializeTo(object));
  std::vector<uint8_t> bytes(object.GetBinarySize());
  uint64_t written = 0;
  KORVA_FUZZ_CHECK(object.WriteBinary(bytes.data(), written));
  bytes.resize(written);
  return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CParamsMapClipboardList list;
  if (size > 0 && data[0] == '<')
  {
    CXmlDataObject input;
    if (!input.LoadFromString(reinterpret_cast<const char*>(data), size))
      return 0;
    (void)list.DeSerializeFrom(input);
  }
  else
  {
    CMemDataObject input;
    uint64_t consumed = size;
    if (!input.ReadBinary(data, consumed))
      return 0;
    (void)list.DeSerializeFrom(input);
  }
  KORVA_FUZZ_CHECK(list.items.size() <= size_t(CParamsMapClipboardList::kMaxItems));
  KORVA_FUZZ_CHECK(list.items.size() <= size / 4);

  const std::vector<uint8_t> written = Blob(list);
  CMemDataObject reread;
  uint64_t length = written.size();
  KORVA_FUZZ_CHECK(reread.ReadBinary(written.data(), length));
  CParamsMapClipboardList again;
  KORVA_FUZZ_CHECK(again.DeSerializeFrom(reread));
  KORVA_FUZZ_CHECK(again.items == list.items);
  KORVA_FUZZ_CHECK(Blob(again) == written);
  return 0;
}
