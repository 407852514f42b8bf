#pragma once

#include "Korva/AppEngine/AngelScript/CASProxyPool.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include <string>

namespace Korva::AppEngineAngelScript {

// The proxies of values: parameters, strings, curves and actions. Reads call
// the model's GetValue, writes its SetValue, once per operation; nothing is
// cached, clamped or captured here (the model object does what its SetValue
// does). Once disconnected, every operation raises "Dead object access" and
// yields 0, an empty string or the proxy itself.

class CASConstCaptureParamProxy : public CASProxyBase
{
public:
  CASConstCaptureParamProxy(CASProxyPool& pool, const DataModel::IConstCaptureParam* param);
  void Disconnect() override { m_constParam = nullptr; }

  // Inline: the operators below run once per script statement.
  double GetValue() const
  {
    if (m_constParam != nullptr) [[likely]]
      return m_constParam->GetValue();
    RaiseDeadObjectAccess();
    return 0.0;
  }
  double Add(double value) const { return GetValue() + value; }
  double Subtract(double value) const { return GetValue() - value; }
  double Multiply(double value) const { return GetValue() * value; }
  double Divide(double value) const { return GetValue() / value; }

protected:
  const DataModel::IConstCaptureParam* m_constParam;
};

class CASCaptureParamProxy : public CASConstCaptureParamProxy
{
public:
  CASCaptureParamProxy(CASProxyPool& pool, DataModel::ICaptureParam* param);
  void Disconnect() override;

  CASCaptureParamProxy* Assign(double value)
  {
    if (m_param != nullptr) [[likely]]
      m_param->SetValue(value);
    else
      RaiseDeadObjectAccess();
    return this;
  }
  CASCaptureParamProxy* AssignBool(bool value) { return Assign(value ? 1.0 : 0.0); }
  CASCaptureParamProxy* PostIncrement() { return Assign(GetValue() + 1.0); }
  CASCaptureParamProxy* PostDecrement() { return Assign(GetValue() - 1.0); }
  CASCaptureParamProxy* AddAssign(double value) { return Assign(GetValue() + value); }
  CASCaptureParamProxy* SubtractAssign(double value) { return Assign(GetValue() - value); }
  CASCaptureParamProxy* MultiplyAssign(double value) { return Assign(GetValue() * value); }
  CASCaptureParamProxy* DivideAssign(double value) { return Assign(GetValue() / value); }

private:
  DataModel::ICaptureParam* m_param;
};

class CASConstCaptureStringProxy : public CASProxyBase
{
public:
  CASConstCaptureStringProxy(CASProxyPool& pool, const DataModel::IConstCaptureString* string);
  void Disconnect() override { m_constString = nullptr; }

  // Empty (with the exception) when dead.
  std::string GetText() const;
  // Whether the proxy is alive; raises the exception when it is not.
  bool IsAlive() const;
  std::string AddString(const CASConstCaptureStringProxy& other) const;
  std::string AddText(const std::string& text) const;

protected:
  const DataModel::IConstCaptureString* m_constString;
};

class CASCaptureStringProxy : public CASConstCaptureStringProxy
{
public:
  CASCaptureStringProxy(CASProxyPool& pool, DataModel::ICaptureString* string);
  void Disconnect() override;

  CASCaptureStringProxy* AssignText(const std::string& text);
  CASCaptureStringProxy* AssignString(const CASConstCaptureStringProxy& other);
  CASCaptureStringProxy* AddAssignString(const CASConstCaptureStringProxy& other);
  CASCaptureStringProxy* AddAssignText(const std::string& text);

private:
  DataModel::ICaptureString* m_string;
};

class CASConstCaptureCurveProxy : public CASProxyBase
{
public:
  CASConstCaptureCurveProxy(CASProxyPool& pool, const DataModel::IConstCaptureCurve* curve);
  void Disconnect() override { m_constCurve = nullptr; }

  double Call(double x) const;
  // The live model object, or null after raising the exception.
  const DataModel::IConstCaptureCurve* Alive() const;

protected:
  const DataModel::IConstCaptureCurve* m_constCurve;
};

class CASCaptureCurveProxy : public CASConstCaptureCurveProxy
{
public:
  CASCaptureCurveProxy(CASProxyPool& pool, DataModel::ICaptureCurve* curve);
  void Disconnect() override;

  CASCaptureCurveProxy* Assign(const CASConstCaptureCurveProxy& other);

private:
  DataModel::ICaptureCurve* m_curve;
};

class CASConstActionProxy : public CASProxyBase
{
public:
  CASConstActionProxy(CASProxyPool& pool, DataModel::Objects::IConstAction* action);
  void Disconnect() override { m_action = nullptr; }

  // Runs the action on the calling thread.
  void Call();

private:
  DataModel::Objects::IConstAction* m_action;
};

} // namespace Korva::AppEngineAngelScript
