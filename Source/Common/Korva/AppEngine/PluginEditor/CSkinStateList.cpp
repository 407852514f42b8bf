/*
 * Grows and prunes the vector of skin-model states, whose back element is the current one.
 */
#include "Korva/AppEngine/PluginEditor/CSkinStateList.h"

#include "Korva/Audio/Plugin/State/ApplicativeContext.h"

#include <utility>

namespace Korva::Audio::Plugin {

AppEngine::CModelState& CSkinStateList::EnsureCurrent()
{
  if (m_states.empty())
    m_states.emplace_back();
  return m_states.back();
}

void CSkinStateList::KeepCurrentOnly()
{
  if (m_states.size() > 1)
    m_states.erase(m_states.begin(), m_states.end() - 1);
}

void CSkinStateList::Trim(const Containers::IConstNamedAttributes* context)
{
  if (m_states.empty())
    return;
  if (!IsPresetContext(context))
  {
    KeepCurrentOnly();
    return;
  }
  // A preset read over a preset reuses the last state. Over a single state of another kind the
  // list grows from one to two, and EnsureCurrent then returns the new, empty one.
  if (!IsPresetContext(&m_states.back().GetContext()))
    m_states.emplace_back();
}

std::vector<AppEngine::CModelState> CSkinStateList::TakeAll()
{
  // Swapping with an empty vector leaves m_states empty for certain.
  std::vector<AppEngine::CModelState> taken;
  taken.swap(m_states);
  return taken;
}

} // namespace Korva::Audio::Plugin
