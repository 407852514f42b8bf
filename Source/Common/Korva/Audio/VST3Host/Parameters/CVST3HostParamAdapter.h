#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <atomic>
#include <string>

namespace Korva::Audio::Plugin {
class IThreadUpdateNotifier;
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::VST3Host {
class CParamDirtyBits;
class CParamRefreshRequests;

// One parameter of a hosted VST3 edit controller as a capture object of the
// framework, in the parameter's plain (unit) range; the controller converts
// between plain and normalised values.
//
// Threads: the controller's value calls (getParamNormalized,
// setParamNormalized) are made only on the update thread the notifier names,
// and the reads also on a thread that has just handed the plug-in a state
// (which calls the controller itself to do so).
// From any other thread a value goes into the value slot (the normalised
// value the audio processor sends to the plug-in's processing side) and the
// pending flag, and the next ApplyPendingValues pass gives the latest one to
// the controller; off that thread the slot stands for the controller's
// value, except while the plug-in's values wait to be read again (see
// CParamRefreshRequests): then no set is dropped as equal to it. The
// conversions (plain/normalised, text) are called from any thread, as hosts
// commonly do. A parameter whose info could not be read has no id and never
// calls the controller.
class CVST3HostParamAdapter final : public DataModel::ICaptureParam
{
public:
  // The description: name, unit and range as the controller states them.
  class CVST3ParamInfoAdapter final : public DataModel::Objects::IConstParamInfo,
                                      public DataModel::Objects::IParamValueToText
  {
  public:
    explicit CVST3ParamInfoAdapter(const CVST3HostParamAdapter& owner) : m_owner(owner) {}
    // A description with the owner's conversions, but no texts and no metadata.
    CVST3ParamInfoAdapter(const CVST3ParamInfoAdapter& source) : m_owner(source.m_owner) {}
    CVST3ParamInfoAdapter& operator=(const CVST3ParamInfoAdapter&) = delete;

    const char* GetName() const override { return m_name.c_str(); }
    const char* GetDescription() const override { return m_description.c_str(); }
    const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return &m_metadata; }
    Core::IEventProvider& GetChangeEvent() const override { return m_changeEvent; }
    DataModel::Objects::EParamType GetType() const override;
    const char* GetUnit() const override { return m_unit.c_str(); }
    const DataModel::Objects::IParamValueToText* GetValueToText() const override { return this; }
    const DataModel::Objects::IParamPositionMapper* GetPositionMapper() const override;
    double GetMin() const override;
    double GetDefault() const override;
    double GetMax() const override;

    void ValueToText(double value, char*& text) const override;
    bool TextToValue(const char* text, double& value) const override;
    IParamValueToText* Clone() const override { return new CVST3ParamInfoAdapter(*this); }

    // Reads the texts from the owner's info; with metadata also fills it.
    void Update(bool withMetadata);
    DataModel::Objects::CMTSharedMetadata& GetWritableMetadata() { return m_metadata; }
    Core::IEventProvider* GetDisplayChanged() const { return m_displayChanged; }

  private:
    const CVST3HostParamAdapter& m_owner;
    std::string m_name;
    std::string m_unit;
    std::string m_description;
    mutable Core::CEventProvider m_changeEvent;
    mutable DataModel::Objects::CMTSharedMetadata m_metadata;
    Core::IEventProvider* m_displayChanged = nullptr;
  };

  // Plain value <-> the controller's normalised position.
  class CVST3PositionMapper final : public DataModel::Objects::IParamPositionMapper
  {
  public:
    explicit CVST3PositionMapper(const CVST3HostParamAdapter& owner) : m_owner(owner) {}
    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override { return new CVST3PositionMapper(m_owner); }

  private:
    const CVST3HostParamAdapter& m_owner;
  };

  // Reads the parameter info at index (withMetadata: and builds the metadata).
  // A stored value marks the parameter in changed (when given); refresh
  // (when given) tells whether the plug-in's values wait to be read again.
  CVST3HostParamAdapter(Steinberg::Vst::IEditController* controller, int index, std::atomic<double>* valueSlot,
                        CParamDirtyBits* changed = nullptr, const CParamRefreshRequests* refresh = nullptr,
                        bool withMetadata = true);
  CVST3HostParamAdapter(const CVST3HostParamAdapter&) = delete;
  CVST3HostParamAdapter& operator=(const CVST3HostParamAdapter&) = delete;
  ~CVST3HostParamAdapter() override = default;

  // ICaptureParam
  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  double GetValue() const override;
  void SetValue(double plain) override;
  const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_description; }
  const DataModel::Objects::IConstParamInfo& GetObjectInfo() const override { return m_description; }
  char* GetValueAsText() const override;
  void SetValueFromText(const char* text) override;
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCapturing() const override { return m_capturing.load() == 1; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }

  // A value from the host side: no value-changed event.
  void SetValueWithoutNotify(double plain);
  // A normalised value from SetValue or from the plug-in's processing side.
  void SetNormalizedValue(bool notify, double normalized);
  // Fires the value-changed event unless this adapter is itself calling the
  // controller (the plug-in's performEdit answering our own call).
  void NotifyValueChangedOutsideCalls();
  // Gives the pending value to the controller; on the update thread.
  void ApplyPendingValue();
  // On the update thread, or the thread that just handed the plug-in a
  // state: the slot takes the controller's own value when the plug-in
  // changed it under the host; true when it did (the caller tells
  // the processing side and the listeners). A host value still waiting for
  // the controller stays and wins.
  bool RefreshValue();
  void SetUpdateNotifier(Plugin::IThreadUpdateNotifier* notifier) { m_notifier.store(notifier); }
  void ReleaseController();
  // Rereads the description's metadata from a fresh info; display refresh.
  void RefreshDisplay();

  bool HasId() const { return m_hasId; }
  Steinberg::Vst::ParamID GetId() const { return m_info.id; }
  const Steinberg::Vst::ParameterInfo& GetParameterInfo() const { return m_info; }
  // The controller while the parameter may call it; null without an id.
  Steinberg::Vst::IEditController* GetController() const { return m_hasId ? m_controller.load() : nullptr; }

private:
  bool IsOnUpdateThread() const;
  // Whether a set of normalized changes nothing, given where it is made.
  bool IsCurrentValue(Steinberg::Vst::IEditController& controller, const std::atomic<double>& slot, double normalized,
                      bool onUpdateThread) const;
  void ReadInfo();

  int m_index;
  Steinberg::Vst::ParameterInfo m_info{};
  bool m_hasId = false;
  // The controller, value slot and notifier: set at construction and by
  // SetUpdateNotifier, cleared by ReleaseController (the owner's thread);
  // read on every thread that sets or reads the value.
  std::atomic<Steinberg::Vst::IEditController*> m_controller;
  System::CMTEventProvider m_valueChanged;
  System::CMTEventProvider m_beginCapture;
  System::CMTEventProvider m_endCapture;
  // Set and cleared by the plug-in's gestures, on whatever thread it reports.
  std::atomic<int> m_capturing{0};
  // Counted by the thread that calls the controller, around the call, so
  // that the controller's notice answering it is told apart.
  std::atomic<int> m_callDepth{0};
  CVST3ParamInfoAdapter m_description;
  CVST3PositionMapper m_mapper;
  std::atomic<std::atomic<double>*> m_valueSlot;
  CParamDirtyBits* m_changed;
  const CParamRefreshRequests* m_refresh;
  std::atomic<Plugin::IThreadUpdateNotifier*> m_notifier{nullptr};
  // 1 while a value waits in the slot for the controller: set by a set off
  // the update thread, taken by the update thread's pass.
  std::atomic<int> m_pending{0};
};
} // namespace Korva::Audio::VST3Host
