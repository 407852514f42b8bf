/*
 * Binds the adapter to its constant, owned or borrowed as the caller says, and formats the
 * constant's current value with the adapter's own info.
 */
#include "Korva/DataModel/Objects/Params/CConstantToCaptureParamAdapter.h"

#include "Korva/DataModel/Capture/ValueText.h"
#include "Korva/Math/Functions/CConstant.h"

namespace Korva::DataModel::Objects {
CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(const Math::IConstant* constant, bool owned)
{
  // The fallback is owned whatever the flag says, since nobody else holds it.
  if (constant == nullptr)
    m_constant.Set(new Math::CConstant(0.0), CHolder::Owned);
  else
    m_constant.Set(constant, owned ? CHolder::Owned : CHolder::Borrowed);
}

CConstantToCaptureParamAdapter::~CConstantToCaptureParamAdapter() = default;

char* CConstantToCaptureParamAdapter::GetValueAsText() const
{
  return GetParamValueText(m_info, GetValue());
}
} // namespace Korva::DataModel::Objects
