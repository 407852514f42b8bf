#include "Korva/Audio/Plugin/State/CGlobalModelAutoLoadSaveUtility.h"

#include "Korva/Audio/Plugin/Editor/ISkinModel.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Korva/System/Threads/CThread.h"

#include <string>

namespace {
constexpr const char* kRootName = "Global";
constexpr int kCompactLayout = 0;
} // namespace

CGlobalModelAutoLoadSaveUtility::CGlobalModelAutoLoadSaveUtility(Korva::AppEngine::ISkinModel& model,
                                                                 const char* filePath)
    : m_model(model), m_filePath(filePath), m_listener(this, &CGlobalModelAutoLoadSaveUtility::OnPersistentValueChanged)
{
  const char* name = model.GetName();
  if (name != nullptr && name[0] != '\0')
    m_key = name;
  else
    m_key.AttachBuffer(Korva::System::GetFileNameWithoutExtension(m_filePath));
  Load();
  m_model.GetPersistentValueChangedEvent().AddListener(m_listener);
}

CGlobalModelAutoLoadSaveUtility::~CGlobalModelAutoLoadSaveUtility()
{
  m_model.GetPersistentValueChangedEvent().RemoveListener(&m_listener);
}

void CGlobalModelAutoLoadSaveUtility::Load()
{
  // A missing or unreadable file leaves the model with the values of its
  // model file.
  Korva::Serialization::CXmlDataObject document(kRootName, kCompactLayout);
  if (document.LoadFromFile(m_filePath.GetString()))
    document.ReadObject(m_key.GetString(), m_model);
}

void CGlobalModelAutoLoadSaveUtility::OnPersistentValueChanged()
{
  m_dirty = true;
  Save();
}

void CGlobalModelAutoLoadSaveUtility::Save()
{
  if (!m_dirty)
    return;
  Korva::Serialization::CXmlDataObject document(kRootName, kCompactLayout);
  const bool written = document.WriteObject(m_key.GetString(), m_model);
  std::string problem = written ? std::string() : "the settings could not be written";
  // Written to a temporary file beside the target and renamed over it.
  const bool saved = written && document.SaveToFile(m_filePath.GetString(), &problem);
  if (saved)
  {
    m_dirty = false;
    m_saveFailing = false;
    return;
  }
  // The change stays marked unsaved. Said once per run of failures: every
  // move of a knob of the global settings saves again.
  if (!m_saveFailing)
    ReportSaveFailure(problem);
  m_saveFailing = true;
}

void CGlobalModelAutoLoadSaveUtility::ReportSaveFailure(const std::string& problem) const
{
  std::string message = "The global settings could not be saved to ";
  message += m_filePath.GetString();
  if (!problem.empty())
    message += ": " + problem;
  Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, message.c_str());
}
