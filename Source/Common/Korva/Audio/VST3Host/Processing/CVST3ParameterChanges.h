#pragma once

#include "Korva/Audio/VST3Host/Module/TVST3Object.h"

#include <vector>

namespace Korva::Audio::VST3Host {
// One parameter's points in a block, in sample order. Owned by its
// CVST3ParameterChanges: the plug-in borrows it for the call and its
// reference counting is a no-op.
class CVST3ParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
  explicit CVST3ParamValueQueue(int capacity) : m_points(static_cast<size_t>(capacity)) {}

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return m_id; }
  Steinberg::int32 PLUGIN_API getPointCount() override { return m_count; }
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                         Steinberg::Vst::ParamValue& value) override;
  // A point at the offset of an existing one replaces it; a full queue
  // refuses new offsets.
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) override;

private:
  friend class CVST3ParameterChanges;
  struct SPoint
  {
    Steinberg::int32 offset = 0;
    Steinberg::Vst::ParamValue value = 0.0;
  };
  std::vector<SPoint> m_points;
  Steinberg::Vst::ParamID m_id = Steinberg::Vst::kNoParamId;
  int m_count = 0;
  // Position in the changes' list while in use, -1 otherwise.
  int m_usedIndex = -1;
};

// The parameter changes of one block, in or out. Every queue is made at
// construction: one per known parameter id, found by binary search, and a
// number of spare ones for ids the plug-in adds that the host does not know.
// Adding points and clearing therefore never allocate (the audio thread does
// both); clearing costs the number of queues in use.
class CVST3ParameterChanges final : public TVST3Object<Steinberg::Vst::IParameterChanges>
{
public:
  static constexpr int kPointsPerQueue = 16;
  static constexpr int kSpareQueues = 64;

  explicit CVST3ParameterChanges(const std::vector<Steinberg::Vst::ParamID>& knownIds);

  Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(m_usedCount); }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) override;

  // The host's way in: true when the point was stored.
  bool AddPoint(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
  // Most blocks carry no change: an empty set is left as it is inline.
  void Clear()
  {
    if (m_usedCount != 0)
      ClearUsed();
  }
  bool IsEmpty() const { return m_usedCount == 0; }

private:
  ~CVST3ParameterChanges() override = default;
  void ClearUsed();
  CVST3ParamValueQueue* FindQueue(Steinberg::Vst::ParamID id);

  // Known ids sorted, with the queue index of each.
  std::vector<std::pair<Steinberg::Vst::ParamID, int>> m_known;
  std::vector<CVST3ParamValueQueue> m_queues;
  int m_firstSpare = 0;
  std::vector<CVST3ParamValueQueue*> m_used;
  size_t m_usedCount = 0;
};
} // namespace Korva::Audio::VST3Host
