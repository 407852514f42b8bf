/*
 * Keeps a block's parameter points in preallocated queues. Points come in through
 * addParameterData: FindQueue picks the queue for the id, its first use in a block lists it in
 * m_used, and addPoint inserts in offset order. getParameterData reads m_used, so queues appear in
 * the order of first use, not by id. Clear must run between blocks, or old points stay and spare
 * queues remain taken.
 */
#include "Korva/Audio/VST3Host/Processing/CVST3ParameterChanges.h"

#include <algorithm>

namespace Korva::Audio::VST3Host {
Steinberg::tresult PLUGIN_API CVST3ParamValueQueue::queryInterface(const Steinberg::TUID iid, void** object)
{
  if (object == nullptr)
    return Steinberg::kInvalidArgument;
  if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
      Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IParamValueQueue::iid))
  {
    *object = static_cast<Steinberg::Vst::IParamValueQueue*>(this);
    // No addRef is needed for the pointer handed out: counting is a no-op and the owning set
    // decides the lifetime.
    return Steinberg::kResultOk;
  }
  *object = nullptr;
  return Steinberg::kNoInterface;
}

Steinberg::tresult PLUGIN_API CVST3ParamValueQueue::getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                            Steinberg::Vst::ParamValue& value)
{
  if (index < 0 || index >= m_count)
    return Steinberg::kInvalidArgument;
  sampleOffset = m_points[static_cast<size_t>(index)].offset;
  value = m_points[static_cast<size_t>(index)].value;
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3ParamValueQueue::addPoint(Steinberg::int32 sampleOffset,
                                                            Steinberg::Vst::ParamValue value, Steinberg::int32& index)
{
  // Searches from the end, so points that arrive in order need no shifting. With offsets 0, 32 and
  // 64 held, adding 40 stops at position 2, moves 64 to slot 3 and returns index 2.
  int position = m_count;
  while (position > 0 && m_points[static_cast<size_t>(position - 1)].offset > sampleOffset)
    --position;
  // Comes before the capacity test so that a full queue can still update an offset it holds.
  if (position > 0 && m_points[static_cast<size_t>(position - 1)].offset == sampleOffset)
  {
    m_points[static_cast<size_t>(position - 1)].value = value;
    index = position - 1;
    return Steinberg::kResultOk;
  }
  if (m_count >= static_cast<int>(m_points.size()))
    return Steinberg::kOutOfMemory;
  for (int i = m_count; i > position; --i)
    m_points[static_cast<size_t>(i)] = m_points[static_cast<size_t>(i - 1)];
  m_points[static_cast<size_t>(position)] = {sampleOffset, value};
  ++m_count;
  index = position;
  return Steinberg::kResultOk;
}

CVST3ParameterChanges::CVST3ParameterChanges(const std::vector<Steinberg::Vst::ParamID>& knownIds)
{
  std::vector<Steinberg::Vst::ParamID> ids = knownIds;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  m_queues.reserve(ids.size() + kSpareQueues);
  for (Steinberg::Vst::ParamID id : ids)
  {
    // The ids are sorted and unique here, which leaves m_known in the order FindQueue's binary
    // search relies on.
    m_known.emplace_back(id, static_cast<int>(m_queues.size()));
    m_queues.emplace_back(kPointsPerQueue);
    m_queues.back().m_id = id;
  }
  m_firstSpare = static_cast<int>(m_queues.size());
  for (int i = 0; i < kSpareQueues; ++i)
    m_queues.emplace_back(kPointsPerQueue);
  // One slot per queue: a queue is listed at most once, so addParameterData cannot write past the
  // end. m_queues does not grow after this, which keeps the stored pointers valid.
  m_used.resize(m_queues.size(), nullptr);
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API CVST3ParameterChanges::getParameterData(Steinberg::int32 index)
{
  if (index < 0 || static_cast<size_t>(index) >= m_usedCount)
    return nullptr;
  return m_used[static_cast<size_t>(index)];
}

CVST3ParamValueQueue* CVST3ParameterChanges::FindQueue(Steinberg::Vst::ParamID id)
{
  const auto known = std::lower_bound(m_known.begin(), m_known.end(), std::make_pair(id, 0),
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
  if (known != m_known.end() && known->first == id)
    return &m_queues[static_cast<size_t>(known->second)];
  // An id the host does not know: a spare queue already holding it, else a
  // free one.
  CVST3ParamValueQueue* free = nullptr;
  for (size_t i = static_cast<size_t>(m_firstSpare); i < m_queues.size(); ++i)
  {
    CVST3ParamValueQueue& queue = m_queues[i];
    // The id alone is not enough: a spare queue keeps its old id after a clear, and only
    // m_usedIndex tells whether it is taken.
    if (queue.m_usedIndex >= 0 && queue.m_id == id)
      return &queue;
    if (queue.m_usedIndex < 0 && free == nullptr)
      free = &queue;
  }
  if (free != nullptr)
    free->m_id = id;
  return free;
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API CVST3ParameterChanges::addParameterData(const Steinberg::Vst::ParamID& id,
                                                                                   Steinberg::int32& index)
{
  CVST3ParamValueQueue* queue = FindQueue(id);
  if (queue == nullptr)
    return nullptr;
  if (queue->m_usedIndex < 0)
  {
    queue->m_usedIndex = static_cast<int>(m_usedCount);
    queue->m_count = 0;
    m_used[m_usedCount++] = queue;
  }
  index = queue->m_usedIndex;
  return queue;
}

bool CVST3ParameterChanges::AddPoint(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
                                     Steinberg::Vst::ParamValue value)
{
  Steinberg::int32 index = 0;
  Steinberg::Vst::IParamValueQueue* queue = addParameterData(id, index);
  return queue != nullptr && queue->addPoint(sampleOffset, value, index) == Steinberg::kResultOk;
}

void CVST3ParameterChanges::ClearUsed()
{
  for (size_t i = 0; i < m_usedCount; ++i)
  {
    // The -1 is what frees a spare for another id; a known queue keeps its id for good.
    m_used[i]->m_usedIndex = -1;
    m_used[i]->m_count = 0;
  }
  m_usedCount = 0;
}
} // namespace Korva::Audio::VST3Host
