#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Platform/VST2/VST2Interface.h"

#include <atomic>
#include <memory>
#include <string>

namespace Korva::DataModel::Objects {
class CMTSharedMetadata;
class CMTCaptureString;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::VSTHost {

// One parameter of a hosted VST2 plug-in as a capture object: the value is
// the plug-in's normalised value, texts come from its display opcodes (or
// the Cockos text extension when it offers it). Changes the host makes are
// reported back through the host callback, so the value-changed event fires
// from one place whoever moved the parameter.
//
// Threads: the value and text calls run on the caller's thread and call the
// plug-in there; the three events are thread-safe providers. The capturing
// flag is written by the thread that begins or ends an edit.
class CVSTHostParamAdapter : public DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>
{
public:
  // The description of the parameter, and its own text converter.
  class CVSTParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                               public virtual DataModel::Objects::IParamValueToText
  {
  public:
    CVSTParamInfoAdapter(const CVSTHostParamAdapter* owner, bool cockosText);
    CVSTParamInfoAdapter(const CVSTParamInfoAdapter&) = delete;
    CVSTParamInfoAdapter& operator=(const CVSTParamInfoAdapter&) = delete;
    ~CVSTParamInfoAdapter() override;

    const char* GetName() const override { return m_name.c_str(); }
    const char* GetDescription() const override { return ""; }
    const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override;
    Core::IEventProvider& GetChangeEvent() const override { return m_changeEvent; }
    DataModel::Objects::EParamType GetType() const override { return DataModel::Objects::kReal; }
    const char* GetUnit() const override { return m_unit.c_str(); }
    const DataModel::Objects::IParamValueToText* GetValueToText() const override { return this; }
    const DataModel::Objects::IParamPositionMapper* GetPositionMapper() const override { return &m_mapper; }
    double GetMin() const override { return 0.0; }
    double GetDefault() const override { return 0.0; }
    double GetMax() const override { return 1.0; }

    void ValueToText(double value, char*& text) const override;
    bool TextToValue(const char* text, double& value) const override;
    // Bound to the same parameter, with no texts, no Cockos text, percent
    // text on.
    DataModel::Objects::IParamValueToText* Clone() const override;

    // Re-reads name and unit from the plug-in; with metadata, also fills
    // the display metadata (only at construction).
    void Update(bool withMetadata);
    // Refreshes the display metadata from another description and tells its
    // listeners.
    void RefreshMetadataFrom(const CVSTParamInfoAdapter& source);
    bool HasPercentText() const { return m_percentText; }

  private:
    // The Cockos display text of value; empty when not offered or not
    // answered.
    std::string CockosDisplay(double value) const;

    bool m_cockosText;
    const CVSTHostParamAdapter* m_owner;
    std::string m_unit;
    std::string m_name;
    mutable Core::CEventProvider m_changeEvent;
    DataModel::Objects::CLinearPositionMapper m_mapper{DataModel::Objects::kReal, 0.0, 1.0};
    bool m_percentText = true;
    std::unique_ptr<DataModel::Objects::CMTSharedMetadata> m_metadata;
    // Entries of m_metadata, which owns them.
    DataModel::Objects::CMTCaptureString* m_displayNameEntry = nullptr;
    DataModel::Objects::CMTCaptureString* m_unitEntry = nullptr;
    Core::IEventProvider* m_displayChanged = nullptr;
  };

  CVSTHostParamAdapter(VST2::AEffect* effect, VST2::HostCallback host, int index, bool cockosText);
  CVSTHostParamAdapter(const CVSTHostParamAdapter&) = delete;
  CVSTHostParamAdapter& operator=(const CVSTHostParamAdapter&) = delete;
  ~CVSTHostParamAdapter() override;

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  double GetValue() const override;
  const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
  const DataModel::Objects::IConstParamInfo& GetObjectInfo() const override { return m_info; }
  char* GetValueAsText() const override;
  void SetValueFromText(const char* text) override { (void)SetFromText(text); }
  // Clamped into 0..1 and announced to the host as automation; a NaN
  // changes nothing.
  void SetValue(double value) override;
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCapturing() const override { return m_capturing.load(std::memory_order_acquire); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }

  // The text form with its outcome: the plug-in's own conversion answer when
  // it converts texts, else whether the text parsed as a percentage.
  bool SetFromText(const char* text);

  // Entry points of the host callback: the plug-in moved the parameter,
  // began or ended an edit.
  void OnValueChanged() { m_valueChanged.Notify(); }
  void OnBeginEdit();
  void OnEndEdit();
  // audioMasterUpdateDisplay: the metadata follow the plug-in's new texts.
  void UpdateDisplay();

  int GetIndex() const { return m_index; }
  VST2::AEffect* GetEffect() const { return m_effect; }
  const std::string& GetLabel() const { return m_label; }
  CVSTParamInfoAdapter& GetParamInfo() { return m_info; }

private:
  int m_index;
  VST2::AEffect* m_effect;
  System::CMTEventProvider m_valueChanged;
  System::CMTEventProvider m_beginCapture;
  System::CMTEventProvider m_endCapture;
  // Set by the model's captures and by the plug-in's begin and end of an
  // edit, which come on whatever thread the plug-in's editor runs.
  std::atomic<bool> m_capturing{false};
  VST2::HostCallback m_host;
  bool m_cockosText;
  CVSTParamInfoAdapter m_info;
  std::string m_label;
};

} // namespace Korva::Audio::VSTHost
