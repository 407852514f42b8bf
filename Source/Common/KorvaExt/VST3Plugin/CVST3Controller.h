#pragma once

#include "Korva/Audio/Plugin/Internals/CHostParamAdapter.h"
#include "Korva/Containers/IConstCount.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "KorvaExt/VST3Plugin/VST3ParamLayout.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Korva::Audio::Plugin {
class ICustomPluginGUI;
class IMIDICCSetting;
class IThreadUpdateNotifier;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::VST3Plugin {
// The edit controller of the VST3 component: the parameter list of
// CVST3ParamLayout with its values and texts, the MIDI controller mapping
// onto the added parameters, 17 units (the main unit and one "MIDI
// Program Change" unit per channel), the factory presets as its one program
// list, and the views of the plug-in's skin editor. The component carries
// the state; the controller's own setState and getState take and give
// nothing.
//
// Threads: the host's main thread calls every operation. The input and
// output parameters are the processor's thread-safe copies; the stored
// values of the added parameters are atomic words because the component
// reads them while it converts the host's parameter queues.
//
// The plug-in's own gestures on an input parameter (its editor, MIDI
// learn, a model) reach the host's component handler as beginEdit,
// performEdit and endEdit; they may happen on any thread, so the adapters
// mark what is owed and FlushHostEdits, run by the component's timer,
// sends it, unless the component's update notifier says the caller is the
// host's main thread, where they are sent at once. Output parameters whose
// MIDI CC setting has automation enabled reach the host the same way, in
// one edit that stays open until EndOutputEdits. The handler is guarded by
// m_handlerLock because the timer runs on the message-loop thread while the
// host sets the handler on its main thread.
class CVST3Controller final : public Steinberg::Vst::IEditController,
                              public Steinberg::Vst::IMidiMapping,
                              public Steinberg::Vst::IUnitInfo,
                              private Korva::Audio::Plugin::IHostParamEdits
{
public:
  static constexpr Steinberg::Vst::ProgramListID kProgramListId = 0x66616374; // 'fact'
  static constexpr int kUnitCount = 1 + CVST3ParamLayout::kChannels;

  // outputSettings (one per output parameter, may be null) decide which
  // outputs send automation; they must outlive the controller's adapters.
  explicit CVST3Controller(Korva::Audio::Plugin::IAudioProcessor& processor,
                           const Korva::Containers::IVector<Korva::Audio::Plugin::IMIDICCSetting>* outputSettings =
                               nullptr);
  CVST3Controller(const CVST3Controller&) = delete;
  CVST3Controller& operator=(const CVST3Controller&) = delete;

  const CVST3ParamLayout& GetLayout() const { return m_layout; }
  bool IsBypassOn() const;
  // Drops the handler without releasing it twice: the component's last
  // moments, after which no edit reaches the host.
  void DetachComponentHandler() KORVA_EXCLUDES(m_handlerLock);
  // The timer's work (any one thread at a time): sends the edits the
  // adapters owe, then asks the host to restart for flags (0: nothing).
  void FlushHostEdits(Steinberg::int32 restartFlags = 0) KORVA_EXCLUDES(m_handlerLock);
  bool HasComponentHandler() KORVA_EXCLUDES(m_handlerLock);
  // The core's descriptions, whose metadata may rename the parameters.
  void SetDisplayInfos(const Korva::Audio::DSP::IFilter& core)
  {
    Korva::Audio::Plugin::CHostParamAdapter::SetCoreDisplayInfos(m_adapters, core, m_layout.GetInputCount());
  }
  // The internals' factory presets, whose entries the program list names
  // (null: none). Read on the host's main thread, where they change.
  void SetFactoryPresets(const Korva::Containers::IConstCount* presets) { m_factoryPresets = presets; }
  // Given to every adapter (null: every flush waits for the timer).
  void SetUpdateNotifier(Korva::Audio::Plugin::IThreadUpdateNotifier* notifier);
  // Any thread: the next flush sends what is owed.
  void RequestHostFlush() { m_flushRequested.store(true); }
  // Processing stops: the outputs' open edits are closed.
  void EndOutputEdits();
  // The editor the views open and the object each view holds a reference
  // to (the component), which keeps the editor alive while a view is open;
  // set by the component once, before the host sees either.
  void SetEditor(Korva::Audio::Plugin::ICustomPluginGUI* editor, Steinberg::FUnknown* owner)
  {
    m_editor = editor;
    m_owner = owner;
  }

  // FUnknown.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_references; }
  Steinberg::uint32 PLUGIN_API release() override;
  // IPluginBase.
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown*) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API terminate() override { return Steinberg::kResultOk; }
  // IEditController.
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
  Steinberg::int32 PLUGIN_API getParameterCount() override { return m_layout.GetCount(); }
  Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 index, Steinberg::Vst::ParameterInfo& info) override;
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized,
                                                      Steinberg::Vst::String128 text) override;
  Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* text,
                                                      Steinberg::Vst::ParamValue& normalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue normalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue plain) override;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                   Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
  // A new view of the plug-in's skin editor for "editor"; null for other
  // names, or for a component without an editor.
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
  // IMidiMapping.
  Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                            Steinberg::Vst::CtrlNumber controller,
                                                            Steinberg::Vst::ParamID& id) override;
  // IUnitInfo.
  Steinberg::int32 PLUGIN_API getUnitCount() override { return kUnitCount; }
  Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 index, Steinberg::Vst::UnitInfo& info) override;
  Steinberg::int32 PLUGIN_API getProgramListCount() override { return 1; }
  Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 index,
                                                   Steinberg::Vst::ProgramListInfo& info) override;
  Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID list, Steinberg::int32 index,
                                               Steinberg::Vst::String128 name) override;
  Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, Steinberg::int32, Steinberg::Vst::CString,
                                               Steinberg::Vst::String128) override
  {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID, Steinberg::int32) override
  {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID, Steinberg::int32, Steinberg::int16,
                                                    Steinberg::Vst::String128) override
  {
    return Steinberg::kResultFalse;
  }
  Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return Steinberg::Vst::kRootUnitId; }
  Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID id) override
  {
    return id == Steinberg::Vst::kRootUnitId ? Steinberg::kResultOk : Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, Steinberg::int32,
                                             Steinberg::int32 channel, Steinberg::Vst::UnitID& unit) override
  {
    unit = channel + 1;
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32, Steinberg::int32, Steinberg::IBStream*) override
  {
    return Steinberg::kResultFalse;
  }

  // The parameter's plain value from a normalized one and back (linear
  // over the description's range; the host's values are clamped to 0-1).
  double ToPlain(int index, double normalized) const;
  double ToNormalized(int index, double plain) const;
  // The component's view of a host value for input parameter index.
  void SetInputFromHost(int index, int sampleOffset, double normalized);
  double GetAddedValue(int64_t id) const;

private:
  ~CVST3Controller();

  // IHostParamEdits: called by FlushHostEdits with the handler's lock held
  // (through the adapters, which the analysis cannot follow), except
  // RequestFlush, which any thread may call (an atomic store).
  void BeginEdit(int index) override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void Automate(int index, double normalized) override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void EndEdit(int index) override KORVA_NO_THREAD_SAFETY_ANALYSIS;
  void RequestFlush() override { m_flushRequested.store(true); }
  // The host's main thread: flushes at once unless a flush is running.
  void FlushNow() override KORVA_EXCLUDES(m_handlerLock);

  const Korva::Audio::Plugin::IAudioProcessor::CParam* GetParam(int64_t id) const;

  Korva::Audio::Plugin::IAudioProcessor& m_processor;
  CVST3ParamLayout m_layout;
  Korva::System::CCriticalSection m_handlerLock;
  // Set on the host's main thread, used by the timer's flush.
  Steinberg::Vst::IComponentHandler* m_handler KORVA_GUARDED_BY(m_handlerLock) = nullptr;
  // The thread running a flush under m_handlerLock: a handler calling
  // back on it does not flush inside the flush.
  std::atomic<std::thread::id> m_flushingThread{};
  // One adapter per input, then per output parameter, in id order; built once.
  std::vector<std::unique_ptr<Korva::Audio::Plugin::CHostParamAdapter>> m_adapters;
  std::atomic<bool> m_flushRequested{false};
  // Main thread.
  Korva::Audio::Plugin::ICustomPluginGUI* m_editor = nullptr;
  Steinberg::FUnknown* m_owner = nullptr;
  const Korva::Containers::IConstCount* m_factoryPresets = nullptr;
  // Any thread: the stored values of the added parameters.
  std::unique_ptr<std::atomic<double>[]> m_addedValues;
  std::atomic<Steinberg::uint32> m_references{1};
};
} // namespace KorvaExt::VST3Plugin
