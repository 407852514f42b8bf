// The DEFINE table as a saved pre-processor context holds it: an XML
// document read into a table. Whatever was read, following base types from
// any defined name ends; a table that read writes back a document that reads
// into a fresh table which writes the same document again.

#include "FuzzCheck.h"
#include "FuzzXml.h"

#include <Korva/AppEngine/Preprocessor/CDefineParser.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <cstdint>
#include <string>

namespace {
using namespace Korva;

// Reads the name of one saved definition.
class CNameReader : public virtual Serialization::IDeSerialize
{
public:
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    char* text = nullptr;
    if (!stream.ReadString("name", text))
      return false;
    name = text != nullptr ? text : "";
    delete[] text;
    return true;
  }
  std::string name;
};

// Every chain of base types from a defined name ends within as many steps
// as there are definitions; the names come from the table's saved form.
bool ChainsEnd(const AppEngine::CDefineParser& table, const std::string& saved)
{
  Serialization::CXmlDataObject document("Defines");
  KORVA_FUZZ_CHECK(document.LoadFromString(saved.c_str(), saved.size()));
  int count = 0;
  KORVA_FUZZ_CHECK(document.ReadInt("itemsCount", count) && count == table.GetCount());
  for (int index = 0; index < count; ++index)
  {
    CNameReader item;
    KORVA_FUZZ_CHECK(document.ReadObject(("item" + std::to_string(index)).c_str(), item));
    const char* current = item.name.c_str();
    int steps = 0;
    while (current != nullptr && steps <= count)
    {
      current = table.GetBaseType(current);
      ++steps;
    }
    if (current != nullptr)
      return false;
  }
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Serialization::CXmlDataObject document("Defines");
  if (!document.LoadFromString(reinterpret_cast<const char*>(data), size))
    return 0;
  CoreUtilities::CMemMessageLog log;
  AppEngine::CDefineParser table(&log);
  const bool read = table.DeSerializeFrom(document);
  KORVA_FUZZ_CHECK(table.GetCount() <= AppEngine::CDefineParser::kMaxDefinitions);
  const std::string saved = SaveAsXml(table, "Defines");
  KORVA_FUZZ_CHECK(ChainsEnd(table, saved));
  if (!read)
    return 0;
  Serialization::CXmlDataObject reloaded("Defines");
  KORVA_FUZZ_CHECK(reloaded.LoadFromString(saved.c_str(), saved.size()));
  AppEngine::CDefineParser fresh(&log);
  KORVA_FUZZ_CHECK(fresh.DeSerializeFrom(reloaded));
  KORVA_FUZZ_CHECK(SaveAsXml(fresh, "Defines") == saved);
  return 0;
}
