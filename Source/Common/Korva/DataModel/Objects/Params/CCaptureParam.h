#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Capture/TCaptureObject.h"

#include <algorithm>

namespace Korva::DataModel::Objects {
// The stored parameter over any event provider (the single-threaded one below;
// a multi-thread twin passes a locked provider and a lock). SetValue clamps
// into the info's range at that moment while the clip flag is on (minimum
// first, so a minimum above the maximum gives the maximum; NaN passes). A
// change of the info never alters the stored value.
template <class EventProvider>
class TCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, EventProvider>
{
  using Base = TCaptureObject<IConstParamInfo, CParamInfo, EventProvider>;

public:
  explicit TCaptureParam(Core::ILock* lock = nullptr) : Base(lock)
  {
    this->GetWritableInfo().GetChangeEvent().AddListener(m_infoListener);
  }
  ~TCaptureParam() override { this->GetWritableInfo().GetChangeEvent().RemoveListener(&m_infoListener); }

  void SetClip(bool clip) { m_clip = clip; }
  bool GetClip() const { return m_clip; }

protected:
  void DoSetValue(double value) override
  {
    if (m_clip)
    {
      const IConstParamInfo& info = this->GetInfo();
      // Written out rather than std::clamp: NaN must pass and min may exceed max.
      if (value < info.GetMin())
        value = info.GetMin();
      if (info.GetMax() < value)
        value = info.GetMax();
    }
    this->StoreIfChanged(value);
  }

private:
  // Re-applies the value as it is: nothing is stored or fired unless the
  // stored value is NaN.
  void OnInfoChanged() { this->SetValueUnclamped(this->GetValue()); }

  bool m_clip = true;
  Core::TCommand<TCaptureParam> m_infoListener{this, &TCaptureParam::OnInfoChanged};
};

class CCaptureParam : public TCaptureParam<Core::CEventProvider>
{
public:
  CCaptureParam() = default;
};
} // namespace Korva::DataModel::Objects
