#include "Korva/DataModel/Controls/CBaseStringViewer.h"

#include "Korva/CoreUtilities/TextFunctions.h"

#include <string>

namespace Korva::DataModel::Controls {
CBaseStringViewer::CBaseStringViewer() = default;

CBaseStringViewer::~CBaseStringViewer()
{
  ConnectString(nullptr);
}

const char* CBaseStringViewer::GetValue() const
{
  return m_string != nullptr ? m_string->GetValue() : nullptr;
}

const Objects::IConstStringInfo& CBaseStringViewer::GetInfo() const
{
  return m_string != nullptr ? m_string->GetInfo() : m_ownInfo;
}

char* CBaseStringViewer::GetValueAsText() const
{
  return m_string != nullptr ? m_string->GetValueAsText() : nullptr;
}

void CBaseStringViewer::ConnectString(IConstCaptureString* string)
{
  std::string previous;
  if (m_string != nullptr)
  {
    m_string->GetValueChangedEvent().RemoveListener(&m_forward);
    previous = CoreUtilities::GetNonNullString(m_string->GetValue());
  }
  m_string = string;
  if (m_string == nullptr)
    return;
  m_string->GetValueChangedEvent().AddListener(m_forward);
  if (previous != CoreUtilities::GetNonNullString(m_string->GetValue()))
    m_valueChanged.Notify();
}

CStringControl::~CStringControl()
{
  EndCapture();
}

void CStringControl::ConnectControlled(ICaptureString* string)
{
  // A gesture in progress belongs to the string it began on.
  EndCapture();
  m_controlled = string;
  ConnectString(string);
}

void CStringControl::SetValue(const char* text)
{
  if (m_controlled != nullptr)
    m_controlled->SetValue(text);
}

void CStringControl::SetValueFromText(const char* text)
{
  if (m_controlled != nullptr)
    m_controlled->SetValueFromText(text);
}

} // namespace Korva::DataModel::Controls
