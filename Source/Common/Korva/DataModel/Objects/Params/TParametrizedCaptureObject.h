#pragma once

#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"
#include "Korva/Math/Functions/TIParametrizedFunction.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Korva::DataModel::Objects {
// A read-only model object whose value is a formula with free names: each
// free name is bound to the model object of that name (a number to a
// parameter, a function of one variable to a curve, of two variables to a
// surface). Whenever a bound object changes, its value is written into the
// formula's slot and this object announces a value change; the capture
// gestures of the bound objects are passed on, one begin when the first
// starts and one end when the last ends.
//
// Base holds the formula's compiled value without owning it: the slots live
// inside that compiled object, so a write changes the value in place. Base
// is built from (value, not owned): CConstantToCaptureParamAdapter,
// CCaptureCurve or CCaptureSurface.
//
// Single-threaded: the model's thread binds, notifies and disconnects.
template <class F, class Base, class Wrapper>
class TParametrizedCaptureObject : public Base, public virtual Wrapper
{
public:
  using CParametrized = Math::TIParametrizedFunction<F>;

  // Takes parametrized, which must not be null.
  explicit TParametrizedCaptureObject(CParametrized* parametrized)
      : Base(parametrized->GetFunction(), 0), m_parametrized(parametrized),
        m_notifyValueChanged(NotifierOf(this->GetValueChangedEvent())),
        m_notifyBeginCapture(NotifierOf(this->GetBeginCaptureEvent())),
        m_notifyEndCapture(NotifierOf(this->GetEndCaptureEvent()))
  {}
  TParametrizedCaptureObject(const TParametrizedCaptureObject&) = delete;
  TParametrizedCaptureObject& operator=(const TParametrizedCaptureObject&) = delete;
  ~TParametrizedCaptureObject() override { Disconnect(); }

  // Binding a name again replaces its first binding.
  void ConnectParam(const char* name, IConstCaptureParam& endpoint) { Bind(m_params, name, endpoint); }
  void ConnectCurve(const char* name, IConstCaptureCurve& endpoint) { Bind(m_curves, name, endpoint); }
  void ConnectSurface(const char* name, IConstCaptureSurface& endpoint) { Bind(m_surfaces, name, endpoint); }

  // Drops every binding without an end-of-capture notification; the slots
  // keep the last values written.
  void Disconnect() override
  {
    m_captureCount = 0;
    m_params.clear();
    m_curves.clear();
    m_surfaces.clear();
  }

  const CParametrized& GetParametrized() const { return *m_parametrized; }
  int GetCaptureCount() const { return m_captureCount; }

private:
  // One free name bound to one model object; it listens to the object's
  // value and capture events for as long as it lives.
  template <class E>
  class THandler
  {
  public:
    THandler(TParametrizedCaptureObject& owner, const char* name, E& endpoint)
        : m_owner(owner), m_name(name), m_endpoint(endpoint)
    {
      m_endpoint.GetBeginCaptureEvent().AddListener(m_onBeginCapture);
      m_endpoint.GetEndCaptureEvent().AddListener(m_onEndCapture);
      m_endpoint.GetValueChangedEvent().AddListener(m_onValueChanged);
      if (m_endpoint.IsCapturing())
        OnBeginCapture();
      OnValueChanged();
    }
    THandler(const THandler&) = delete;
    THandler& operator=(const THandler&) = delete;
    ~THandler()
    {
      m_endpoint.GetBeginCaptureEvent().RemoveListener(&m_onBeginCapture);
      m_endpoint.GetEndCaptureEvent().RemoveListener(&m_onEndCapture);
      m_endpoint.GetValueChangedEvent().RemoveListener(&m_onValueChanged);
    }

  private:
    // No comparison with the previous value: every notification of the
    // bound object is one of the owner.
    void OnValueChanged()
    {
      if (m_owner.WriteSlot(m_name.c_str(), m_endpoint.GetValue()))
        Notify(m_owner.m_notifyValueChanged);
    }
  public:
    // The end of this object's gesture, when it is in one: a binding that is
    // replaced mid-gesture must not leave the owner's gesture open (whoever
    // records an undo step waits for that end).
    void EndOwnCapture() { OnEndCapture(); }

  private:
    void OnBeginCapture()
    {
      if (m_capturing)
        return;
      m_capturing = true;
      if (++m_owner.m_captureCount == 1)
        Notify(m_owner.m_notifyBeginCapture);
    }
    void OnEndCapture()
    {
      if (!m_capturing)
        return;
      m_capturing = false;
      if (m_owner.m_captureCount > 0 && --m_owner.m_captureCount == 0)
        Notify(m_owner.m_notifyEndCapture);
    }

    TParametrizedCaptureObject& m_owner;
    std::string m_name;
    E& m_endpoint; // not owned
    bool m_capturing = false; // counted in the owner's capture count
    Core::TCommand<THandler> m_onBeginCapture{this, &THandler::OnBeginCapture};
    Core::TCommand<THandler> m_onEndCapture{this, &THandler::OnEndCapture};
    Core::TCommand<THandler> m_onValueChanged{this, &THandler::OnValueChanged};
  };

  template <class E>
  using CBindings = std::unordered_map<std::string, std::unique_ptr<THandler<E>>>;

  template <class E>
  void Bind(CBindings<E>& bindings, const char* name, E& endpoint)
  {
    const std::string key = name != nullptr ? name : "";
    if (const auto old = bindings.find(key); old != bindings.end())
    {
      old->second->EndOwnCapture();
      bindings.erase(old); // the old object stops being followed first
    }
    bindings[key] = std::make_unique<THandler<E>>(*this, key.c_str(), endpoint);
  }

  bool WriteSlot(const char* name, double value) { return m_parametrized->SetParameter(name, value); }
  bool WriteSlot(const char* name, const Math::IFunction& function)
  {
    return m_parametrized->SetFunctionParameter(name, function);
  }
  bool WriteSlot(const char* name, const Math::IBinaryFunction& function)
  {
    return m_parametrized->SetBinaryFunctionParameter(name, function);
  }

  // Base's events are notifiable providers; they are found once, as the
  // cast would cost as much as the rest of a link.
  static Core::INotify* NotifierOf(Core::IEventProvider& event) { return dynamic_cast<Core::INotify*>(&event); }
  static void Notify(Core::INotify* notify)
  {
    if (notify != nullptr)
      notify->Notify();
  }

  // Declared first so that it outlives the handlers, which write into it.
  std::unique_ptr<CParametrized> m_parametrized;
  CBindings<IConstCaptureParam> m_params;
  CBindings<IConstCaptureCurve> m_curves;
  CBindings<IConstCaptureSurface> m_surfaces;
  int m_captureCount = 0;
  Core::INotify* m_notifyValueChanged; // Base's events
  Core::INotify* m_notifyBeginCapture;
  Core::INotify* m_notifyEndCapture;
};
} // namespace Korva::DataModel::Objects
