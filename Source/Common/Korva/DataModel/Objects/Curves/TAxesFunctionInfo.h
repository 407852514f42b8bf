#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include <array>
#include <memory>

namespace Korva::DataModel::Objects {
// What curve and surface infos share: N axis infos held by value, the last
// of which is the value axis, and a default function. Any change of an axis
// is a change of this info (a listener on every axis). Without a default
// function set, the default is a constant at the value axis's default; that
// fallback is rebuilt whenever an axis changes, so const readers never build
// anything and may run on several threads.
template <class Function, class Constant, int N>
class TAxesFunctionInfo : public CObjectInfo
{
public:
  ~TAxesFunctionInfo() override { Unsubscribe(); }

protected:
  TAxesFunctionInfo(const char* name, const char* description) : CObjectInfo(name, description)
  {
    Subscribe();
    RefreshFallback();
  }
  // Axes copied from the given infos; the default function, when given, cloned.
  TAxesFunctionInfo(const IConstObjectInfo& info, const std::array<const IConstParamInfo*, N>& axes,
                    const Function* defaultFunction)
      : CObjectInfo(info)
  {
    for (int i = 0; i < N; ++i)
      m_axes[i].CopyFrom(*axes[i]);
    if (defaultFunction != nullptr)
      m_default.reset(defaultFunction->Clone());
    Subscribe();
    RefreshFallback();
  }
  TAxesFunctionInfo(const TAxesFunctionInfo&) = delete;
  TAxesFunctionInfo& operator=(const TAxesFunctionInfo&) = delete;

  const CParamInfo& Axis(int i) const { return m_axes[i]; }
  CParamInfo& Axis(int i) { return m_axes[i]; }
  // The axis fires, and through the listener this info once.
  void SetAxis(int i, const IConstParamInfo& source) { m_axes[i].CopyFrom(source); }
  const Function* GetOwnDefault() const { return m_default.get(); }
  const Function& DefaultFunction() const { return m_default != nullptr ? *m_default : *m_fallback; }

  void SetDefault(const Function& function)
  {
    m_default.reset(function.Clone()); // cloned first: function may be the current default
    NotifyChange();
  }

  // Copies every axis and the source's default function (its fallback
  // becomes a real default) and fires the change event once.
  void CopyAll(const IConstObjectInfo& info, const std::array<const IConstParamInfo*, N>& axes,
               const Function& defaultFunction, bool withMetadata)
  {
    std::unique_ptr<Function> newDefault(defaultFunction.Clone());
    Unsubscribe();
    std::unique_ptr<const CMetadata> previous;
    if (withMetadata)
      previous.reset(AssignFields(info));
    else
      AssignNameAndDescription(info);
    for (int i = 0; i < N; ++i)
      m_axes[i].CopyFrom(*axes[i]);
    m_default = std::move(newDefault);
    Subscribe();
    RefreshFallback();
    NotifyChange();
  }

private:
  void OnAxisChanged()
  {
    RefreshFallback();
    NotifyChange();
  }
  void RefreshFallback() { m_fallback.reset(new Constant(m_axes[N - 1].GetDefault())); }
  void Subscribe()
  {
    for (CParamInfo& axis : m_axes)
      axis.GetChangeEvent().AddListener(m_axisListener);
  }
  void Unsubscribe()
  {
    for (CParamInfo& axis : m_axes)
      axis.GetChangeEvent().RemoveListener(&m_axisListener);
  }

  std::array<CParamInfo, N> m_axes;
  Core::TCommand<TAxesFunctionInfo> m_axisListener{this, &TAxesFunctionInfo::OnAxisChanged};
  std::unique_ptr<Function> m_default;
  std::unique_ptr<Function> m_fallback;
};
} // namespace Korva::DataModel::Objects
