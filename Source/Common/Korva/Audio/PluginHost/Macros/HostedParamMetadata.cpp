/*
 * Publishes a hosted parameter's name, unit, positions count and default value as metadata items
 * that can be rewritten later. AddHostedParamMetadata creates the items together with the display
 * event; UpdateHostedParamMetadata and SetHostedParamMetadataValue then reach them by name and
 * change their values in place. The add step has to come first, since a setter that gets no object
 * for its name does nothing.
 */
#include "Korva/Audio/PluginHost/Macros/HostedParamMetadata.h"

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"

#include <cfloat>
#include <climits>

namespace Korva::Audio::PluginHost {

namespace {

using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstParamInfo;

// Each value item carries "persistent" off, so saving the model skips it.
CMTSharedMetadata* NotPersistent()
{
  auto* metadata = new CMTSharedMetadata();
  (void)metadata->AddPersistentParam(false);
  return metadata;
}

CParamInfo PositionsCountInfo(int count)
{
  return CParamInfo(DataModel::Objects::kInteger, "Positions Count", nullptr, nullptr, nullptr, -1.0,
                    static_cast<double>(INT_MAX), count);
}

CParamInfo DefaultValueInfo(double value)
{
  return CParamInfo(DataModel::Objects::kReal, "Default Value", nullptr, nullptr, nullptr, -DBL_MAX, DBL_MAX, value);
}

void SetString(CMTSharedMetadata& metadata, const char* name, const char* value)
{
  void* object = metadata.CreateObject(name, DataModel::Ids::kICaptureString, nullptr);
  if (object == nullptr)
    return;
  static_cast<DataModel::ICaptureString*>(object)->SetValue(value != nullptr ? value : "");
  // ReleaseObject answers false when it leaves the object to the caller, which then deletes it
  // here through the interface it was requested by.
  if (!metadata.ReleaseObject(object, DataModel::Ids::kICaptureString))
    delete static_cast<DataModel::ICaptureString*>(object);
}

void SetParam(CMTSharedMetadata& metadata, const char* name, double value)
{
  void* object = metadata.CreateObject(name, DataModel::Ids::kICaptureParam, nullptr);
  if (object == nullptr)
    return;
  static_cast<DataModel::ICaptureParam*>(object)->SetValue(value);
  if (!metadata.ReleaseObject(object, DataModel::Ids::kICaptureParam))
    delete static_cast<DataModel::ICaptureParam*>(object);
}

} // namespace

int GetHostedPositionsCount(const IConstParamInfo& info)
{
  switch (info.GetType())
  {
  case DataModel::Objects::kBoolean:
  case DataModel::Objects::kTrigger:
    return 2;
  case DataModel::Objects::kInteger:
  {
    // Both ends count: -5 to 5 gives 11. A maximum below the minimum gives less than 1 and, like a
    // NaN, ends as -1.
    const double count = info.GetMax() - info.GetMin() + 1.0;
    // A range wider than an int counts as continuous rather than wrapping.
    return count >= 1.0 && count <= static_cast<double>(INT_MAX) ? static_cast<int>(count) : -1;
  }
  default:
    return -1;
  }
}

Core::IEventProvider* AddHostedParamMetadata(CMTSharedMetadata& metadata, const IConstParamInfo& info)
{
  (void)metadata.AddString("display_name", CStringInfo("Name", nullptr, info.GetName()), NotPersistent());
  (void)metadata.AddString("unit", CStringInfo("Unit", nullptr, info.GetUnit()), NotPersistent());
  (void)metadata.AddParam("positions_count", PositionsCountInfo(GetHostedPositionsCount(info)), NotPersistent());
  (void)metadata.AddParam("default_value", DefaultValueInfo(info.GetDefault()), NotPersistent());
  // Handed back so the caller can announce display changes; the update functions below do not
  // raise it.
  return metadata.AddEventProvider("display_changed");
}

void UpdateHostedParamMetadata(CMTSharedMetadata& metadata, const IConstParamInfo& info)
{
  SetString(metadata, "display_name", info.GetName());
  SetString(metadata, "unit", info.GetUnit());
  // Recomputed from the info, so it follows a changed type or range.
  SetParam(metadata, "positions_count", GetHostedPositionsCount(info));
  SetParam(metadata, "default_value", info.GetDefault());
}

// Writes one numeric item, for instance "default_value", and leaves the others as they are. A name
// that yields no parameter object is ignored without a report.
void SetHostedParamMetadataValue(CMTSharedMetadata& metadata, const char* name, double value)
{
  SetParam(metadata, name, value);
}

} // namespace Korva::Audio::PluginHost
