#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/CParamsValues.h"
#include "Korva/Audio/Plugin/Processing/CChangeSignal.h"
#include "Korva/Containers/IVector.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korva::Audio::DSP {
class IFilter;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {

// The road of input parameter values from the host-facing objects to the
// core, with the state lock that guards it. Writers on any thread mark a
// parameter changed (one bit of a packed atomic word); under the lock, at
// the top of a block or outside processing, the marked values are read into
// the end set of the variations record, so a block with nothing changed
// costs one exchange, and one with changes one exchange per word of 64
// parameters. Values whose ramp a slope limit held back are read again at
// the next block until they arrive.
//
//   lock: CollectLocked (the changed values), RampLocked(samples); unlock;
//   the core processes GetVariations(); Release() after the block.
//
// The state lock also guards the other inputs of the core (private
// parameters, strings, curves, surfaces, custom properties), which their
// owner builds on GetLock(). The variations record, the slope limits and
// the block flags belong to the processing side: the audio thread, or the
// preparation that holds the processing lock.
class CParameterTransfer
{
public:
  using CParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
  using CParams = Containers::IVector<CParam>;
  using CParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;
  using CPrivateParams = std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>>;

  // Sized for the core's input parameters, its record prepared with the
  // default room for changes. Each mark raises changes too, when given (it
  // must outlive the transfer).
  CParameterTransfer(const DSP::IFilter& core, int changeSlots, CChangeSignal* changes = nullptr);
  CParameterTransfer(const CParameterTransfer&) = delete;
  CParameterTransfer& operator=(const CParameterTransfer&) = delete;

  System::CCriticalSection& GetLock() const KORVA_RETURN_CAPABILITY(m_lock) { return m_lock; }

  // Any thread, no lock: core parameter index changed (outside the core's
  // parameters, only the private parameters are read again).
  void MarkChanged(int index);

  // Preparation (processing lock held): the record sized for the core with
  // room for changeSlots entries.
  void PrepareForFilter(const DSP::IFilter& core, int changeSlots);
  // Preparation, once the core is initialised: the slope limits of its
  // parameters ("max_slope", "min_slope" per second) at sampleRate (none
  // at 0), and the next transfer hands every value again, unramped.
  void Restart(const CParamInfos& infos, double sampleRate);

  // The end set, where the owner puts the changed object inputs.
  DSP::CFilterProperties& GetEndLocked() KORVA_REQUIRES(m_lock) { return m_variations.GetEnd(); }
  // Reads the marked input parameters (every one at the first transfer) of
  // inputParams ("Bypass" first, skipped; null: none yet) and the private
  // parameters into the end set. The record, or null when nothing changed
  // and objectsChanged is false; the first transfer always answers it,
  // with every parameter dirty.
  const DSP::IConstFilterPropertiesVariations* CollectLocked(CParams* inputParams,
                                                             const CPrivateParams& privateParams,
                                                             bool objectsChanged) KORVA_REQUIRES(m_lock);
  // Audio thread, at the top of a block, before the lock is tried.
  void BeginBlock() { m_changesTaken = false; }
  // The processing side: whether BeginBlock and NoteBlock of a block of
  // samples would change nothing, so a steady block may skip them.
  bool AreBlockMarksSettled() const { return m_processed && !m_changesTaken; }
  // The processing side, without the lock: whether a collect could find
  // anything (a parameter marked, a ramp held back, or no transfer since
  // the last Restart). When false, CollectLocked would answer null unless
  // object inputs changed.
  bool HasPendingChanges() const
  {
    return !m_transferredOnce.load(std::memory_order_relaxed) || m_inputsChanged.load(std::memory_order_acquire) ||
           m_reapply.load(std::memory_order_relaxed);
  }
  // Audio thread, after a collect that answered the record: the block's
  // variations over samples, ramped within the slope limits once a block
  // has been processed since the last Restart.
  void RampLocked(int samples) KORVA_REQUIRES(m_lock);
  // Outside processing, after the core took what a collect answered.
  void NoteApplied() { m_transferredOnce.store(true, std::memory_order_relaxed); }
  // After a block of samples (0 for a block that only took changes).
  void NoteBlock(int samples)
  {
    if (samples > 0 && !m_processed)
      m_processed = true;
  }
  // After the block: the end values become the start of the next one,
  // when this block took changes.
  void Release()
  {
    if (m_changesTaken)
      CommitTakenChanges();
  }
  // Outside processing: the end values become the start unconditionally.
  void Commit() { m_variations.Commit(/*clearBoth=*/true); }

private:
  void CommitTakenChanges();
  static constexpr int kMarksPerWord = 64;
  using CMarksWord = std::atomic<uint64_t>;

  // The marks of parameters [0, count) taken (cleared), word by word;
  // those beyond stay for later.
  bool ReadMarkedLocked(CParams& inputParams, int count, DSP::CFilterProperties& end) KORVA_REQUIRES(m_lock);
  bool ReadOneLocked(CParams& inputParams, int index, DSP::CFilterProperties& end) KORVA_REQUIRES(m_lock);

  // The flags every block reads, together in one line.
  // Written by MarkChanged on any thread, taken under m_lock.
  alignas(64) std::atomic<bool> m_inputsChanged{false};
  // A ramp was held back by its limit. Written under m_lock by the
  // processing side only, which also reads it without the lock.
  std::atomic<bool> m_reapply{false};
  // The core has had every value since the last Restart; read by the
  // audio thread without the lock.
  std::atomic<bool> m_transferredOnce{false};
  bool m_processed = false;       // a block ran since the last Restart
  bool m_changesTaken = false;    // the current block took the record
  CChangeSignal* m_changes;       // raised by MarkChanged, when set

  mutable System::CCriticalSection m_lock;
  // Written by MarkChanged on any thread, taken under m_lock.
  std::unique_ptr<CMarksWord[]> m_marks;
  int m_marksCount = 0;
  std::vector<double> m_lastValues KORVA_GUARDED_BY(m_lock); // as last read, for held-back ramps

  // The processing side (see the class comment).
  DSP::CFilterPropertiesVariations m_variations;
  DSP::CParamsValues m_riseLimits;
  DSP::CParamsValues m_fallLimits;
};

} // namespace Korva::Audio::Plugin
