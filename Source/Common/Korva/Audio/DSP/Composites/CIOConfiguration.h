#pragma once

#include "Korva/Audio/DSP/Composites/CBusInfo.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"

namespace Korva::Audio::DSP {

// A stored channel layout. A direction with channels and no buses given gets
// one bus, "Input" or "Output", over all its channels.
class CIOConfiguration : public DataModel::CObjectInfo, public virtual IIOConfiguration
{
public:
  template <class Item, class I>
  using TCollection = CoreUtilities::TDynamicCollection<Item, I, Containers::IConstVector<I>>;
  using CInputs = TCollection<CInputInfo, IInputInfo>;
  using COutputs = TCollection<COutputInfo, IOutputInfo>;
  using CBuses = TCollection<CBusInfo, IBusInfo>;

  // Channel i copies description i when an array is given, otherwise it is
  // unnamed.
  CIOConfiguration(int inputsCount = 0, int outputsCount = 0, const char* name = nullptr,
                   const CInputInfo* inputInfos = nullptr, const COutputInfo* outputInfos = nullptr);
  // Bus i copies description i (its first channel then follows the buses
  // before it); without descriptions the buses stay unnamed and empty. A bus
  // count of 0 gives the default bus of a direction that has channels.
  CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputInfos,
                   const COutputInfo* outputInfos, int inputBusesCount, int outputBusesCount,
                   const CBusInfo* inputBuses, const CBusInfo* outputBuses);
  explicit CIOConfiguration(const IIOConfiguration& source);
  CIOConfiguration(const CIOConfiguration& source);
  CIOConfiguration& operator=(const CIOConfiguration& source);
  ~CIOConfiguration() override = default;

  void CopyConfiguration(const IIOConfiguration& source);

  const Containers::IConstVector<IInputInfo>& GetInputsInfo() const override { return m_inputs; }
  const Containers::IConstVector<IOutputInfo>& GetOutputsInfo() const override { return m_outputs; }
  const Containers::IConstVector<IBusInfo>& GetInputBusesInfo() const override { return m_inputBuses; }
  const Containers::IConstVector<IBusInfo>& GetOutputBusesInfo() const override { return m_outputBuses; }

  CInputs& GetInputs() { return m_inputs; }
  COutputs& GetOutputs() { return m_outputs; }
  CBuses& GetInputBuses() { return m_inputBuses; }
  CBuses& GetOutputBuses() { return m_outputBuses; }

  int GetInputsCount() const { return m_inputs.GetCount(); }
  int GetOutputsCount() const { return m_outputs.GetCount(); }

protected:
  void SetChannels(int inputsCount, int outputsCount, const CInputInfo* inputInfos, const COutputInfo* outputInfos);
  static void SetDefaultBus(CBuses& buses, const char* name, int channelsCount);
  static void SetBuses(CBuses& buses, int count, const CBusInfo* descriptions);

private:
  CInputs m_inputs;
  COutputs m_outputs;
  CBuses m_inputBuses;
  CBuses m_outputBuses;
};

} // namespace Korva::Audio::DSP
