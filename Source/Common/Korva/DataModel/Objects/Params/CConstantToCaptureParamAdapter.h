#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/Math/Functions/IConstant.h"

namespace Korva::DataModel::Objects {
// A formula constant seen as a read-only parameter, so that a skin shows or
// links it like any parameter. It fires none of its events and never
// captures.
class CConstantToCaptureParamAdapter : public virtual IConstCaptureParam
{
public:
  // Without a constant it owns a constant 0.
  explicit CConstantToCaptureParamAdapter(const Math::IConstant* constant = nullptr, bool owned = true);
  CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter&) = delete;
  CConstantToCaptureParamAdapter& operator=(const CConstantToCaptureParamAdapter&) = delete;
  ~CConstantToCaptureParamAdapter() override;

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  double GetValue() const override { return m_constant->GetValue(); }
  const IConstParamInfo& GetInfo() const override { return m_info; }
  const IConstParamInfo& GetObjectInfo() const override { return m_info; }
  char* GetValueAsText() const override;
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return false; }

  CParamInfo& GetWritableInfo() { return m_info; }

private:
  using CHolder = Core::TOwnership<const Math::IConstant>;

  CParamInfo m_info;
  CHolder m_constant{nullptr, CHolder::Borrowed};
  Core::CEventProvider m_valueChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
};
} // namespace Korva::DataModel::Objects
