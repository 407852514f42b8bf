/*
 * Publishes a hosted parameter's description as metadata entries and later overwrites their
 * values. Building adds the entries and sets them through the returned pointers, while refreshing
 * looks each one up again by name, so the names in both functions must stay identical. Both take
 * the position count from the same helper, so a rebuilt and a refreshed entry agree.
 */
#include "Korva/Audio/PluginHost/HostedParamMetadata.h"

#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/CParamInfo.h"
#include "Korva/DataModel/Objects/CStringInfo.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace Korva::Audio::PluginHost {
namespace {
using namespace DataModel::Objects;

double PositionsCount(const IConstParamInfo& info)
{
  switch (info.GetType())
  {
  case kBoolean:
  case kTrigger:
    return 2.0;
  case kInteger:
    // Both ends count as positions: a range of 0 to 127 gives 128. Rounding first absorbs
    // floating-point error in the difference, so 2.9999 still counts as 3 steps and 4 positions.
    return std::round(info.GetMax() - info.GetMin()) + 1.0;
  default:
    return -1.0;
  }
}

void SetText(CMTSharedMetadata& metadata, const char* name, const char* text)
{
  void* item = DataModel::CreateMetadataItem(&metadata, name, DataModel::Ids::kICaptureString);
  if (item == nullptr)
    return;
  // The item arrives as an untyped pointer, so the cast is valid only for the interface whose id
  // was requested above; the release below names that same interface and id.
  static_cast<DataModel::ICaptureString*>(item)->SetValue(text);
  DataModel::ReleaseMetadataItem<DataModel::ICaptureString>(&metadata, item, DataModel::Ids::kICaptureString);
}
} // namespace

Core::IEventProvider* BuildHostedParamMetadata(CMTSharedMetadata& metadata, const IConstParamInfo& info)
{
  if (CMTCaptureString* name = metadata.AddString("display_name", CStringInfo("display_name")))
    name->SetValue(info.GetName());
  if (CMTCaptureString* unit = metadata.AddString("unit", CStringInfo("unit")))
    unit->SetValue(info.GetUnit());
  // The lower bound of -1 leaves room for the value that marks a parameter without discrete
  // positions.
  if (CMTCaptureParam* positions = metadata.AddParam(
          "positions_count", CParamInfo(kInteger, "positions_count", nullptr, nullptr, nullptr, -1.0, INT_MAX, -1.0)))
    positions->SetValue(PositionsCount(info));
  if (CMTCaptureParam* defaultValue = metadata.AddParam(
          "default_value", CParamInfo(kReal, "default_value", nullptr, nullptr, nullptr, -DBL_MAX, DBL_MAX, 0.0)))
    defaultValue->SetValue(info.GetDefault());
  return metadata.AddEventProvider("display_changed");
}

void RefreshHostedParamMetadata(CMTSharedMetadata& metadata, const IConstParamInfo& info)
{
  SetText(metadata, "display_name", info.GetName());
  SetText(metadata, "unit", info.GetUnit());
  SetHostedParamMetadataValue(metadata, "positions_count", PositionsCount(info));
  SetHostedParamMetadataValue(metadata, "default_value", info.GetDefault());
}

void SetHostedParamMetadataValue(CMTSharedMetadata& metadata, const char* name, double value)
{
  void* item = DataModel::CreateMetadataItem(&metadata, name, DataModel::Ids::kICaptureParam);
  if (item == nullptr)
    return;
  static_cast<DataModel::ICaptureParam*>(item)->SetValue(value);
  DataModel::ReleaseMetadataItem<DataModel::ICaptureParam>(&metadata, item, DataModel::Ids::kICaptureParam);
}
} // namespace Korva::Audio::PluginHost
