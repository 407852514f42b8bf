#include "Korva/AppEngine/CustomActions/CActionRunLog.h"

#include "Korva/AppEngine/ObjectsDictionary/IAppObjectsDictionary.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <string>

namespace Korva::AppEngine {
// One message on its way to the model's thread, with its own copy of the
// text: the sender's buffer is gone by then.
class CActionRunLog::CPostedMessage : public Core::ICommand
{
public:
  CPostedMessage(const CActionRunLog& log, int type, const char* text, unsigned level)
      : m_log(log), m_type(type), m_text(text != nullptr ? text : ""), m_level(level)
  {}
  void Execute() override { m_log.Deliver(m_type, m_text.c_str(), m_level); }

private:
  const CActionRunLog& m_log;
  const int m_type;
  const std::string m_text;
  const unsigned m_level;
};

CActionRunLog::CActionRunLog(const IConstAppObjectsDictionary& objects, System::IThreadInvoker* invoker)
    : m_objects(objects), m_invoker(invoker), m_posted(invoker)
{}

void CActionRunLog::AddMessage(int type, const char* text, unsigned level)
{
  if (m_invoker == nullptr || m_invoker->IsCurrentThread())
  {
    Deliver(type, text, level);
    return;
  }
  // Refused (the model's thread takes nothing now), the message is dropped.
  (void)m_posted.InvokeAsync(new CPostedMessage(*this, type, text, level), true);
}

void CActionRunLog::Deliver(int type, const char* text, unsigned level) const
{
  if (Core::IMessageLog* log = m_objects.GetMessageLog(); log != nullptr)
    log->AddMessage(type, text != nullptr ? text : "", level);
}
} // namespace Korva::AppEngine
