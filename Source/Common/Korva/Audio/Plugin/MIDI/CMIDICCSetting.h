#pragma once

#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Audio/Plugin/Atomics/TRelaxedAtomic.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

namespace Korva::Audio::Plugin {

// The MIDI binding of an output parameter, and the base of the input one.
// Fields are relaxed atomics: the audio thread reads them while the main
// thread or a state load changes them, so a block may see a half-updated
// setting, never a torn field.
class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ISerializable
{
public:
  static constexpr int32_t kVersion = 3;
  static constexpr int32_t kDefaultCurve = 6; // "Linear"

  CMIDICCSetting() : CMIDICCSetting(false) {}
  // Copies the fields through the interface; the automation default becomes false.
  explicit CMIDICCSetting(const IMIDICCSetting& source);
  CMIDICCSetting(const CMIDICCSetting& source);
  // Copies every field, the automation default included; fires nothing.
  CMIDICCSetting& operator=(const CMIDICCSetting& source);
  ~CMIDICCSetting() override = default;

  void SetMIDIEnabled(bool enabled) override;
  bool IsMIDIEnabled() const override { return m_midiEnabled; }
  EEventTrigger GetType() const override { return m_type; }
  void SetType(EEventTrigger type) override;
  int32_t GetChannel() const override { return m_channel; }
  void SetChannel(int32_t channel) override;
  int32_t GetNumber() const override { return m_number; }
  void SetNumber(int32_t number) override;
  void SetAutomationEnabled(bool enabled) override;
  bool IsAutomationEnabled() const override { return m_automationEnabled; }
  int32_t GetCurve() const override { return m_curve; }
  void SetCurve(int32_t curve) override;
  double GetMin() const override { return m_min; }
  void SetMin(double value) override;
  double GetMax() const override { return m_max; }
  void SetMax(double value) override;
  Core::IEventProvider& GetChangedEvent() override { return m_changedEvent; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

protected:
  explicit CMIDICCSetting(bool automationDefault);

private:
  struct SFields
  {
    int32_t channel;
    int32_t number;
    bool midiEnabled;
    bool automationEnabled;
    double min;
    double max;
    int32_t curve;
    EEventTrigger type;
  };
  SFields GetFields() const;
  void StoreFields(const SFields& fields);
  bool Differs(const SFields& fields) const;
  void CopyFields(const CMIDICCSetting& source);

  TRelaxedAtomic<int32_t> m_channel{0};
  TRelaxedAtomic<int32_t> m_number{0};
  TRelaxedAtomic<bool> m_midiEnabled{false};
  TRelaxedAtomic<bool> m_automationEnabled;
  // Used only when an old record without "automationEnabled" is read.
  bool m_automationDefault;
  TRelaxedAtomic<double> m_min{0.0};
  TRelaxedAtomic<double> m_max{0.0};
  TRelaxedAtomic<int32_t> m_curve{kDefaultCurve};
  TRelaxedAtomic<EEventTrigger> m_type{kCC};
  System::CMTEventProvider m_changedEvent;
};

// The MIDI binding of an input parameter: host automation wanted by default.
class CInputMIDICCSetting : public CMIDICCSetting
{
public:
  CInputMIDICCSetting() : CMIDICCSetting(true) {}
  CInputMIDICCSetting(const CInputMIDICCSetting& source) = default;
  CInputMIDICCSetting& operator=(const CInputMIDICCSetting& source) = default;
};

} // namespace Korva::Audio::Plugin
