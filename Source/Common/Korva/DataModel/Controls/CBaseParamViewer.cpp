#include "Korva/DataModel/Controls/CBaseParamViewer.h"

namespace Korva::DataModel::Controls {
CBaseParamViewer::CBaseParamViewer(IConstCaptureParam* param)
{
  GetConfigChangedEvent().AddListener(m_update);
  ConnectParam(param);
}

CBaseParamViewer::~CBaseParamViewer()
{
  Unsubscribe();
  GetConfigChangedEvent().RemoveListener(&m_update);
}

void CBaseParamViewer::Unsubscribe()
{
  if (m_param == nullptr)
    return;
  m_param->GetValueChangedEvent().RemoveListener(&m_update);
  m_param->GetBeginCaptureEvent().RemoveListener(&m_mirrorBegin);
  m_param->GetEndCaptureEvent().RemoveListener(&m_mirrorEnd);
}

void CBaseParamViewer::ConnectParam(IConstCaptureParam* param)
{
  Unsubscribe();
  m_param = param;
  if (m_param == nullptr)
  {
    // A capture of the old parameter must not look endless here.
    m_paramCapture.EndCapture();
    SetInfo(nullptr);
    return;
  }
  m_param->GetValueChangedEvent().AddListener(m_update);
  m_param->GetBeginCaptureEvent().AddListener(m_mirrorBegin);
  m_param->GetEndCaptureEvent().AddListener(m_mirrorEnd);
  if (m_param->IsCapturing())
    m_paramCapture.BeginCapture();
  else
    m_paramCapture.EndCapture();
  SetInfo(&m_param->GetInfo());
  Update();
}

void CBaseParamViewer::Update()
{
  if (m_param == nullptr)
    return;
  const double position = ValueToPosition(/*clip=*/true, m_param->GetValue());
  if (position == m_position)
    return;
  m_position = position;
  m_positionChanged.Notify();
}

bool CBaseParamViewer::IsOutOfRange() const
{
  if (m_param == nullptr)
    return false;
  const double value = m_param->GetValue();
  return value < m_param->GetInfo().GetMin() || value > m_param->GetInfo().GetMax();
}

bool CBaseParamViewer::IsInView()
{
  if (m_param == nullptr)
    return false;
  const double position = ValueToPosition(/*clip=*/false, m_param->GetValue());
  return position >= 0.0 && position <= 1.0;
}

} // namespace Korva::DataModel::Controls
