/*
 * Builds the wrapper and its clones.
 */
#include "Korva/Audio/DSP/FilterBase/CBaseFilterWrapper.h"

namespace Korva::Audio::DSP {

CBaseFilterWrapper::CBaseFilterWrapper(IFilter* filter, bool owned)
    : m_filter(filter, owned ? Core::TOwnership<IFilter>::Owned : Core::TOwnership<IFilter>::Borrowed)
{}

IFilter* CBaseFilterWrapper::Clone() const
{
  // The clone owns its filter even when this wrapper borrows; a derived wrapper needs its own
  // override to keep its type.
  return new CBaseFilterWrapper(m_filter->Clone(), /*owned=*/true);
}

} // namespace Korva::Audio::DSP
