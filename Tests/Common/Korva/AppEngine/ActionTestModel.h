/*
 * Gives an action under test a model to connect to, without the application around it. A test
 * publishes parameters and strings by identifier, passes the action to Connect, and then drives it
 * while reading values through the references it kept. Lookups go through one dictionary, which is
 * handed the same log that Connect lends to the action, so Messages shows the reports of both in
 * one list.
 */
#pragma once

// A model for actions under test: objects published by identifier in a
// dictionary of its own, the messages its lookups report, and optional
// thread services.

#include "Korva/AppEngine/CustomActions/ICustomAction.h"
#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korva::AppEngine::Testing {
class CActionTestModel : public IAppModelConnect
{
public:
  // The dictionary is given the log's address, so log must stay declared before objects: it is
  // then constructed first and destroyed last.
  CActionTestModel() : objects(&log) {}

  Runtime::IDynamicObject* GetObject(const char* id) override { return objects.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return invoker; }
  System::ITimerProvider* GetTimerProvider() override { return timers; }

  // A parameter ranged wide enough for indices and results.
  DataModel::Objects::CCaptureParam& AddParam(const char* id, double value = 0)
  {
    auto* param = new DataModel::Objects::CCaptureParam();
    // The range goes in before the value, so SetValue already meets the limits of -1000 and 1000.
    param->GetWritableInfo().SetMin(-1000);
    param->GetWritableInfo().SetMax(1000);
    param->SetValue(value);
    EXPECT_TRUE(objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForParam(*param, true), true));
    return *param;
  }
  DataModel::Objects::CCaptureString& AddString(const char* id, const char* value = "")
  {
    auto* string = new DataModel::Objects::CCaptureString(value);
    EXPECT_TRUE(objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForString(*string, true), true));
    return *string;
  }

  // Lends the log for Connect only, as the model does.
  bool Connect(ICustomAction& action)
  {
    action.SetMessageLog(&log);
    const bool connected = action.Connect(*this);
    // Taken back after a failed Connect too, so the action keeps no pointer to a log that may be
    // gone before it.
    action.SetMessageLog(nullptr);
    return connected;
  }

  std::vector<std::string> Messages() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      texts.emplace_back(log.GetMessageText(i));
    return texts;
  }

  CoreUtilities::CMemMessageLog log;
  CAppObjectsDictionary objects;
  // Null unless a test assigns them. This class never deletes them, so the test keeps ownership.
  System::IThreadInvoker* invoker = nullptr;
  System::ITimerProvider* timers = nullptr;
};

inline Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
  Containers::CNamedAttributes attributes;
  for (const auto& [name, value] : pairs)
    attributes.SetValue(name, value);
  return attributes;
}
} // namespace Korva::AppEngine::Testing
