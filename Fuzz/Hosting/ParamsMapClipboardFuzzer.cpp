// The clipboard form of one cell's mappings ("PluginParamsMap"), which any
// program may have put on the system clipboard: an XML document (input
// starting with '<') or a binary data object. The list read never holds more
// than its cap nor more items than the input can hold, and what it writes
// reads back to the same items and the same bytes.

#include "FuzzCheck.h"
#include "StoredForms.h"

#include "Korva/Audio/PluginHost/Macros/CParamsMapClipboardList.h"

#include <cstdint>
#include <vector>

namespace {

using Korva::Audio::PluginHost::CParamsMapClipboardList;
using FuzzStoredForms::Blob;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CParamsMapClipboardList list;
  if (!FuzzStoredForms::ReadEitherForm(data, size, list))
    return 0;
  KORVA_FUZZ_CHECK(list.items.size() <= size_t(CParamsMapClipboardList::kMaxItems));
  KORVA_FUZZ_CHECK(list.items.size() <= size / 4);

  const std::vector<uint8_t> written = Blob(list);
  CParamsMapClipboardList again;
  FuzzStoredForms::ReadBlob(written, again);
  KORVA_FUZZ_CHECK(again.items == list.items);
  KORVA_FUZZ_CHECK(Blob(again) == written);
  return 0;
}
