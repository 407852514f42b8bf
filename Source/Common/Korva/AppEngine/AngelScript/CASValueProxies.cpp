#include "Korva/AppEngine/AngelScript/CASValueProxies.h"

#include "Korva/AppEngine/AngelScript/ProxyKinds.h"
#include "Korva/Math/Functions/IFunction.h"

namespace Korva::AppEngineAngelScript {

// Parameters ------------------------------------------------------------------

CASConstCaptureParamProxy::CASConstCaptureParamProxy(CASProxyPool& pool, const DataModel::IConstCaptureParam* param)
    : CASProxyBase(pool), m_constParam(param)
{
  SetKind(kConstParamKind);
}

CASCaptureParamProxy::CASCaptureParamProxy(CASProxyPool& pool, DataModel::ICaptureParam* param)
    : CASConstCaptureParamProxy(pool, param), m_param(param)
{
  SetKind(kParamKind);
}

void CASCaptureParamProxy::Disconnect()
{
  CASConstCaptureParamProxy::Disconnect();
  m_param = nullptr;
}

// Strings ---------------------------------------------------------------------

CASConstCaptureStringProxy::CASConstCaptureStringProxy(CASProxyPool& pool,
                                                       const DataModel::IConstCaptureString* string)
    : CASProxyBase(pool), m_constString(string)
{
  SetKind(kConstStringKind);
}

bool CASConstCaptureStringProxy::IsAlive() const
{
  if (m_constString != nullptr)
    return true;
  RaiseDeadObjectAccess();
  return false;
}

std::string CASConstCaptureStringProxy::GetText() const
{
  if (!IsAlive())
    return {};
  const char* text = m_constString->GetValue();
  return text != nullptr ? text : "";
}

std::string CASConstCaptureStringProxy::AddString(const CASConstCaptureStringProxy& other) const
{
  if (!IsAlive() || !other.IsAlive())
    return {};
  return GetText() + other.GetText();
}

std::string CASConstCaptureStringProxy::AddText(const std::string& text) const
{
  if (!IsAlive())
    return {};
  return GetText() + text;
}

CASCaptureStringProxy::CASCaptureStringProxy(CASProxyPool& pool, DataModel::ICaptureString* string)
    : CASConstCaptureStringProxy(pool, string), m_string(string)
{
  SetKind(kStringKind);
}

void CASCaptureStringProxy::Disconnect()
{
  CASConstCaptureStringProxy::Disconnect();
  m_string = nullptr;
}

CASCaptureStringProxy* CASCaptureStringProxy::AssignText(const std::string& text)
{
  if (m_string == nullptr)
    RaiseDeadObjectAccess();
  else
    m_string->SetValue(text.c_str());
  return this;
}

CASCaptureStringProxy* CASCaptureStringProxy::AssignString(const CASConstCaptureStringProxy& other)
{
  if (other.IsAlive())
    AssignText(other.GetText());
  return this;
}

CASCaptureStringProxy* CASCaptureStringProxy::AddAssignString(const CASConstCaptureStringProxy& other)
{
  if (IsAlive() && other.IsAlive())
    AssignText(GetText() + other.GetText());
  return this;
}

CASCaptureStringProxy* CASCaptureStringProxy::AddAssignText(const std::string& text)
{
  if (IsAlive())
    AssignText(GetText() + text);
  return this;
}

// Curves ----------------------------------------------------------------------

CASConstCaptureCurveProxy::CASConstCaptureCurveProxy(CASProxyPool& pool, const DataModel::IConstCaptureCurve* curve)
    : CASProxyBase(pool), m_constCurve(curve)
{
  SetKind(kConstCurveKind);
}

const DataModel::IConstCaptureCurve* CASConstCaptureCurveProxy::Alive() const
{
  if (m_constCurve == nullptr)
    RaiseDeadObjectAccess();
  return m_constCurve;
}

double CASConstCaptureCurveProxy::Call(double x) const
{
  const DataModel::IConstCaptureCurve* curve = Alive();
  return curve != nullptr ? curve->GetValue().Evaluate(x) : 0.0;
}

CASCaptureCurveProxy::CASCaptureCurveProxy(CASProxyPool& pool, DataModel::ICaptureCurve* curve)
    : CASConstCaptureCurveProxy(pool, curve), m_curve(curve)
{
  SetKind(kCurveKind);
}

void CASCaptureCurveProxy::Disconnect()
{
  CASConstCaptureCurveProxy::Disconnect();
  m_curve = nullptr;
}

// The model object copies the function it is given.
CASCaptureCurveProxy* CASCaptureCurveProxy::Assign(const CASConstCaptureCurveProxy& other)
{
  const DataModel::IConstCaptureCurve* source = other.Alive();
  if (m_curve == nullptr)
    RaiseDeadObjectAccess();
  else if (source != nullptr)
    m_curve->SetValue(source->GetValue());
  return this;
}

// Actions ---------------------------------------------------------------------

CASConstActionProxy::CASConstActionProxy(CASProxyPool& pool, DataModel::Objects::IConstAction* action)
    : CASProxyBase(pool), m_action(action)
{
  SetKind(kActionKind);
}

void CASConstActionProxy::Call()
{
  if (m_action == nullptr)
    RaiseDeadObjectAccess();
  else
    m_action->Execute();
}

} // namespace Korva::AppEngineAngelScript
