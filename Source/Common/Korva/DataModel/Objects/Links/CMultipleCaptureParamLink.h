#pragma once

#include <vector>

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/TValue.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Capture/IReverse.h"
#include "Korva/DataModel/Capture/TMultipleCaptureObjectLink.h"
#include "Korva/Math/Compositions/ValuesMuxFunctions.h"

namespace Korva::DataModel::Objects {
// Parameters joined many to many: a multiplexing function combines the
// sources' values (or positions, normalized), then the response function and
// reverse shape the result. Optional trigger limits gate the copy on the
// triggering value.
class CMultipleCaptureParamLink : public TMultipleCaptureObjectLink<IConstCaptureParam, ICaptureParam>,
                                  public virtual IReverse
{
public:
  CMultipleCaptureParamLink();
  ~CMultipleCaptureParamLink() override;

  void SetReverse(bool reverse) override;
  bool IsReversed() const override { return m_reverse; }
  Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChanged; }

  void SetMuxFunction(Math::ValuesMuxFunction function);
  void SetResponseCurve(int kind);
  // Copies at once unless only-on-modification, enabled or not.
  void SetResponseFunction(const Math::IFunction* function, bool owned);
  void SetNormalized(bool normalized);
  void SetTriggerMin(double min) { m_triggerMin = min; }
  void SetTriggerMax(double max) { m_triggerMax = max; }
  void UseTriggerMin(bool use) { m_useTriggerMin = use; }
  void UseTriggerMax(bool use) { m_useTriggerMax = use; }

protected:
  void Copy(IConstCaptureParam* changed) override;

private:
  double Combine(bool apply);
  double TriggerValue(const IConstCaptureParam& param) const;
  bool PassesGate(double trigger) const;
  void ReleaseResponse();

  const Math::IFunction* m_response = nullptr;
  bool m_responseOwned = false;
  Math::ValuesMuxFunction m_mux;
  bool m_reverse = false;
  Core::CEventProvider m_reverseChanged;
  bool m_normalized = false;
  double m_triggerMin = 0.0;
  double m_triggerMax = 0.0;
  bool m_useTriggerMin = false;
  bool m_useTriggerMax = false;
  // The combined inputs, kept between copies.
  std::vector<Core::TValue<double>> m_inputs;
};
} // namespace Korva::DataModel::Objects
