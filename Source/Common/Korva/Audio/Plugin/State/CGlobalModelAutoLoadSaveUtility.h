#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/TCommand.h"

#include <string>

namespace Korva::AppEngine {
class ISkinModel;
} // namespace Korva::AppEngine

// Keeps a global model's persistent values in an XML file of the user's
// preferences: the document's root "Global" holds the model as one object
// under the key (the model's name, or the file's name without extension).
// Built once the model has loaded, it reads the file back into the model,
// then rewrites the whole file on every change of a persistent value. The
// file is replaced only by a complete document, so a failed save leaves the
// last one; the change then stays unsaved and the failure goes to the
// process's log. The model owns the utility (through a destroy adapter); it
// lives on the model's thread.
class CGlobalModelAutoLoadSaveUtility
{
public:
  CGlobalModelAutoLoadSaveUtility(Korva::AppEngine::ISkinModel& model, const char* filePath);
  // Stops listening; what was not saved yet is dropped.
  ~CGlobalModelAutoLoadSaveUtility();

  CGlobalModelAutoLoadSaveUtility(const CGlobalModelAutoLoadSaveUtility&) = delete;
  CGlobalModelAutoLoadSaveUtility& operator=(const CGlobalModelAutoLoadSaveUtility&) = delete;

  const char* GetFilePath() const { return m_filePath.GetString(); }
  const char* GetKey() const { return m_key.GetString(); }

private:
  void Load();
  void OnPersistentValueChanged();
  void Save();
  void ReportSaveFailure(const std::string& problem) const;

  Korva::AppEngine::ISkinModel& m_model; // not owned: it owns this
  // A change not yet in the file.
  bool m_dirty = false;
  // The last save failed, and that was said.
  bool m_saveFailing = false;
  Korva::Core::CCharString m_filePath;
  Korva::Core::CCharString m_key;
  Korva::Core::TCommand<CGlobalModelAutoLoadSaveUtility> m_listener;
};
