/*
 * Saves a custom property's value to a file by finding a saver object in the property's metadata,
 * running it and handing it back.
 */
#include "Korva/DataModel/Exposure/CCustomPropertyFileSaver.h"

#include "Korva/DataModel/Exposure/CustomPropertyFileFormats.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueSaver.h"

namespace Korva::DataModel {
bool CCustomPropertyFileSaver::SaveToFile(const char* path)
{
  using Objects::IDynamicPropertyValueSaver;
  namespace Formats = CustomPropertyFileFormats;
  const Runtime::IClonableNamedObjectsFactory* metadata = m_property.GetInfo().GetMetadata();
  void* item = Formats::FindFormatObject(metadata, path, Formats::kSaverSuffix, Formats::kAnySaver,
                                         IDynamicPropertyValueSaver::GetInterfaceId());
  if (item == nullptr)
    return false;
  // The result is kept in a local because the item still has to be released, whether or not the
  // save worked.
  const bool saved = static_cast<IDynamicPropertyValueSaver*>(item)->Save(m_property.GetValue(), path);
  ReleaseMetadataItem<IDynamicPropertyValueSaver>(metadata, item, IDynamicPropertyValueSaver::GetInterfaceId());
  return saved;
}
} // namespace Korva::DataModel
