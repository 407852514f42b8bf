#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Events/TIConnect.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Controls/CGestureCapture.h"

namespace Korva::DataModel::Controls {
// A read-only string object that forwards to whatever string is connected,
// so that a widget is built against one object that exists before, between
// and after connections. Unconnected it reads null and an empty info. GUI
// thread only: strings of other threads come through their proxies.
class CBaseStringViewer : public virtual IConstCaptureString
{
public:
  CBaseStringViewer();
  CBaseStringViewer(const CBaseStringViewer&) = delete;
  CBaseStringViewer& operator=(const CBaseStringViewer&) = delete;
  ~CBaseStringViewer() override;

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  const char* GetValue() const override;
  const Objects::IConstStringInfo& GetInfo() const override;
  const Objects::IConstStringInfo& GetObjectInfo() const override { return GetInfo(); }
  char* GetValueAsText() const override;
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_gesture.GetBeginEvent(); }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_gesture.GetEndEvent(); }
  bool IsCapturing() const override { return m_gesture.IsCapturing(); }

  // Null disconnects, firing nothing. Otherwise fires the value changed event
  // when the new string's text differs from the previous one's (none counts
  // as empty).
  void ConnectString(IConstCaptureString* string);
  IConstCaptureString* GetString() const { return m_string; }

protected:
  // The own capture, used by the control.
  CGestureCapture m_gesture;

private:
  void Forward() { m_valueChanged.Notify(); }

  Core::CEventProvider m_valueChanged;
  IConstCaptureString* m_string = nullptr;
  Core::TCommand<CBaseStringViewer> m_forward{this, &CBaseStringViewer::Forward};
  Objects::CStringInfo m_ownInfo;
};

class CStringViewer : public CBaseStringViewer,
                      public virtual Core::TIConnect<IConstCaptureString>,
                      public virtual Core::IDisconnect
{
public:
  explicit CStringViewer(IConstCaptureString* string = nullptr) { ConnectString(string); }
  void Connect(IConstCaptureString& string) override { ConnectString(&string); }
  void Disconnect() override { ConnectString(nullptr); }
};

// A string viewer that writes through to the connected string, and brackets
// the writes of a gesture with one capture of it.
class CStringControl : public CBaseStringViewer,
                       public virtual ICaptureString,
                       public virtual Core::TIConnect<ICaptureString>,
                       public virtual Core::IDisconnect
{
public:
  explicit CStringControl(ICaptureString* string = nullptr) { ConnectControlled(string); }
  ~CStringControl() override;

  void SetValue(const char* text) override;
  void BeginCapture() override { m_gesture.Begin(m_controlled); }
  void EndCapture() override { m_gesture.End(m_controlled); }
  void SetValueFromText(const char* text) override;
  void Connect(ICaptureString& string) override { ConnectControlled(&string); }
  void Disconnect() override { ConnectControlled(nullptr); }
  void ConnectControlled(ICaptureString* string);
  ICaptureString* GetControlledString() const { return m_controlled; }

private:
  ICaptureString* m_controlled = nullptr;
};
} // namespace Korva::DataModel::Controls
