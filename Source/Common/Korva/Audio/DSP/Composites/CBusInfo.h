/*
 * Holds the plain data records for a channel layout: a bus with a channel range, and an input and
 * an output that carry only the base's name and metadata. Separate input and output types let each
 * fill a collection of its own interface.
 */
#pragma once

#include "Korva/Audio/DSP/Composites/IBusInfo.h"
#include "Korva/DataModel/CObjectInfo.h"

namespace Korva::Audio::DSP {

class CBusInfo : public DataModel::CObjectInfo, public virtual IBusInfo
{
public:
  explicit CBusInfo(const char* name = nullptr, int firstChannel = 0, int channelsCount = 0);
  CBusInfo(const CBusInfo& source);
  CBusInfo& operator=(const CBusInfo& source);
  ~CBusInfo() override = default;

  // Name, description and metadata first (the info's change event fires
  // then), then the two counts.
  virtual void CopyFrom(const IBusInfo& other);
  int GetFirstChannel() const override { return m_firstChannel; }
  int GetChannelsCount() const override { return m_channelsCount; }

  using DataModel::CObjectInfo::CopyFrom;
  // Only assigns the field, so no change event fires from here. A later CopyFrom overwrites the
  // value.
  void SetFirstChannel(int firstChannel) { m_firstChannel = firstChannel; }
  void SetChannelsCount(int channelsCount) { m_channelsCount = channelsCount; }

private:
  // The bus covers m_channelsCount channels from here on: first channel 2 with a count of 2 means
  // channels 2 and 3.
  int m_firstChannel;
  int m_channelsCount;
};

class CInputInfo : public DataModel::CObjectInfo, public virtual IInputInfo
{
public:
  explicit CInputInfo(const char* name = nullptr) : DataModel::CObjectInfo(name) {}
};

class COutputInfo : public DataModel::CObjectInfo, public virtual IOutputInfo
{
public:
  explicit COutputInfo(const char* name = nullptr) : DataModel::CObjectInfo(name) {}
};

} // namespace Korva::Audio::DSP
