#pragma once

#include "Korva/AppEngine/SkinUI/SubSkins/CSubSkinPersistentData.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"

#include <string>

namespace Korva::AppEngine {
class CGUISubSkinLightWidget;

// The "<id>.persistent_data" object of a persistent sub-skin: its value is
// the sub-skin's source and model state (CSubSkinPersistentData), saved and
// restored with the enclosing skin's state. Reading saves the sub-skin's
// state when it changed since; writing loads the sub-skin from the value
// (a value of another type restores the element's own "src" as a file with
// an empty state). The sub-skin widget is not owned; Disconnect lets go of it. GUI
// thread only.
class CSubSkinPersistentWrapper : public virtual DataModel::ICaptureCustomProperty, public virtual Core::IDisconnect
{
public:
  CSubSkinPersistentWrapper(CGUISubSkinLightWidget& subSkin, std::string elementSource);
  CSubSkinPersistentWrapper(const CSubSkinPersistentWrapper&) = delete;
  CSubSkinPersistentWrapper& operator=(const CSubSkinPersistentWrapper&) = delete;
  ~CSubSkinPersistentWrapper() override;

  DataModel::Objects::CCustomPropertyInfo& GetWritableInfo() { return m_info; }

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  const DataModel::Objects::IDynamicPropertyValue& GetValue() const override;
  void SetValue(const DataModel::Objects::IDynamicPropertyValue& value) override;
  const DataModel::Objects::IConstCustomPropertyInfo& GetInfo() const override { return m_info; }
  const DataModel::Objects::IConstCustomPropertyInfo& GetObjectInfo() const override { return m_info; }
  char* GetValueAsText() const override { return nullptr; }
  void SetValueFromText(const char*) override {}
  void BeginCapture() override;
  void EndCapture() override;
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  void Disconnect() override;

private:
  void OnSourceChanged() { m_valueChanged.Notify(); }
  void OnStateChanged();

  DataModel::Objects::CCustomPropertyInfo m_info;
  Core::CEventProvider m_valueChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  CGUISubSkinLightWidget* m_subSkin; // not owned; null once disconnected
  std::string m_elementSource;
  Core::TCommand<CSubSkinPersistentWrapper> m_sourceListener{this, &CSubSkinPersistentWrapper::OnSourceChanged};
  Core::TCommand<CSubSkinPersistentWrapper> m_textListener{this, &CSubSkinPersistentWrapper::OnSourceChanged};
  Core::TCommand<CSubSkinPersistentWrapper> m_stateListener{this, &CSubSkinPersistentWrapper::OnStateChanged};
  mutable CSubSkinPersistentData m_data;
  mutable bool m_stateStale = true;
  // Set while a restored value loads: the state it brings is the value's.
  bool m_restoring = false;
  bool m_capturing = false;
};
} // namespace Korva::AppEngine
