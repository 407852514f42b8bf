// The presets face of CAudioPluginInternalsBase: the presets manager's
// operations, and what a plug-in without data paths answers instead.
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Internals/CDSPStateProperty.h"
#include "Korva/Containers/Folder.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

namespace Korva::Audio::Plugin {

namespace {
// The lists of a plug-in without presets: empty, never changing.
using CNoPresets = Containers::TPointersVectorView<IPreset, IPreset*>;

struct SNoPresets
{
  CNoPresets factory;
  CNoPresets user;
  Containers::Folder<int> factoryFolder{"Factory Presets"};
  Containers::Folder<int> userFolder{"User Presets"};
  // Never raised; shared by every plug-in without presets, which may listen
  // from any thread.
  System::CMTEventProvider changed;
};

SNoPresets& NoPresets()
{
  static SNoPresets none;
  return none;
}

char* EmptyText()
{
  return Core::CCharString("").Duplicate();
}
} // namespace

DataModel::ICaptureCustomProperty* CAudioPluginInternalsBase::CreateCustomProperty()
{
  return CreateDSPStateProperty();
}

Containers::IVector<IPreset>& CAudioPluginInternalsBase::GetPresets()
{
  return m_presets != nullptr ? m_presets->GetPresets() : NoPresets().factory;
}

Containers::IVector<IPreset>& CAudioPluginInternalsBase::GetFactoryPresets()
{
  return m_presets != nullptr ? m_presets->GetFactoryPresets() : NoPresets().factory;
}

const Containers::IFolder<int>& CAudioPluginInternalsBase::GetFactoryPresetsFolder() const
{
  return m_presets != nullptr ? m_presets->GetFactoryPresetsFolder() : NoPresets().factoryFolder;
}

Containers::IVector<IPreset>& CAudioPluginInternalsBase::GetUserPresets()
{
  return m_presets != nullptr ? m_presets->GetUserPresets() : NoPresets().user;
}

const Containers::IFolder<int>& CAudioPluginInternalsBase::GetUserPresetsFolder() const
{
  return m_presets != nullptr ? m_presets->GetUserPresetsFolder() : NoPresets().userFolder;
}

void CAudioPluginInternalsBase::RescanUserPresets()
{
  if (m_presets != nullptr)
    m_presets->RescanUserPresets();
}

void CAudioPluginInternalsBase::LoadPreviousPreset()
{
  if (m_presets != nullptr)
    m_presets->LoadPreviousPreset();
}

char* CAudioPluginInternalsBase::GetCurrentPresetName()
{
  return m_presets != nullptr ? m_presets->GetCurrentPresetName() : EmptyText();
}

char* CAudioPluginInternalsBase::GetCurrentPresetPath()
{
  return m_presets != nullptr ? m_presets->GetCurrentPresetPath() : EmptyText();
}

void CAudioPluginInternalsBase::LoadNextPreset()
{
  if (m_presets != nullptr)
    m_presets->LoadNextPreset();
}

int CAudioPluginInternalsBase::GetCurrentPresetIndex()
{
  return m_presets != nullptr ? m_presets->GetCurrentPresetIndex() : -1;
}

Core::IEventProvider& CAudioPluginInternalsBase::GetPresetChangedEvent()
{
  return m_presets != nullptr ? m_presets->GetPresetChangedEvent() : NoPresets().changed;
}

void CAudioPluginInternalsBase::SetCurrentPresetPath(const char* path)
{
  if (m_presets != nullptr)
    m_presets->SetCurrentPresetPath(path);
}

bool CAudioPluginInternalsBase::SavePreset(const char* path, const char* context)
{
  return m_presets != nullptr && m_presets->SavePreset(path, context);
}

bool CAudioPluginInternalsBase::LoadPreset(const char* path, const char* context)
{
  return m_presets != nullptr && m_presets->LoadPreset(path, context);
}

bool CAudioPluginInternalsBase::SaveDefaultPreset()
{
  return m_presets != nullptr && m_presets->SaveDefaultPreset();
}

bool CAudioPluginInternalsBase::LoadDefaultPreset()
{
  return m_presets != nullptr && m_presets->LoadDefaultPreset();
}

void CAudioPluginInternalsBase::DeleteDefaultPreset()
{
  if (m_presets != nullptr)
    m_presets->DeleteDefaultPreset();
}

} // namespace Korva::Audio::Plugin
