#pragma once

#include "Korva/Core/Text/CCharString.h"

namespace Korva::Audio::Plugin {

// What the preset commands need of the editor around them: the skin's
// gesture bracket, the refresh after a state change, the undo history, and
// the dialogs over the editor's view. GUI thread only.
class IEditorPresetsHost
{
public:
  // A load counts as one user gesture for the skin.
  virtual void BeginPresetGesture() = 0;
  virtual void EndPresetGesture() = 0;
  // The plug-in state changed: refresh the skin and tell the listeners.
  virtual void OnPresetStateChanged() = 0;
  virtual void RequestHistoryStep() = 0;
  // A modal critical alert.
  virtual void ShowError(const char* text, const char* title) = 0;
  // A file dialog for ".preset" files proposing proposed; false when
  // cancelled.
  virtual bool ChoosePresetFile(bool forSaving, const char* title, const char* proposed,
                                Core::CCharString& chosen) = 0;
  virtual ~IEditorPresetsHost() = default;
};

} // namespace Korva::Audio::Plugin
