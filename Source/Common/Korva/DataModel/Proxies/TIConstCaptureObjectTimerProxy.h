#pragma once

#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/DataModel/Proxies/TIConstCaptureObjectProxy.h"

namespace Korva::DataModel {
// A proxy that delivers its source's changes on a timer tick; the tick can be
// paused (its owner then updates it by hand).
template <class IConst>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<IConst>,
                                       public virtual Core::IRefreshTime
{
public:
  virtual void SetTimerPaused(bool paused) = 0;
  virtual bool IsTimerPaused() const = 0;
};

template <class IConst, class I>
class TICaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<IConst>,
                                  public virtual TICaptureObjectProxy<IConst, I>
{};
} // namespace Korva::DataModel
