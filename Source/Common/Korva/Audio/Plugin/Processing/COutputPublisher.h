#pragma once

#include "Korva/Audio/Plugin/Factories/TMTCaptureObjectFactory.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Korva/System/Locks/CBlockGateLock.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Korva::Audio::DSP {
class IFilter;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {

// The core's private output parameters and output objects (strings,
// curves, surfaces, custom properties) on their way to the readers, with
// the output lock that guards them. The audio thread notes what the core
// produced (Update: values copied into room sized at construction, nothing
// allocated); the timer hands it to the readers' objects (Publish: copies,
// then change events outside the lock). The output lock is a block gate:
// every reader takes it as a lock, recursively, and an update without wait
// only tries it as a block, with no mutex.
class COutputPublisher
{
public:
  using CStringFactories = TConstMTCaptureObjectFactories<DataModel::Objects::IConstStringInfo>;
  using CCurveFactories = TConstMTCaptureObjectFactories<DataModel::Objects::IConstCurveInfo>;
  using CSurfaceFactories = TConstMTCaptureObjectFactories<DataModel::Objects::IConstSurfaceInfo>;
  using CCustomPropertyFactories = TConstMTCaptureObjectFactories<DataModel::Objects::IConstCustomPropertyInfo>;
  using CParamPtrs = std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>>;

  // The readers' objects of core's outputs, at their defaults. The core
  // must outlive the publisher.
  explicit COutputPublisher(DSP::IFilter& core);
  COutputPublisher(const COutputPublisher&) = delete;
  COutputPublisher& operator=(const COutputPublisher&) = delete;

  Core::ILock& GetLock() const KORVA_RETURN_CAPABILITY(m_lock) { return m_lock; }
  // The processing side's hold of the output lock as a block: false,
  // changing nothing, while a reader holds or wants it. Never waits.
  bool TryEnterLock() KORVA_TRY_ACQUIRE(true, m_lock) { return m_lock.TryEnterBlock(); }
  void LeaveLock() KORVA_RELEASE(m_lock) { m_lock.LeaveBlock(); }

  // False only when wait is false and another thread holds the output lock.
  // Notes the core's private output values and lets the core refresh its
  // output data; allocates nothing, so the audio thread may call it.
  bool Update(bool wait) KORVA_EXCLUDES(m_lock);
  // Never on the audio thread: hands what the last Update noted to the
  // private output parameters and the output factories of the items the
  // core marked dirty, then raises their change events. False, leaving the
  // work for the next call, when wait is false and the lock is busy.
  bool Publish(bool wait) KORVA_EXCLUDES(m_lock);

  // The readers' faces, on the output lock.
  CParamPtrs& GetPrivateOutputParams() { return m_privateOutputParams; }
  const CParamPtrs& GetPrivateOutputParams() const { return m_privateOutputParams; }
  CStringFactories& GetStrings() { return m_strings; }
  CCurveFactories& GetCurves() { return m_curves; }
  CSurfaceFactories& GetSurfaces() { return m_surfaces; }
  CCustomPropertyFactories& GetCustomProperties() { return m_customProperties; }

private:
  bool TakeLock(bool wait) KORVA_TRY_ACQUIRE(true, m_lock);
  void NoteOutputsLocked() KORVA_REQUIRES(m_lock);
  void PublishDueItemsLocked() KORVA_REQUIRES(m_lock);

  DSP::IFilter& m_core;
  mutable System::CBlockGateLock m_lock;
  // Built at construction; their values are set on the lock.
  CParamPtrs m_privateOutputParams;
  CStringFactories m_strings;
  CCurveFactories m_curves;
  CSurfaceFactories m_surfaces;
  CCustomPropertyFactories m_customProperties;
  bool m_hasObjects = false; // fixed at construction
  std::vector<double> m_privateValues KORVA_GUARDED_BY(m_lock); // sized at construction
  bool m_dataDue KORVA_GUARDED_BY(m_lock) = false;
  // An Update since the last Publish.
  std::atomic<bool> m_publishDue{false};
};

} // namespace Korva::Audio::Plugin
