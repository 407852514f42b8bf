#pragma once

#include "Korva/Core/Values/CCapture.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CPublishedValues.h"
#include "Korva/DataModel/Objects/Params/IPublishedValue.h"

namespace Korva::DataModel::Objects {
// A read-only parameter over one value of a published block: the producer
// (the audio thread) writes the block, never this object, so it fires no
// event there. Timer proxies find its IPublishedValue face and poll the
// block. Other listeners of its value-changed event hear of a change when a
// reader thread calls NotifyIfChanged. It never captures. Its info is its
// own, filled by its creator before it is shown. The block must outlive it.
class CPublishedParam : public virtual IConstCaptureParam, public virtual IPublishedValue
{
public:
  CPublishedParam(const CPublishedValues& values, int index);
  CPublishedParam(const CPublishedParam&) = delete;
  CPublishedParam& operator=(const CPublishedParam&) = delete;

  // Any thread.
  double GetValue() const override { return m_values.Load(m_index); }
  const IConstParamInfo& GetInfo() const override { return m_info; }
  const IConstParamInfo& GetObjectInfo() const override { return m_info; }
  char* GetValueAsText() const override;
  bool IsCapturing() const override { return false; }
  const CPublishedValues& GetPublishedValues() const override { return m_values; }
  int GetPublishedIndex() const override { return m_index; }

  // The reader thread's: the events and the info.
  Core::IEventProvider& GetValueChangedEvent() override { return m_changed; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_capture.GetBeginCaptureEvent(); }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_capture.GetEndCaptureEvent(); }
  CParamInfo& GetWritableInfo() { return m_info; }
  // On one reader thread at a time: fires the value-changed event when the
  // value differs, bit for bit, from the one this call last saw.
  void NotifyIfChanged();

private:
  const CPublishedValues& m_values;
  const int m_index;
  CParamInfo m_info;
  double m_notified; // the reader thread's
  Core::CEventProvider m_changed;
  Core::CCapture m_capture;
};
} // namespace Korva::DataModel::Objects
