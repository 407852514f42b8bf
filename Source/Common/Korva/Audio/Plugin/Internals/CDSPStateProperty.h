#pragma once

#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"

namespace Korva::Core {
class ILock;
} // namespace Korva::Core

namespace Korva::Audio::DSP {
class IFilter;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {
// A DSP core's internal state seen as a custom property: reading the value
// takes a fresh snapshot of the core's state into it, setting a value restores
// the core from it. Every access to the core's state object runs under the
// DSP-state lock, which the audio thread only tries, so a snapshot or a
// restore never meets the core's own capture half-way.
class CDSPStateProperty : public DataModel::Objects::CCaptureCustomProperty
{
public:
  // The lock may be null (a core used by one thread).
  CDSPStateProperty(DSP::IFilter& core, Core::ILock* dspStateLock);

  // The stored snapshot, refreshed from the core first.
  const DataModel::Objects::IDynamicPropertyValue& GetValue() const override;

protected:
  // Pushes a snapshot into the core, then stores it. Values of another
  // class leave the core alone.
  void DoSetValue(const DataModel::Objects::IDynamicPropertyValue& value) override;

private:
  DSP::IFilter& m_core;
  Core::ILock* m_dspStateLock; // not owned
};
} // namespace Korva::Audio::Plugin
