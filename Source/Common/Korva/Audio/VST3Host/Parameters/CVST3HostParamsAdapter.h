#pragma once

#include "Korva/Audio/VST3Host/Parameters/CParamDirtyBits.h"
#include "Korva/Audio/VST3Host/Parameters/CParamRefreshRequests.h"
#include "Korva/Audio/VST3Host/Parameters/CVST3HostParamAdapter.h"
#include "Korva/Containers/IVector.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Korva::Audio::VST3Host {
// The parameters of a hosted VST3 edit controller, in controller index
// order, and the normalised values the audio processor sends to the
// plug-in's processing side (one atomic double per parameter, read directly
// by the audio thread, written by the host's setters and the plug-in's
// edits from any thread, and read again from the controller on the update
// thread after the plug-in's values changed under the host).
//
// The framework sees the exposed count: up to the last automatable
// parameter, so the indexes of host automation stay those of the controller.
class CVST3HostParamsAdapter final : public Containers::IVector<DataModel::ICaptureParam>
{
public:
  // Null gives an empty collection.
  explicit CVST3HostParamsAdapter(Steinberg::Vst::IEditController* controller);
  ~CVST3HostParamsAdapter() override;
  CVST3HostParamsAdapter(const CVST3HostParamsAdapter&) = delete;
  CVST3HostParamsAdapter& operator=(const CVST3HostParamsAdapter&) = delete;

  int GetCount() const override { return m_exposedCount; }
  const DataModel::ICaptureParam* GetAt(int index) const override { return m_params[static_cast<size_t>(index)].get(); }
  DataModel::ICaptureParam* GetAt(int index) override { return m_params[static_cast<size_t>(index)].get(); }

  int GetTotalCount() const { return static_cast<int>(m_params.size()); }
  CVST3HostParamAdapter& GetParam(int index) { return *m_params[static_cast<size_t>(index)]; }
  // kNoParamId for a parameter whose info could not be read.
  Steinberg::Vst::ParamID GetParameterId(int index) const { return m_ids[static_cast<size_t>(index)]; }
  const std::vector<Steinberg::Vst::ParamID>& GetParameterIds() const { return m_ids; }
  int FindIndex(Steinberg::Vst::ParamID id) const;
  int FindAutomatableIndex(Steinberg::Vst::ParamID id) const;
  double GetNormalizedValue(int index) const { return m_values[static_cast<size_t>(index)].load(std::memory_order_relaxed); }
  // The parameters whose value was stored since the audio processor last
  // took them.
  CParamDirtyBits& GetChangedValues() { return m_changed; }
  // The parameters whose value was read again from the plug-in after it
  // changed under the host: what the plug-in's processor last received from
  // the host no longer tells what it holds.
  CParamDirtyBits& GetRereadValues() { return m_reread; }

  // The plug-in's performEdit: the processing side gets the value; an
  // automatable parameter tells its listeners.
  void OnPerformEdit(Steinberg::Vst::ParamID id, double normalized);
  // The plug-in changed its parameters' titles or ranges.
  void RefreshAllDisplays();
  // The plug-in's values changed under the host (a state load, its restart
  // notice); any thread. On the update thread the values are read again at
  // once, elsewhere by the update pass this asks for.
  void RequestValuesRefresh();
  // The plug-in is about to take a state behind the host's values (a state
  // record, a preset file): from now on the values the processing side sent
  // it before say nothing of what it holds. Any thread, before the state goes
  // in; RequestValuesRefresh notes the same.
  void NoteStateChange() { m_stateChanges.fetch_add(1); }
  // How many state changes were noted: the processing side forgets what it
  // sent whenever the count moved since it last looked.
  std::uint32_t GetStateChangesCount() const { return m_stateChanges.load(); }
  // The plug-in took a state from the calling thread, which handed it to the
  // controller: the values are read again here and now, so that no thread
  // reads (or compares a set with) a copy from before the state. Listeners
  // hear of the values that changed, on this thread. A host value still
  // waiting for the controller stays and wins, as in the update pass.
  void RefreshValuesAfterLoad();
  void SetUpdateNotifier(Plugin::IThreadUpdateNotifier* notifier);
  // On the update thread: every deferred value reaches the controller.
  void ApplyPendingValues();
  // On the update thread, when an update was asked for: the deferred values
  // reach the controller, then a requested refresh reads its values.
  void RunUpdatePass();
  // The plug-in goes away: no parameter calls it again.
  void ReleaseController();

private:
  // Reads every value from the controller where the plug-in changed it;
  // where the controller may be called.
  void RereadValues();

  // The current normalized values: written by whichever thread sets a
  // value (the audio thread among them, for the plug-in's output changes)
  // and by the update thread's refresh; read by the block and the host.
  std::unique_ptr<std::atomic<double>[]> m_values;
  CParamDirtyBits m_changed;
  CParamDirtyBits m_reread;
  std::vector<Steinberg::Vst::ParamID> m_ids;
  std::map<Steinberg::Vst::ParamID, int> m_automatable;
  std::map<Steinberg::Vst::ParamID, int> m_all;
  CParamRefreshRequests m_refresh;
  std::vector<std::unique_ptr<CVST3HostParamAdapter>> m_params;
  Steinberg::Vst::IEditController* m_controller = nullptr;
  // Cleared after the parameters let go of the controller, so a refresh that
  // finds none calls nothing.
  std::atomic<Plugin::IThreadUpdateNotifier*> m_notifier{nullptr};
  int m_exposedCount = 0;
  std::atomic<std::uint32_t> m_stateChanges{0};
};
} // namespace Korva::Audio::VST3Host
