#pragma once

#include "Korva/DataModel/Proxies/IProxyValueUpdate.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"

namespace Korva::DataModel {
// A capture object seen through a proxy, with the proxy's own operations.
template <class IConst>
class TIConstCaptureObjectProxy : public virtual IConst, public virtual IProxyValueUpdate
{};

template <class IConst, class I>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<IConst>, public virtual I
{};

// The value type and info interface of a read-only capture object interface.
template <class IConst>
struct TCaptureObjectTraits;

template <typename T, class IConstXInfo>
struct TCaptureObjectTraits<TIConstCaptureObject<T, IConstXInfo>>
{
  using Value = T;
  using Info = IConstXInfo;
};
} // namespace Korva::DataModel
