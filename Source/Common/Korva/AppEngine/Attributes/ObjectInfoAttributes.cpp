#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"

#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/DataModel/Objects/CMTSharedMetadata.h"

#include <cstring>
#include <string>

namespace Korva::AppEngine {
bool ReadObjectInfoAttributes(DataModel::IObjectInfo& info, const Containers::IConstNamedAttributes& attributes,
                              const char* prefix)
{
  const std::string base = prefix != nullptr ? prefix : "";
  const auto value = [&](const char* name) { return attributes.GetValue((base + name).c_str()); };
  if (const char* name = value("name"))
    info.SetName(name);
  if (const char* comment = value("comment"))
    info.SetDescription(comment);

  DataModel::Objects::CMTSharedMetadata metadata;
  bool filled = false;
  if (const char* locked = value("locked"))
  {
    if (std::strcmp(locked, "always") == 0)
      filled = metadata.AddLockedParam() != nullptr || filled;
    else if (std::strcmp(locked, "never") != 0)
      filled = metadata.AddLockedParam(ReadBoolAttribute(attributes, (base + "locked").c_str())) != nullptr || filled;
  }
  if (const char* context = value("lock_context"))
    filled = metadata.AddLockContext(context) != nullptr || filled;
  if (const char* context = value("persistence_context"); context != nullptr && *context != '\0')
    filled = metadata.AddPersistenceContext(context) != nullptr || filled;
  if (!ReadDefaultTrueAttribute(attributes, (base + "persistent_when_default").c_str()))
    filled = metadata.AddPersistentWhenDefaultParam(false) != nullptr || filled;
  if (filled)
    info.SetMetadata(&metadata);
  return true;
}
} // namespace Korva::AppEngine
