#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"

namespace Korva::DataModel {
// A plain stored text without an info: notifies after every SetValue, without
// comparing. No lock: used from one thread at a time.
class CCaptureText : public virtual TICaptureValue<const char*>
{
public:
  // Null gives an empty text.
  explicit CCaptureText(const char* text = nullptr) : m_text(text != nullptr ? text : "") {}
  CCaptureText(const CCaptureText&) = delete;
  CCaptureText& operator=(const CCaptureText&) = delete;
  ~CCaptureText() override = default;

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  // Never null; valid until the next SetValue.
  const char* GetValue() const override { return m_text.GetString(); }
  void SetValue(const char* text) override;

  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  void BeginCapture() override;
  void EndCapture() override;

private:
  Core::CCharString m_text;
  Core::CEventProvider m_valueChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  bool m_capturing = false;
};
} // namespace Korva::DataModel
