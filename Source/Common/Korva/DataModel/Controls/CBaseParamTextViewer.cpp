#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"

#include <cstring>
#include <memory>

namespace Korva::DataModel::Controls {
CBaseParamTextViewer::CBaseParamTextViewer(IConstCaptureParam* param, System::IThreadInvoker* refreshScheduler)
    : m_dataToText(refreshScheduler)
{
  ConnectParam(param);
  m_dataToText.GetChangeEvent().AddListener(m_update);
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
  m_dataToText.GetChangeEvent().RemoveListener(&m_update);
  if (m_param != nullptr)
    m_param->GetValueChangedEvent().RemoveListener(&m_update);
}

void CBaseParamTextViewer::ConnectParam(IConstCaptureParam* param)
{
  if (m_param != nullptr)
    m_param->GetValueChangedEvent().RemoveListener(&m_update);
  m_param = param;
  if (m_param == nullptr)
  {
    m_dataToText.SetInfo(nullptr);
    return;
  }
  m_param->GetValueChangedEvent().AddListener(m_update);
  ChooseNumberFormat();
  m_dataToText.SetInfo(&m_param->GetInfo());
  Update();
}

void CBaseParamTextViewer::ChooseNumberFormat()
{
  Objects::CParamValueToText& numbers = m_dataToText.GetNumberConverter();
  const Objects::EParamType type = m_param->GetInfo().GetType();
  const bool whole = type == Objects::kBoolean || type == Objects::kInteger || type == Objects::kTrigger;
  const char* format = numbers.GetFormat();
  if (whole && std::strcmp(format, Objects::CParamValueToText::kDefaultFormat) == 0)
  {
    (void)numbers.SetFormat("%.0f");
    m_formatChosenByType = true;
  }
  else if (!whole && m_formatChosenByType && std::strcmp(format, "%.0f") == 0)
  {
    (void)numbers.SetFormat(Objects::CParamValueToText::kDefaultFormat);
    m_formatChosenByType = false;
  }
}

void CBaseParamTextViewer::Update()
{
  if (m_param == nullptr)
    return;
  char* text = nullptr;
  m_dataToText.ToText(*m_param, text);
  const std::unique_ptr<char[]> owner(text);
  if (text == nullptr || m_text == text)
    return;
  m_text = text;
  m_textChanged.Notify();
}

CParamTextControl::CParamTextControl(ICaptureParam* param, System::IThreadInvoker* refreshScheduler)
    : CBaseParamTextViewer(nullptr, refreshScheduler)
{
  ConnectControlled(param);
}

CParamTextControl::~CParamTextControl()
{
  EndCapture();
}

void CParamTextControl::ConnectControlled(ICaptureParam* param)
{
  // A gesture in progress belongs to the parameter it began on.
  EndCapture();
  m_controlled = param;
  ConnectParam(param);
}

void CParamTextControl::SetValue(const char* text)
{
  SetText(text);
  if (m_controlled != nullptr)
    m_controlled->SetValueFromText(text);
  NotifyTextChanged();
  Update();
}

} // namespace Korva::DataModel::Controls
