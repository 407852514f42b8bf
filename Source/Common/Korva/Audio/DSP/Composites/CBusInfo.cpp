/*
 * Stores one bus as a named range of channels and copies it from another bus. Name and metadata
 * are handled by the base class, the channel range here.
 */
#include "Korva/Audio/DSP/Composites/CBusInfo.h"

namespace Korva::Audio::DSP {

CBusInfo::CBusInfo(const char* name, int firstChannel, int channelsCount)
    : DataModel::CObjectInfo(name), m_firstChannel(firstChannel), m_channelsCount(channelsCount)
{
}

CBusInfo::CBusInfo(const CBusInfo& source)
    : DataModel::IConstObjectInfo(), DataModel::IObjectInfo(), IBusInfo(), DataModel::CObjectInfo(source),
      m_firstChannel(source.m_firstChannel), m_channelsCount(source.m_channelsCount)
{
}

CBusInfo& CBusInfo::operator=(const CBusInfo& source)
{
  if (this != &source)
  {
    DataModel::CObjectInfo::operator=(source);
    m_firstChannel = source.m_firstChannel;
    m_channelsCount = source.m_channelsCount;
  }
  return *this;
}

void CBusInfo::CopyFrom(const IBusInfo& other)
{
  DataModel::CObjectInfo::CopyFrom(other);
  // Both values are written after the base has copied, so a handler of the base's change event
  // still reads the previous channel range.
  m_firstChannel = other.GetFirstChannel();
  m_channelsCount = other.GetChannelsCount();
}

} // namespace Korva::Audio::DSP
