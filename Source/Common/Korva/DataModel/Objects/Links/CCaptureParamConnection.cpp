/*
 * Keeps two parameters in step by listening to both and writing the mapped value of the one that
 * changed to the other. Connecting and releasing go through SetEnabled, so the setters that swap a
 * parameter switch the connection off, exchange the pointer and switch it back on. Value changes
 * meet in Propagate, where m_depth tells a fresh change from the echo of the connection's own
 * write, and m_lastFirst and m_lastSecond give diff mode its starting points. Gestures take a
 * separate path, with the two capture marks recording what Release still has to end.
 */
#include "Korva/DataModel/Objects/Links/CCaptureParamConnection.h"

#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include <algorithm>
#include <cmath>

namespace Korva::DataModel::Objects {

CCaptureParamConnection::CCaptureParamConnection(ICaptureParam* second, ICaptureParam* first)
    : m_first(first), m_second(second)
{
  m_mapping.response = &GetLinearResponse();
}

CCaptureParamConnection::~CCaptureParamConnection()
{
  // Takes the listeners, which are members of this object, off the parameters; both must therefore
  // still be alive here.
  SetEnabled(false);
}

void CCaptureParamConnection::SetFirst(ICaptureParam* first)
{
  const bool wasEnabled = m_enabled;
  // Must run while m_first is still the old parameter, or its listeners could no longer be
  // removed. An enabled connection notifies its enabled event twice in this exchange.
  SetEnabled(false);
  m_first = first;
  SetEnabled(wasEnabled);
}

void CCaptureParamConnection::SetSecond(ICaptureParam* second)
{
  const bool wasEnabled = m_enabled;
  SetEnabled(false);
  m_second = second;
  SetEnabled(wasEnabled);
}

void CCaptureParamConnection::SetEnabled(bool enabled)
{
  const bool changed = enabled != m_enabled;
  // With a parameter missing only the flag is stored; a later SetFirst or SetSecond that completes
  // the pair then connects.
  if (changed && m_first != nullptr && m_second != nullptr)
  {
    if (enabled)
      Connect();
    else
      Release();
  }
  m_enabled = enabled;
  if (changed)
    m_enabledChanged.Notify();
}

void CCaptureParamConnection::Connect()
{
  if (m_first->IsCapturing())
  {
    // The second's own listeners are not attached yet, so this capture is not mirrored back onto
    // the first.
    m_secondCaptureMark = true;
    m_second->BeginCapture();
  }
  m_first->GetValueChangedEvent().AddListener(m_firstChanged);
  m_first->GetBeginCaptureEvent().AddListener(m_firstBegan);
  m_first->GetEndCaptureEvent().AddListener(m_firstEnded);
  if (!m_first->IsCapturing() && m_second->IsCapturing())
  {
    m_firstCaptureMark = true;
    m_first->BeginCapture();
  }
  m_second->GetValueChangedEvent().AddListener(m_secondChanged);
  m_second->GetBeginCaptureEvent().AddListener(m_secondBegan);
  m_second->GetEndCaptureEvent().AddListener(m_secondEnded);
  // Set before the first copy, so that code run by that copy already sees the connection as
  // enabled.
  m_enabled = true;
  // Taken before PropagateFirst: in diff mode the first copy is then a move of zero, which leaves
  // the second where it stands apart from clamping it to its range.
  m_lastFirst = m_first->GetValue();
  m_lastSecond = m_second->GetValue();
  PropagateFirst();
}

void CCaptureParamConnection::Release()
{
  // Listeners go before the captures are ended, so that the EndCapture calls below are not
  // mirrored to the other side.
  m_first->GetValueChangedEvent().RemoveListener(&m_firstChanged);
  m_first->GetBeginCaptureEvent().RemoveListener(&m_firstBegan);
  m_first->GetEndCaptureEvent().RemoveListener(&m_firstEnded);
  m_second->GetValueChangedEvent().RemoveListener(&m_secondChanged);
  m_second->GetBeginCaptureEvent().RemoveListener(&m_secondBegan);
  m_second->GetEndCaptureEvent().RemoveListener(&m_secondEnded);
  if (m_secondCaptureMark)
  {
    m_secondCaptureMark = false;
    m_second->EndCapture();
  }
  if (m_firstCaptureMark)
  {
    m_firstCaptureMark = false;
    m_first->EndCapture();
  }
}

void CCaptureParamConnection::Pause(bool pause)
{
  if (pause == m_paused)
    return;
  m_paused = pause;
  if (!pause && m_enabled)
  {
    // Reconnecting makes the second catch up with what the first did during the pause; m_paused is
    // already cleared, or Propagate would refuse the copy.
    SetEnabled(false);
    SetEnabled(true);
  }
}

void CCaptureParamConnection::Disconnect()
{
  // Releases both sides at once, since both pointers are still set when SetFirst switches the
  // connection off.
  SetFirst(nullptr);
  SetSecond(nullptr);
}

void CCaptureParamConnection::SetReverse(bool reverse)
{
  if (reverse == m_mapping.reverse)
    return;
  m_mapping.reverse = reverse;
  if (m_enabled)
    PropagateFirst();
  m_reverseChanged.Notify();
}

void CCaptureParamConnection::SetNormalized(bool normalized)
{
  if (normalized == m_mapping.normalized)
    return;
  m_mapping.normalized = normalized;
  if (m_enabled)
    PropagateFirst();
}

void CCaptureParamConnection::SetDiffMode(bool diff)
{
  if (diff == m_diffMode)
    return;
  m_diffMode = diff;
  // Switching diff mode on writes nothing; switching it off brings the second back to the mapped
  // value of the first.
  if (!diff && m_enabled)
    PropagateFirst();
}

void CCaptureParamConnection::SetResponseKind(int kind)
{
  const Math::IFunction* positionToValue = nullptr;
  const Math::IFunction* valueToPosition = nullptr;
  GetResponseFunctions(kind, positionToValue, valueToPosition);
  m_mapping.response = positionToValue;
  if (m_enabled)
    PropagateFirst();
}

void CCaptureParamConnection::PropagateFirst()
{
  if (m_first != nullptr && m_second != nullptr)
    Propagate(*m_first, *m_second, m_lastFirst);
}

void CCaptureParamConnection::OnSecondChanged()
{
  if (m_first != nullptr && m_second != nullptr)
    Propagate(*m_second, *m_first, m_lastSecond);
}

// Writes the source's change to the destination, either as a mapped value or, in diff mode, as a
// mapped move from lastSourceValue. The destination's notification may re-enter this method before
// SetValue returns, which the depth check handles.
void CCaptureParamConnection::Propagate(ICaptureParam& source, ICaptureParam& destination, double lastSourceValue)
{
  if (m_paused)
    return;
  const int depth = m_depth;
  // Without the constraint (or in diff mode) the echo of our own write is
  // ignored; with it, the push-back may nest, but never without bound.
  const bool proceed = depth < kMaxPropagationDepth && ((m_constraint && !m_diffMode) || depth == 0);
  if (!proceed)
    return;
  // A return added between here and the decrement must also lower m_depth; otherwise later changes
  // would be taken for echoes.
  ++m_depth;
  const double x = source.GetValue();
  const IConstParamInfo& from = source.GetInfo();
  const IConstParamInfo& to = destination.GetInfo();
  if (m_diffMode)
  {
    const double before = m_mapping.Map(lastSourceValue, from, to);
    const double after = m_mapping.Map(x, from, to);
    if (m_mapping.normalized)
    {
      const IParamPositionMapper& mapper = *to.GetPositionMapper();
      // The move is added in positions, not values. With positions 0.5 after, 0.2 before and 0.6
      // at the destination, p is 0.9; from 0.9 it would be 1.2 and is cut to 1.
      double p = mapper.ValueToPosition(after) + mapper.ValueToPosition(destination.GetValue()) -
                 mapper.ValueToPosition(before);
      p = std::max(0.0, std::min(1.0, p));
      destination.SetValue(mapper.PositionToValue(p));
    }
    else
    {
      double v = (after + destination.GetValue()) - before;
      // The limit stands first on purpose to keep: std::min returns its first argument when v is
      // NaN, so a NaN ends up as the maximum.
      v = std::min(to.GetMax(), v);
      v = std::max(to.GetMin(), v);
      destination.SetValue(v);
    }
  }
  else
  {
    const double mapped = m_mapping.Map(x, from, to);
    destination.SetValue(mapped);
    const double taken = destination.GetValue();
    // If 0.8 was written and the destination holds 0.5, the value was refused and 0.5 is mapped
    // back onto the source. A NaN on either side counts as refused too.
    const bool refused = taken != mapped || std::isnan(taken) || std::isnan(mapped);
    // Only the outermost level pushes back from here. The 0.0 is a filler, as the last value is
    // read in diff mode only.
    if (refused && m_constraint && m_depth <= 1)
      Propagate(destination, source, 0.0);
  }
  // Checked again because a listener run by SetValue may have called Disconnect. Both values are
  // refreshed whichever side moved, so the next difference on either side starts from where it now
  // stands.
  if (m_first != nullptr && m_second != nullptr)
  {
    m_lastFirst = m_first->GetValue();
    m_lastSecond = m_second->GetValue();
  }
  --m_depth;
}

void CCaptureParamConnection::OnFirstBeganCapture()
{
  // The mark is set before the call, so that a Release from within BeginCapture knows there is a
  // capture to end. No null check is needed, as SetEnabled attaches the listeners only with both
  // parameters set.
  m_secondCaptureMark = true;
  m_second->BeginCapture();
}

void CCaptureParamConnection::OnFirstEndedCapture()
{
  // Cleared first, so that a Release from within EndCapture does not end the same capture twice.
  m_secondCaptureMark = false;
  m_second->EndCapture();
}

void CCaptureParamConnection::OnSecondBeganCapture()
{
  m_firstCaptureMark = true;
  m_first->BeginCapture();
}

void CCaptureParamConnection::OnSecondEndedCapture()
{
  m_firstCaptureMark = false;
  m_first->EndCapture();
}

} // namespace Korva::DataModel::Objects
