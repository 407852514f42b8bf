#pragma once

#include "Korva/AppEngine/HostingActions/Parameters/CTouchedParamLearner.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Core/Lifetime/IRefCountItem.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <vector>

namespace Korva::AppEngine::HostingActions {

// The learners of the learn and assign actions over the plug-in of one
// cell: one per hosted parameter, but none on the product's own macro
// parameters when the cell holds the product itself (they would learn the
// macros that drive them). Keeps a reference to the learned plug-in's holder
// while it learns, so the parameters it listens to stay alive.
//
// Model thread only.
class CPluginParamLearning
{
public:
  CPluginParamLearning() = default;
  CPluginParamLearning(const CPluginParamLearning&) = delete;
  CPluginParamLearning& operator=(const CPluginParamLearning&) = delete;
  ~CPluginParamLearning() { Stop(); }

  // Watches the plug-in of cell (when it holds a loaded one) for handler.
  // Does nothing while it already holds a plug-in or when cell or the index
  // is missing. The holder reference is kept even when the plug-in is not
  // loaded, until Stop.
  void Start(const DataModel::IConstCaptureCustomProperty* cell, int pluginIndex, System::IThreadInvoker* invoker,
             IParamTouchHandler* handler);
  // Disconnects every learner and deletes it behind the commands already
  // queued for it; releases the held plug-in.
  void Stop();

  bool IsHoldingPlugin() const { return m_plugin != nullptr; }
  // Learner count, empty slots included.
  int GetSlotsCount() const { return static_cast<int>(m_learners.size()); }
  const CTouchedParamLearner* GetLearnerAt(int index) const { return m_learners[static_cast<size_t>(index)]; }

private:
  Core::IRefCountItem<Audio::Plugin::IAudioPlugin*>* m_plugin = nullptr; // one reference held
  System::IThreadInvoker* m_invoker = nullptr;
  // Owned; a slot is null for an excluded parameter.
  std::vector<CTouchedParamLearner*> m_learners;
};

} // namespace Korva::AppEngine::HostingActions
