#include "Korva/Audio/VSTHost/CVSTHostParamsAdapter.h"

namespace Korva::Audio::VSTHost {

CVSTHostParamsAdapter::CVSTHostParamsAdapter(VST2::AEffect* effect, VST2::HostCallback host, bool cockosText)
{
  const int count = effect != nullptr && effect->numParams > 0 ? effect->numParams : 0;
  m_params.reserve(static_cast<size_t>(count));
  for (int index = 0; index < count; ++index)
    m_params.push_back(std::make_unique<CVSTHostParamAdapter>(effect, host, index, cockosText));
}

CVSTHostParamsAdapter::~CVSTHostParamsAdapter() = default;

CVSTHostParamAdapter* CVSTHostParamsAdapter::Find(int index) const
{
  return index >= 0 && index < GetCount() ? m_params[static_cast<size_t>(index)].get() : nullptr;
}

void CVSTHostParamsAdapter::UpdateDisplay()
{
  for (const auto& param : m_params)
    param->UpdateDisplay();
}

} // namespace Korva::Audio::VSTHost
