/*
 * Turns a skin attribute or a cell property's id into the cell's index, with -1 standing for
 * whatever names none. Both the attribute text and what is left of the id pass through the same
 * strict decimal parse, so partly numeric text never gives an index.
 */
#include "Korva/AppEngine/HostingActions/Cells/CellPluginIndex.h"

#include "Korva/DataModel/MetadataItems.h"

#include <charconv>
#include <cstring>

namespace Korva::AppEngine::HostingActions {
namespace {

constexpr const char kCellPropertyPrefix[] = "dsp.input_property";

bool ReadDecimal(const std::string& text, int& value)
{
  if (text.empty())
    return false;
  const char* end = text.data() + text.size();
  // from_chars takes no leading space or plus sign and reports overflow as an error; comparing
  // stop with end also refuses trailing text, so "12a" is no number.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

} // namespace

int ReadPluginIndexAttribute(const char* text)
{
  if (text == nullptr)
    return -1;
  if (std::strcmp(text, "true") == 0)
    return 1;
  if (std::strcmp(text, "false") == 0)
    return 0;
  int value = -1;
  return ReadDecimal(text, value) ? value : -1;
}

bool IsSelfPluginProperty(const Runtime::IClonableNamedObjectsFactory* metadata)
{
  double selfPlugin = 0.0;
  return DataModel::ReadMetadataParam(metadata, "self_plugin", selfPlugin) && selfPlugin != 0.0;
}

int DerivePluginIndex(int configured, const std::string& propertyId,
                      const Runtime::IClonableNamedObjectsFactory* metadata)
{
  if (configured != -1)
    return configured;
  if (IsSelfPluginProperty(metadata))
    return kSelfPluginMacroPlace;
  std::string rest = propertyId;
  const size_t prefixLength = std::strlen(kCellPropertyPrefix);
  // The id "dsp.input_property7" leaves "7" and gives 7, while a bare "dsp.input_property" leaves
  // nothing and gives -1.
  for (size_t at = rest.find(kCellPropertyPrefix); at != std::string::npos; at = rest.find(kCellPropertyPrefix))
    rest.erase(at, prefixLength);
  int index = -1;
  return ReadDecimal(rest, index) ? index : -1;
}

} // namespace Korva::AppEngine::HostingActions
