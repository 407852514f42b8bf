/*
 * Builds and copies a channel layout: inputs, outputs and the buses that group them. The
 * constructors set the channels first, because a default bus takes its width from the stored
 * channel count. Copying from another layout takes its buses as they are, whereas building from
 * descriptions works out each bus's first channel anew.
 */
#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"

#include <algorithm>

namespace Korva::Audio::DSP {

namespace {

template <class Collection, class Source>
void CopyInfos(Collection& collection, const Containers::IConstVector<Source>& source)
{
  const int count = source.GetCount();
  collection.SetSize(count);
  // The qualified call copies just the part shared by inputs and outputs, which lets one template
  // serve both. Each source entry is dereferenced, so none may be null.
  for (int index = 0; index < count; ++index)
    collection.GetItem(index).DataModel::CObjectInfo::CopyFrom(*source.GetAt(index));
}

void CopyBuses(CIOConfiguration::CBuses& buses, const Containers::IConstVector<IBusInfo>& source)
{
  const int count = source.GetCount();
  buses.SetSize(count);
  // First channels are taken over unchanged, unlike in SetBuses, because the source is already a
  // complete layout.
  for (int index = 0; index < count; ++index)
    buses.GetItem(index).CopyFrom(*source.GetAt(index));
}

} // namespace

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputInfos,
                                   const COutputInfo* outputInfos)
    : DataModel::CObjectInfo(name)
{
  SetChannels(inputsCount, outputsCount, inputInfos, outputInfos);
  // Uses the stored count, not the argument, so a negative argument has already become 0 and
  // yields no bus.
  SetDefaultBus(m_inputBuses, "Input", GetInputsCount());
  SetDefaultBus(m_outputBuses, "Output", GetOutputsCount());
}

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputInfos,
                                   const COutputInfo* outputInfos, int inputBusesCount, int outputBusesCount,
                                   const CBusInfo* inputBuses, const CBusInfo* outputBuses)
    : DataModel::CObjectInfo(name)
{
  SetChannels(inputsCount, outputsCount, inputInfos, outputInfos);
  // Each direction is decided on its own: given input buses can go with a default output bus. A
  // negative count is treated like 0.
  if (inputBusesCount > 0)
    SetBuses(m_inputBuses, inputBusesCount, inputBuses);
  else
    SetDefaultBus(m_inputBuses, "Input", GetInputsCount());
  if (outputBusesCount > 0)
    SetBuses(m_outputBuses, outputBusesCount, outputBuses);
  else
    SetDefaultBus(m_outputBuses, "Output", GetOutputsCount());
}

CIOConfiguration::CIOConfiguration(const IIOConfiguration& source) : DataModel::CObjectInfo(source)
{
  CopyConfiguration(source);
}

CIOConfiguration::CIOConfiguration(const CIOConfiguration& source)
    : DataModel::IConstObjectInfo(), DataModel::IObjectInfo(), IIOConfiguration(), DataModel::CObjectInfo(source)
{
  CopyConfiguration(source);
}

CIOConfiguration& CIOConfiguration::operator=(const CIOConfiguration& source)
{
  if (this != &source)
  {
    DataModel::CObjectInfo::operator=(source);
    CopyConfiguration(source);
  }
  return *this;
}

// Replaces channels and buses but not the name, which the constructors and the assignment copy
// through the base class.
void CIOConfiguration::CopyConfiguration(const IIOConfiguration& source)
{
  CopyInfos(m_inputs, source.GetInputsInfo());
  CopyInfos(m_outputs, source.GetOutputsInfo());
  CopyBuses(m_inputBuses, source.GetInputBusesInfo());
  CopyBuses(m_outputBuses, source.GetOutputBusesInfo());
}

void CIOConfiguration::SetChannels(int inputsCount, int outputsCount, const CInputInfo* inputInfos,
                                   const COutputInfo* outputInfos)
{
  m_inputs.SetSize(std::max(inputsCount, 0));
  m_outputs.SetSize(std::max(outputsCount, 0));
  // The array must hold at least as many descriptions as there are channels, as its length cannot
  // be checked here.
  if (inputInfos != nullptr)
    for (int index = 0; index < GetInputsCount(); ++index)
      m_inputs.GetItem(index).DataModel::CObjectInfo::CopyFrom(inputInfos[index]);
  if (outputInfos != nullptr)
    for (int index = 0; index < GetOutputsCount(); ++index)
      m_outputs.GetItem(index).DataModel::CObjectInfo::CopyFrom(outputInfos[index]);
}

void CIOConfiguration::SetDefaultBus(CBuses& buses, const char* name, int channelsCount)
{
  // A direction without channels gets no bus at all rather than an empty one.
  if (channelsCount <= 0)
  {
    buses.SetSize(0);
    return;
  }
  buses.SetSize(1);
  buses.GetItem(0) = CBusInfo(name, 0, channelsCount);
}

void CIOConfiguration::SetBuses(CBuses& buses, int count, const CBusInfo* descriptions)
{
  // Without descriptions only the number of buses is set.
  buses.SetSize(count);
  if (descriptions == nullptr)
    return;
  // First channels follow the buses before, whatever the descriptions say.
  int firstChannel = 0;
  for (int index = 0; index < count; ++index)
  {
    CBusInfo& bus = buses.GetItem(index);
    // Must come before SetFirstChannel, since it also copies the first channel of the description.
    bus.CopyFrom(descriptions[index]);
    bus.SetFirstChannel(firstChannel);
    // Bus widths of 2, 1 and 2 give first channels 0, 2 and 3, so the buses lie side by side
    // without gaps.
    firstChannel += bus.GetChannelsCount();
  }
}

} // namespace Korva::Audio::DSP
