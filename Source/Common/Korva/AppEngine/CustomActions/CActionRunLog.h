#pragma once

#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::AppEngine {
class IConstAppObjectsDictionary;

// The log a model's actions report to while they run, once connected
// (ICustomActionHost::GetRunLog). Each message goes to the log the model's
// dictionary has when the message is delivered (the skin's log, or none
// once the model's owner detached it: the message is then dropped), and is
// delivered on the model's thread: at once when it comes from there, else
// posted to it, as from a scan's launcher thread, since the model's log is
// not safe from two threads. A message still queued when the model goes is
// dropped.
//
// The model owns it, so it outlives every action the model owns; an action
// never holds the log the model reports to itself, which its owner may
// take away before the action goes.
//
// Threads: AddMessage from any thread. The rest, and the destruction, on the
// model's thread (or with nothing else running, as a stopped worker model
// is cleared): a posted message reads the dictionary there.
class CActionRunLog : public Core::IMessageLog
{
public:
  // Neither is owned. Without an invoker the model has no other thread to
  // post to, and every message is delivered at once.
  CActionRunLog(const IConstAppObjectsDictionary& objects, System::IThreadInvoker* invoker);
  CActionRunLog(const CActionRunLog&) = delete;
  CActionRunLog& operator=(const CActionRunLog&) = delete;
  ~CActionRunLog() override = default;

  void AddMessage(int type, const char* text, unsigned level) override;

private:
  class CPostedMessage;

  // Model's thread only.
  void Deliver(int type, const char* text, unsigned level) const;

  const IConstAppObjectsDictionary& m_objects; // the model's; read on its thread only
  System::IThreadInvoker* m_invoker;           // the model's; may be null
  // Over m_invoker; its own lock guards what it has passed on, and its
  // destruction turns a message still queued there into nothing.
  System::CCancellableThreadInvoker m_posted;
};
} // namespace Korva::AppEngine
