/*
 * Builds, copies and summarises a list of channel layouts next to a main layout held in the base
 * class. The constructors fill the list; UpdateMainChannelCounts and UpdateMainBuses then derive
 * the main layout from it, so they have to run again after the list changes. Copying goes through
 * the IProcessInfo interface and rebuilds each entry.
 */
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"

#include <algorithm>

namespace Korva::Audio::DSP {

namespace {

void CopyBusList(CIOConfiguration::CBuses& buses, const Containers::IConstVector<IBusInfo>& source)
{
  buses.SetSize(source.GetCount());
  for (int index = 0; index < source.GetCount(); ++index)
    buses.GetItem(index).CopyFrom(*source.GetAt(index));
}

} // namespace

CProcessInfo::CProcessInfo() : CIOConfiguration(0, 0, nullptr)
{
}

CProcessInfo::CProcessInfo(int channelsCount) : CIOConfiguration(std::max(channelsCount, 0), std::max(channelsCount, 0), "Main")
{
  // A count of 3 gives 1x1, 2x2 and 3x3 at indices 0 to 2; zero or a negative count leaves the
  // list empty.
  for (int count = 1; count <= channelsCount; ++count)
  {
    m_configurations.SetSize(count);
    m_configurations.GetItem(count - 1) = CIOConfiguration(count, count, nullptr);
  }
}

CProcessInfo::CProcessInfo(InputOnly, int inputsCount) : CIOConfiguration(std::max(inputsCount, 0), 0, "Main")
{
  for (int count = 1; count <= inputsCount; ++count)
  {
    m_configurations.SetSize(count);
    m_configurations.GetItem(count - 1) = CIOConfiguration(count, 0, nullptr);
  }
}

CProcessInfo::CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputInfos,
                           const COutputInfo* outputInfos)
    : CIOConfiguration(inputsCount, outputsCount, "Main", inputInfos, outputInfos)
{
}

CProcessInfo::CProcessInfo(int configurationsCount, const CIOConfiguration* configurations, int defaultIndex)
    : CIOConfiguration(0, 0, "Main"), m_defaultIndex(defaultIndex)
{
  // A null array counts as an empty list, whatever count comes with it.
  const int count = configurations != nullptr ? std::max(configurationsCount, 0) : 0;
  m_configurations.SetSize(count);
  for (int index = 0; index < count; ++index)
    m_configurations.GetItem(index) = configurations[index];
  // Reads the list, so the copies above must be in place first.
  UpdateMainChannelCounts();
  GetInputBuses().SetSize(0);
  GetOutputBuses().SetSize(0);
}

CProcessInfo::CProcessInfo(const IProcessInfo& source) : CIOConfiguration(source)
{
  CopyProcessInfo(source);
}

// The virtual bases are listed because the most derived class initialises them; CIOConfiguration
// copies the main layout and CopyProcessInfo the rest.
CProcessInfo::CProcessInfo(const CProcessInfo& source)
    : DataModel::IConstObjectInfo(), DataModel::IObjectInfo(), IIOConfiguration(), IProcessInfo(),
      CIOConfiguration(source)
{
  CopyProcessInfo(source);
}

CProcessInfo& CProcessInfo::operator=(const CProcessInfo& source)
{
  if (this != &source)
  {
    CIOConfiguration::operator=(source);
    CopyProcessInfo(source);
  }
  return *this;
}

void CProcessInfo::CopyProcessInfo(const IProcessInfo& source)
{
  const Containers::IConstVector<IIOConfiguration>& list = source.GetIOConfigurations();
  m_configurations.SetSize(list.GetCount());
  for (int index = 0; index < list.GetCount(); ++index)
  {
    // Entries are visible only as IIOConfiguration, so the object information and the layout are
    // copied in two steps.
    CIOConfiguration& configuration = m_configurations.GetItem(index);
    configuration.DataModel::CObjectInfo::CopyFrom(*list.GetAt(index));
    configuration.CopyConfiguration(*list.GetAt(index));
  }
  m_defaultIndex = source.GetDefaultIOConfigurationIndex();
}

void CProcessInfo::UpdateMainChannelCounts()
{
  // The two maxima are independent: 1x6 and 4x2 give 4x6, which no entry has to offer. An empty
  // list gives 0x0.
  int inputs = 0;
  int outputs = 0;
  for (int index = 0; index < m_configurations.GetCount(); ++index)
  {
    inputs = std::max(inputs, m_configurations.GetItem(index).GetInputsCount());
    outputs = std::max(outputs, m_configurations.GetItem(index).GetOutputsCount());
  }
  GetInputs().SetSize(inputs);
  GetOutputs().SetSize(outputs);
}

void CProcessInfo::UpdateMainBuses()
{
  const int count = m_configurations.GetCount();
  if (count == 0)
    return;
  // The richest configuration of a direction: most buses, then most channels.
  auto findWinner = [&](auto busesOf, auto channelsOf) {
    int winner = -1;
    int bestBuses = 0;
    int bestChannels = 0;
    for (int index = 0; index < count; ++index)
    {
      const CIOConfiguration& configuration = m_configurations.GetItem(index);
      const int buses = busesOf(configuration);
      const int channels = channelsOf(configuration);
      // Strict comparisons keep the earlier entry on a tie. With 1 bus and 8 channels, 2 buses and
      // 4 channels, and 2 buses and 6 channels, the third wins. An entry with neither buses nor
      // channels cannot win, so the result may be -1.
      if (buses > bestBuses || (buses == bestBuses && channels > bestChannels))
      {
        winner = index;
        bestBuses = buses;
        bestChannels = channels;
      }
    }
    return winner;
  };
  // Inputs and outputs are judged separately and may come from different entries.
  const int inputWinner = findWinner([](const CIOConfiguration& c) { return c.GetInputBusesInfo().GetCount(); },
                                     [](const CIOConfiguration& c) { return c.GetInputsCount(); });
  const int outputWinner = findWinner([](const CIOConfiguration& c) { return c.GetOutputBusesInfo().GetCount(); },
                                      [](const CIOConfiguration& c) { return c.GetOutputsCount(); });
  // Without a winner the main layout keeps the buses it has.
  if (outputWinner >= 0)
    CopyBusList(GetOutputBuses(), m_configurations.GetItem(outputWinner).GetOutputBusesInfo());
  if (inputWinner >= 0)
    CopyBusList(GetInputBuses(), m_configurations.GetItem(inputWinner).GetInputBusesInfo());
}

} // namespace Korva::Audio::DSP
