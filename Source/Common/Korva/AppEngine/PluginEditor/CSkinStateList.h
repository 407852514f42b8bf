#pragma once

#include "Korva/AppEngine/ModelState/CModelState.h"

#include <utility>
#include <vector>

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::Audio::Plugin {

// The skin-model states the editor keeps beside its skin: the last one is
// the current state, the one its "skin" record writes and reads. While the
// view is closed several may gather (a preset's state, then states read
// later), to be applied in order when the skin loads. Not locked: the
// editor holds its lock around every use.
class CSkinStateList
{
public:
  // The current state, created empty when there is none.
  AppEngine::CModelState& EnsureCurrent();
  bool IsEmpty() const { return m_states.empty(); }
  int GetCount() const { return static_cast<int>(m_states.size()); }
  const std::vector<AppEngine::CModelState>& GetStates() const { return m_states; }
  // Drops every state but the current one.
  void KeepCurrentOnly();
  // Prepares for a state read in context: a preset read over a state of
  // another kind gets a fresh state of its own (so the earlier one is
  // applied first and the preset's over it); any other read keeps only the
  // current state.
  void Trim(const Containers::IConstNamedAttributes* context);
  // Hands every state over to the caller and leaves the list empty.
  std::vector<AppEngine::CModelState> TakeAll();
  void SetAll(std::vector<AppEngine::CModelState> states) { m_states = std::move(states); }
  void Clear() { m_states.clear(); }

private:
  std::vector<AppEngine::CModelState> m_states;
};

} // namespace Korva::Audio::Plugin
