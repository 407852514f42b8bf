/*
 * Turns attribute texts into the data model's numeric kinds, leaving response names to
 * GetResponseKind and matching parameter type names here.
 */
#include "Korva/AppEngine/Attributes/ModelAttributeReaders.h"

#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/Objects/Params/EParamType.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include <cstring>

namespace Korva::AppEngine {
int ReadResponseAttribute(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  // The text is passed on unchecked, so GetResponseKind also has to take the null of an absent
  // attribute.
  return DataModel::Objects::GetResponseKind(attributes.GetValue(name));
}

int ReadParamTypeAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int defaultType)
{
  const char* text = attributes.GetValue(name);
  if (text == nullptr)
    return defaultType;
  if (std::strcmp(text, "boolean") == 0)
    return DataModel::Objects::kBoolean;
  // Both names share one type, so the result no longer tells them apart.
  if (std::strcmp(text, "integer") == 0 || std::strcmp(text, "enumeration") == 0)
    return DataModel::Objects::kInteger;
  return defaultType;
}
} // namespace Korva::AppEngine
