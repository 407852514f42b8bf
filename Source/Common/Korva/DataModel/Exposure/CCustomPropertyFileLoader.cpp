/*
 * Loads a custom property's value from a file: finds a loader object in the property's metadata,
 * lets it build the value, prepares that value with the initializer, watches it for a late finish
 * and sets it on the property.
 */
#include "Korva/DataModel/Exposure/CCustomPropertyFileLoader.h"

#include "Korva/DataModel/Exposure/CustomPropertyFileFormats.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"

namespace Korva::DataModel {
CCustomPropertyFileLoader::CCustomPropertyFileLoader(ICaptureCustomProperty& property,
                                                     Objects::ICustomPropertyInit* initializer,
                                                     System::IThreadInvoker* context)
    : m_property(property), m_initializer(initializer), m_target(property), m_delayLoad(&m_target, context)
{}

bool CCustomPropertyFileLoader::LoadFromFile(const char* path)
{
  using Objects::IDynamicPropertyValueLoader;
  namespace Formats = CustomPropertyFileFormats;
  const Runtime::IClonableNamedObjectsFactory* metadata = m_property.GetInfo().GetMetadata();
  void* item = Formats::FindFormatObject(metadata, path, Formats::kLoaderSuffix, Formats::kAnyLoader,
                                         IDynamicPropertyValueLoader::GetInterfaceId());
  if (item == nullptr)
    return false;
  // The item was asked for by this interface's id, so the cast from void* must name the same
  // interface.
  const std::unique_ptr<Objects::IDynamicPropertyValue> value(static_cast<IDynamicPropertyValueLoader*>(item)->Load(path));
  // Released before the value is tested, so a load that gives nothing returns its item too.
  ReleaseMetadataItem<IDynamicPropertyValueLoader>(metadata, item, IDynamicPropertyValueLoader::GetInterfaceId());
  if (m_initializer != nullptr)
  {
    m_initializer->SetInfo(m_property.GetInfo());
    m_initializer->Init(value.get());
  }
  // A value still loading from an earlier file must not land after this one.
  m_delayLoad.Disconnect();
  // By now the watch of an earlier load is gone, even if this load gave no value.
  if (value == nullptr)
    return false;
  (void)m_delayLoad.WatchDelayedLoad(value.get());
  m_property.SetValue(*value);
  return true;
}
} // namespace Korva::DataModel
