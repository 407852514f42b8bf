#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Containers/IConstVector.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include "Support/CQueueInvoker.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace Korva::Audio::Plugin::Testing {

// Counts the notifications of one event while it lives.
class CEventCounter : public Core::ICommand
{
public:
  explicit CEventCounter(Core::IEventProvider& event) : m_event(event) { m_event.AddListener(this); }
  ~CEventCounter() override { m_event.RemoveListener(this); }
  void Execute() override { ++m_count; }
  int Count() const { return m_count; }
  void Reset() { m_count = 0; }

private:
  Core::IEventProvider& m_event;
  int m_count = 0;
};

// The XML text of an object written at the top level of a document.
inline std::string ToXml(const Serialization::ISerialize& object, const char* root = "Root")
{
  Serialization::CXmlDataObject document(root, 0);
  const bool written = object.SerializeTo(document);
  char* text = nullptr;
  if (!written || !document.SaveToString(text))
    return {};
  std::string result(text);
  delete[] text;
  return result;
}

// Reads object from an XML text; false when the text does not parse.
inline bool FromXml(Serialization::IDeSerialize& object, const std::string& text)
{
  Serialization::CXmlDataObject document("Root", 0);
  if (!document.LoadFromString(text.data(), text.size()))
    return false;
  return object.DeSerializeFrom(document);
}

// A list of real parameters over min..max with linear position mappers.
class CParamInfoList : public Containers::TConstPointersVectorView<DataModel::Objects::IConstParamInfo,
                                                                  std::unique_ptr<DataModel::Objects::CParamInfo>>
{
public:
  CParamInfoList(int count, double min, double max)
  {
    for (int index = 0; index < count; ++index)
      items.push_back(std::make_unique<DataModel::Objects::CParamInfo>(
          DataModel::Objects::kReal, "p", "", "", nullptr, min, max, min,
          new DataModel::Objects::CLinearPositionMapper(DataModel::Objects::kReal, min, max)));
  }
};

using Korva::Testing::CQueueInvoker;

} // namespace Korva::Audio::Plugin::Testing
