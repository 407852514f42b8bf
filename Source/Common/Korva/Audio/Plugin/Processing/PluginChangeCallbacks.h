#pragma once

#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/Events/TCommand.h"

#include <memory>

namespace Korva::Audio::Plugin {

// Runs a target command whenever the observed object's value changes, while
// it lives; the object must outlive it.
class ItemChangedCallback : public Core::ICommand
{
public:
  ItemChangedCallback(Core::ICommand* target, Core::IValueChangedEventProvider& observed)
      : m_target(target), m_observed(observed)
  {
    m_observed.GetValueChangedEvent().AddListener(this);
  }
  ItemChangedCallback(const ItemChangedCallback&) = delete;
  ItemChangedCallback& operator=(const ItemChangedCallback&) = delete;
  ~ItemChangedCallback() override { m_observed.GetValueChangedEvent().RemoveListener(this); }
  void Execute() override
  {
    if (m_target != nullptr)
      m_target->Execute();
  }

private:
  Core::ICommand* m_target;
  Core::IValueChangedEventProvider& m_observed;
};

// As ItemChangedCallback over an object it owns (a metadata item made for
// it): the object goes with the callback, after it stopped listening.
class DeletableItemChangedCallback : public Core::ICommand
{
public:
  DeletableItemChangedCallback(Core::ICommand* target, Core::IValueChangedEventProvider* observed)
      : m_observed(observed), m_callback(target, *observed)
  {}
  void Execute() override { m_callback.Execute(); }

private:
  // Declared first, destroyed last.
  std::unique_ptr<Core::IValueChangedEventProvider> m_observed;
  ItemChangedCallback m_callback;
};

// Follows the gestures of a capture object it owns: its begin event runs the
// begin command (Execute), its end event the end command (ExecuteEnd).
// Either command may be null.
class DeletableCaptureCallbacks : public Core::ICommand
{
public:
  DeletableCaptureCallbacks(Core::IConstCapture* capture, Core::ICommand* begin, Core::ICommand* end)
      : m_capture(capture), m_begin(begin), m_end(end)
  {
    m_capture->GetBeginCaptureEvent().AddListener(this);
    m_capture->GetEndCaptureEvent().AddListener(&m_endCommand);
  }
  DeletableCaptureCallbacks(const DeletableCaptureCallbacks&) = delete;
  DeletableCaptureCallbacks& operator=(const DeletableCaptureCallbacks&) = delete;
  ~DeletableCaptureCallbacks() override
  {
    m_capture->GetBeginCaptureEvent().RemoveListener(this);
    m_capture->GetEndCaptureEvent().RemoveListener(&m_endCommand);
  }
  void Execute() override
  {
    if (m_begin != nullptr)
      m_begin->Execute();
  }
  void ExecuteEnd()
  {
    if (m_end != nullptr)
      m_end->Execute();
  }

private:
  std::unique_ptr<Core::IConstCapture> m_capture;
  Core::ICommand* m_begin;
  Core::ICommand* m_end;
  Core::TCommand<DeletableCaptureCallbacks> m_endCommand{this, &DeletableCaptureCallbacks::ExecuteEnd};
};

} // namespace Korva::Audio::Plugin
