#pragma once

#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Core/Buffers/Array.h"

namespace Korva::Audio::MIDI {

// A target that hands every event on to several other targets, in the order
// they were added; null entries are skipped. The targets are not owned. The
// owner sizes the target array once with SetCapacity, so adding and removing
// targets per block allocates nothing.
class CMIDITargetMux : public IMIDITarget
{
public:
  CMIDITargetMux() = default;
  CMIDITargetMux(const CMIDITargetMux&) = delete;
  CMIDITargetMux& operator=(const CMIDITargetMux&) = delete;
  ~CMIDITargetMux() override = default;

  // The AND of the targets' answers; true without targets.
  bool AddEvent(const IConstMIDIEvent& event) override;
  bool AddEvents(const Containers::IConstVector<IConstMIDIEvent>& events) override;

  // Room for capacity targets (never shrinks). Allocates: set-up only.
  void SetCapacity(int capacity);
  int GetCapacity() const { return m_targets.GetCapacity(); }
  // Appends a target when there is room; false (nothing added) when full.
  bool AddTarget(IMIDITarget* target);
  bool HasTarget(const IMIDITarget* target) const;
  void RemoveAllTargets() { m_targets.SetSize(0); }
  int GetTargetCount() const { return m_targets.GetSize(); }
  IMIDITarget* GetTarget(int index) const { return m_targets[index]; }

private:
  Core::Array<IMIDITarget*> m_targets;
};

} // namespace Korva::Audio::MIDI
