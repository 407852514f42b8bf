/*
 * Merges several source parameters into one number and writes it to the destinations. Copy first
 * tests a trigger value against the optional limits, then has Combine run the multiplexing
 * function, the response and the reversal. When normalized, all of this works on positions, which
 * are converted from and to values by the mapper of the parameter concerned.
 */
#include "Korva/DataModel/Objects/Links/CMultipleCaptureParamLink.h"

#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/DataModel/Objects/Links/ParamLinkMapping.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include <algorithm>

namespace Korva::DataModel::Objects {
namespace {
// Walks the link's combined inputs for the multiplexing function.
class CInputsIterator : public virtual Math::ValuesIterator
{
public:
  // Keeps a reference to the inputs, so it must not outlive them. The count is passed apart
  // because the vector may hold more entries than there are sources.
  explicit CInputsIterator(const std::vector<Core::TValue<double>>& inputs, size_t count)
      : m_inputs(inputs), m_count(count)
  {}
  bool IsDone() const override { return m_index >= m_count; }
  void Close() override { m_index = m_count; }
  void Start() override { m_index = 0; }
  void Next() override { ++m_index; }
  const Core::TIConstValue<double>* GetCurrent() const override { return IsDone() ? nullptr : &m_inputs[m_index]; }

private:
  const std::vector<Core::TValue<double>>& m_inputs;
  size_t m_count;
  size_t m_index = 0;
};
} // namespace

CMultipleCaptureParamLink::CMultipleCaptureParamLink()
    : m_response(&GetLinearResponse()), m_mux(&Math::FunctionsLibrary::MuxMax)
{}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink()
{
  ReleaseResponse();
}

void CMultipleCaptureParamLink::SetReverse(bool reverse)
{
  if (reverse == m_reverse)
    return;
  m_reverse = reverse;
  CopyUnlessOnlyOnModification();
  m_reverseChanged.Notify();
}

void CMultipleCaptureParamLink::SetMuxFunction(Math::ValuesMuxFunction function)
{
  // Null is accepted and stops the copying: Copy returns before Combine would call it.
  m_mux = function;
  CopyUnlessOnlyOnModification();
}

void CMultipleCaptureParamLink::SetResponseCurve(int kind)
{
  const Math::IFunction* positionToValue = nullptr;
  const Math::IFunction* valueToPosition = nullptr;
  GetResponseFunctions(kind, positionToValue, valueToPosition);
  // ReleaseResponse also clears the ownership flag, so the function set next is not deleted by
  // this link.
  if (positionToValue != m_response)
    ReleaseResponse();
  m_response = positionToValue;
  CopyUnlessOnlyOnModification();
}

void CMultipleCaptureParamLink::SetResponseFunction(const Math::IFunction* function, bool owned)
{
  // Setting the same function again keeps it alive and changes only who owns it.
  if (function != m_response)
    ReleaseResponse();
  m_response = function != nullptr ? function : &GetLinearResponse();
  m_responseOwned = function != nullptr && owned;
  if (!IsOnlyOnModification() && !IsPaused())
    Copy(nullptr);
}

void CMultipleCaptureParamLink::SetNormalized(bool normalized)
{
  if (normalized == m_normalized)
    return;
  m_normalized = normalized;
  CopyUnlessOnlyOnModification();
}

double CMultipleCaptureParamLink::TriggerValue(const IConstCaptureParam& param) const
{
  const double value = param.GetValue();
  // The trigger limits are therefore compared with positions when normalized and with plain values
  // otherwise.
  return m_normalized ? param.GetInfo().GetPositionMapper()->ValueToPosition(value) : value;
}

bool CMultipleCaptureParamLink::PassesGate(double trigger) const
{
  // Both limits are inclusive: with 0.2 and 0.8 in use, 0.2 passes and 0.81 does not. A NaN fails
  // a limit in use, but passes when neither is.
  return (!m_useTriggerMin || trigger >= m_triggerMin) && (!m_useTriggerMax || trigger <= m_triggerMax);
}

// Without apply it gives the bare combination used for the gate; with apply it adds response and
// reversal. Normalized inputs of 0.3 and 0.6 under MuxMax give 0.6, which the linear response
// keeps and the reversal turns into 0.4.
double CMultipleCaptureParamLink::Combine(bool apply)
{
  const size_t count = static_cast<size_t>(GetSourceCount());
  // The buffer grows but never shrinks, so entries past count may be left from an earlier, larger
  // set of sources.
  if (m_inputs.size() < count)
    m_inputs = std::vector<Core::TValue<double>>(count);
  for (size_t i = 0; i < count; ++i)
    m_inputs[i].SetValue(TriggerValue(*GetSource(static_cast<int>(i))));
  CInputsIterator values(m_inputs, count);
  double m = m_mux(values);
  if (apply)
    m = m_response->Evaluate(m);
  // Clamped before the reversal, so that 1 - m stays within 0 to 1 as well.
  if (m_normalized)
    m = std::max(0.0, std::min(1.0, m));
  if (apply && m_reverse)
    m = 1.0 - m;
  return m;
}

void CMultipleCaptureParamLink::Copy(IConstCaptureParam* changed)
{
  if (GetSourceCount() == 0 || m_mux == nullptr)
    return;
  // A changed source is judged by its own value alone, a general refresh by the combination of all
  // sources. What is written is the combination in both cases.
  const double trigger = changed != nullptr ? TriggerValue(*changed) : Combine(false);
  if (!PassesGate(trigger))
    return;
  // Computed once before the loop, so that writing to a destination that is also a source does not
  // change what the others receive.
  const double out = Combine(true);
  const bool limited = m_useTriggerMin || m_useTriggerMax;
  for (int i = 0; i < GetDestinationCount(); ++i)
  {
    ICaptureParam* destination = GetDestination(i);
    if (changed != nullptr && IsSame(destination, changed))
      continue;
    // A destination that is also a source and itself passes the gate keeps
    // its value.
    if (changed == nullptr && limited && IsSource(destination) && PassesGate(TriggerValue(*destination)))
      continue;
    // One position may mean a different value for each destination, as each converts it with its
    // own mapper.
    const double value =
        m_normalized ? destination->GetInfo().GetPositionMapper()->PositionToValue(out) : out;
    destination->SetValue(value);
  }
}

void CMultipleCaptureParamLink::ReleaseResponse()
{
  if (m_responseOwned)
    delete m_response;
  m_responseOwned = false;
  // Copy needs a response, so callers other than the destructor must set a new one straight away.
  m_response = nullptr;
}

} // namespace Korva::DataModel::Objects
