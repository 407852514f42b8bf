#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Capture/ValueText.h"

#include <array>
#include <memory>

namespace Korva::DataModel::Objects {

// What the read-only parameters computed from N inputs (a curve or surface
// and the parameters it is read at) share: their own info, the events, and
// the listeners on each input: any input's value change fires value-changed,
// and a gesture on any input is a gesture of this parameter (begin-capture
// when the first input begins, end-capture when the last one ends). The
// value is computed on demand. Runs on the thread that changes the inputs.
template <int N>
class TCaptureValueParam : public virtual IConstCaptureParam, public virtual Core::IDisconnect
{
public:
  TCaptureValueParam() = default;
  TCaptureValueParam(const TCaptureValueParam&) = delete;
  TCaptureValueParam& operator=(const TCaptureValueParam&) = delete;

  const IConstParamInfo& GetInfo() const override { return m_info; }
  const IConstParamInfo& GetObjectInfo() const override { return m_info; }
  char* GetValueAsText() const override { return GetParamValueText(m_info, GetValue()); }
  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override
  {
    for (const CInput& input : m_inputs)
      if (input.capturing)
        return true;
    return false;
  }

protected:
  // Listens to input index's value changes and gestures (none for null).
  template <class Source>
  void AttachInput(int index, Source* source)
  {
    CInput& input = m_inputs[index];
    input.values = source;
    input.gestures = source;
    if (source == nullptr)
      return;
    source->GetValueChangedEvent().AddListener(m_changedCommand);
    input.begin.reset(new CGestureCommand(*this, index, /*begins=*/true));
    input.end.reset(new CGestureCommand(*this, index, /*begins=*/false));
    source->GetBeginCaptureEvent().AddListener(*input.begin);
    source->GetEndCaptureEvent().AddListener(*input.end);
  }

  void DetachInput(int index)
  {
    CInput& input = m_inputs[index];
    if (input.values != nullptr)
      input.values->GetValueChangedEvent().RemoveListener(&m_changedCommand);
    if (input.gestures != nullptr)
    {
      input.gestures->GetBeginCaptureEvent().RemoveListener(input.begin.get());
      input.gestures->GetEndCaptureEvent().RemoveListener(input.end.get());
    }
    input.begin.reset();
    input.end.reset();
    input.values = nullptr;
    input.gestures = nullptr;
    if (input.capturing)
      OnGesture(index, /*begins=*/false);
  }

  CParamInfo m_info;

private:
  class CGestureCommand : public Core::ICommand
  {
  public:
    CGestureCommand(TCaptureValueParam& owner, int index, bool begins) : m_owner(owner), m_index(index), m_begins(begins)
    {}
    void Execute() override { m_owner.OnGesture(m_index, m_begins); }

  private:
    TCaptureValueParam& m_owner;
    int m_index;
    bool m_begins;
  };

  struct CInput
  {
    Core::IValueChangedEventProvider* values = nullptr;
    Core::IConstCapture* gestures = nullptr;
    std::unique_ptr<Core::ICommand> begin;
    std::unique_ptr<Core::ICommand> end;
    bool capturing = false;
  };

  void OnGesture(int index, bool begins)
  {
    const bool before = IsCapturing();
    m_inputs[index].capturing = begins;
    const bool after = IsCapturing();
    if (!before && after)
      m_beginCapture.Notify();
    else if (before && !after)
      m_endCapture.Notify();
  }

  void OnInputChanged() { m_valueChanged.Notify(); }

  std::array<CInput, N> m_inputs;
  Core::CEventProvider m_valueChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  Core::TCommand<TCaptureValueParam> m_changedCommand{this, &TCaptureValueParam::OnInputChanged};
};

} // namespace Korva::DataModel::Objects
