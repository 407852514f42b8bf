/*
 * Transfers the attributes that share a prefix to an object info: name and description directly,
 * the rest gathered in a local metadata set that is handed over at the end. The list of file types
 * is read last, and each type leads to a second attribute that names its loader class. One filled
 * flag runs through these steps and decides whether the metadata is set. Loader problems are
 * logged and make the result false, but do not stop the reading.
 */
#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"

#include "Korva/AppEngine/Attributes/ModelAttributeValues.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Korva/DataModel/Objects/Factories/TRuntimeObjectFactory.h"
#include "Korva/Runtime/CObjectsFactory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Korva::AppEngine {
namespace {
using CLoaderFactory = DataModel::Objects::TRuntimeObjectFactory<DataModel::Objects::IDynamicPropertyValueLoader>;

// Without a log the text is dropped; the caller still reports the failure through its result.
void Error(Core::IMessageLog* log, const std::string& text)
{
  if (log != nullptr)
    log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

// The file loaders of "<prefix>load_file_types"; true when every type named
// a registered loader. filled tells whether one was entered.
bool ReadFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata,
                     const Containers::IConstNamedAttributes& attributes, const std::string& prefix,
                     Core::IMessageLog* log, bool& filled)
{
  const char* types = attributes.GetValue((prefix + "load_file_types").c_str());
  if (types == nullptr)
    return true;
  bool result = true;
  const std::string list = types;
  // For "a;b" start goes 0, 2, 4 and the loop ends, since a missing ';' makes end the list size.
  // The <= means that an empty list or a trailing ';' still yields an empty type, which is looked
  // up like the others.
  for (std::size_t start = 0; start <= list.size();)
  {
    const std::size_t end = std::min(list.find(';', start), list.size());
    std::string type = list.substr(start, end - start);
    start = end + 1;
    // The full wildcard has to be tested first, as the next branch would cut it to "*". With
    // prefix "p_", "*.wav" leads to "p_wav_file_loader" and "*.*" to "p_ANY_file_loader".
    if (type == "*.*")
      type = "ANY";
    else if (type.rfind("*.", 0) == 0)
      type.erase(0, 2);
    const std::string name = prefix + type + "_file_loader";
    const char* classId = attributes.GetValue(name.c_str());
    if (classId == nullptr)
    {
      Error(log, "missing " + name + " attribute");
      result = false;
    }
    else if (!Runtime::IsObjectFactoryRegistered(classId,
                                                 DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId()))
    {
      Error(log, std::string(classId) + ": invalid file loader type");
      result = false;
    }
    else
    {
      AddFileLoaderFactory(metadata, name.c_str(), classId);
      filled = true;
    }
  }
  return result;
}
} // namespace

void AddFileLoaderFactory(DataModel::Objects::CMTSharedMetadata& metadata, const char* name, const char* classId)
{
  metadata.AddFactory(CLoaderFactory(name, classId));
}

bool ReadObjectInfoAttributes(DataModel::IObjectInfo& info, const Containers::IConstNamedAttributes& attributes,
                              const char* prefix, Core::IMessageLog* log)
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
    // "never" adds no parameter, while "false" adds one holding false; texts other than "always",
    // "true" and "1" also end as false.
    if (std::strcmp(locked, "always") == 0)
      filled = metadata.AddLockedParam() != nullptr || filled;
    else if (std::strcmp(locked, "never") != 0)
      filled = metadata.AddLockedParam(ReadBoolAttribute(attributes, (base + "locked").c_str())) != nullptr || filled;
  }
  // The Add call stands left of the ||, here and in the other steps, because a filled that is
  // already true would otherwise skip it.
  if (const char* context = value("lock_context"))
    filled = metadata.AddLockContext(context) != nullptr || filled;
  if (const char* context = value("persistence_context"); context != nullptr && *context != '\0')
    filled = metadata.AddPersistenceContext(context) != nullptr || filled;
  if (!ReadDefaultTrueAttribute(attributes, (base + "persistent_when_default").c_str()))
    filled = metadata.AddPersistentWhenDefaultParam(false) != nullptr || filled;
  const bool loaders = ReadFileLoaders(metadata, attributes, base, log, filled);
  // With nothing entered, SetMetadata is not called and the info keeps what it had. A loader
  // failure does not hold back the entries that succeeded.
  if (filled)
    info.SetMetadata(&metadata);
  return loaders;
}
} // namespace Korva::AppEngine
