#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/VSTHost/CVSTHostParamAdapter.h"

#include <memory>
#include <vector>

namespace Korva::Audio::VSTHost {

// The parameters of a hosted VST2 plug-in, one adapter per parameter in
// index order, fixed at construction (a negative count from the plug-in
// gives none).
class CVSTHostParamsAdapter : public Plugin::IAudioProcessor::CParams
{
public:
  CVSTHostParamsAdapter(VST2::AEffect* effect, VST2::HostCallback host, bool cockosText);
  CVSTHostParamsAdapter(const CVSTHostParamsAdapter&) = delete;
  CVSTHostParamsAdapter& operator=(const CVSTHostParamsAdapter&) = delete;
  ~CVSTHostParamsAdapter() override;

  int GetCount() const override { return static_cast<int>(m_params.size()); }
  const Plugin::IAudioProcessor::CParam* GetAt(int index) const override { return m_params[index].get(); }
  Plugin::IAudioProcessor::CParam* GetAt(int index) override { return m_params[index].get(); }

  // Null for an index out of range (indexes from the plug-in are not
  // trusted).
  CVSTHostParamAdapter* Find(int index) const;
  void UpdateDisplay();

private:
  std::vector<std::unique_ptr<CVSTHostParamAdapter>> m_params;
};

} // namespace Korva::Audio::VSTHost
