#include "Korva/DataModel/Exposure/CustomPropertyFileFormats.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/System/Files/PathUtilities.h"

#include <memory>

namespace Korva::DataModel::CustomPropertyFileFormats {
std::string FormatObjectName(const char* path, const char* suffix)
{
  if (path == nullptr)
    return {};
  const std::unique_ptr<char[]> extension(System::GetExtension(Core::CCharString(path)));
  if (extension == nullptr || extension[0] == '\0' || extension[1] == '\0')
    return {};
  Core::CCharString name(extension.get() + 1);
  name.Append(suffix);
  name.MakeLower();
  return name.GetString();
}

void* FindFormatObject(const Runtime::IClonableNamedObjectsFactory* metadata, const char* path, const char* suffix,
                       const char* fallback, const char* interfaceId)
{
  if (metadata == nullptr)
    return nullptr;
  const std::string name = FormatObjectName(path, suffix);
  if (name.empty())
    return nullptr;
  if (void* object = CreateMetadataItem(metadata, name.c_str(), interfaceId); object != nullptr)
    return object;
  return CreateMetadataItem(metadata, fallback, interfaceId);
}
} // namespace Korva::DataModel::CustomPropertyFileFormats
