#include "Korva/DataModel/Controls/CParamControl.h"

#include "Korva/DataModel/Objects/Params/MetadataReaders.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korva::DataModel::Controls {
CParamControl::CParamControl(ICaptureParam* param)
{
  ConnectControlled(param);
}

void CParamControl::ConnectControlled(ICaptureParam* param)
{
  // A gesture in progress belongs to the parameter it began on.
  EndCapture();
  m_controlled = param;
  ConnectParam(param);
}

Core::ICapture& CParamControl::GetWritableParamCapture()
{
  // The mirror is the base's capture object, handed out writable.
  return dynamic_cast<Core::ICapture&>(GetParamCapture());
}

void CParamControl::SetPosition(double position)
{
  if (!IsEnabled() || m_controlled == nullptr || std::isnan(position))
    return;
  m_controlled->SetValue(PositionToValue(std::clamp(position, 0.0, 1.0)));
}

void CParamControl::ResetToDefault()
{
  if (!IsEnabled() || m_controlled == nullptr)
    return;
  // Read when needed rather than kept: the info may swap its metadata.
  const double value = Objects::CDynamicDefaultValue(m_controlled->GetInfo()).Get();
  m_controlled->SetValue(value);
}

void CParamControl::SetFine(bool on)
{
  if (on == m_fine)
    return;
  m_fine = on;
  const int count = GetPositionsCount();
  if (m_fineFactor == 0 || count == -1)
    return;
  if (on)
  {
    // Wide arithmetic: a skin may ask for any count and factor.
    const long long wide = static_cast<long long>(m_fineFactor) * (count - 1) + 1;
    const int fine = static_cast<int>(std::min<long long>(wide, std::numeric_limits<int>::max()));
    SetPositionsCount(fine);
    if (GetPositionsCount() != fine)
    {
      // The info allows no more positions.
      SetPositionsCount(count);
      m_fine = false;
    }
  }
  else
    ConstrainPositionsCount((count - 1) / m_fineFactor + 1);
}

void CParamControl::SetFineFactor(int factor)
{
  if (factor < 2)
    factor = 1;
  if (factor == m_fineFactor)
    return;
  if (!m_fine)
  {
    m_fineFactor = factor;
    return;
  }
  SetFine(false);
  m_fineFactor = factor;
  SetFine(true);
}
} // namespace Korva::DataModel::Controls
