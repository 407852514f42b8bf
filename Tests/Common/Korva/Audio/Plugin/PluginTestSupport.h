#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Containers/IConstVector.h"
#include "Korva/DataModel/Objects/CParamInfo.h"
#include "Korva/DataModel/Objects/PositionMappers.h"

#include "Korva/Core/ICommand.h"
#include "Korva/Core/IEventProvider.h"
#include "Korva/Serialization/CXmlDataObject.h"
#include "Korva/Serialization/ISerializable.h"
#include "Korva/System/IThreadInvoker.h"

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

// Queues commands until the test runs them, as a main thread would.
class CQueueInvoker : public System::IThreadInvoker
{
public:
  bool InvokeAndWait(Core::ICommand& command, bool) override
  {
    command.Execute();
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_queued.emplace_back(command, deleteAfter);
    return true;
  }
  bool IsCurrentThread() override { return true; }
  bool WaitForCommand()
  {
    for (int i = 0; i < 1000; ++i)
    {
      {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (!m_queued.empty())
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void RunAll()
  {
    std::vector<std::pair<Core::ICommand*, bool>> commands;
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      commands.swap(m_queued);
    }
    for (auto [command, deleteAfter] : commands)
    {
      command->Execute();
      if (deleteAfter)
        delete command;
    }
  }

private:
  std::mutex m_lock;
  std::vector<std::pair<Core::ICommand*, bool>> m_queued;
};

} // namespace Korva::Audio::Plugin::Testing
