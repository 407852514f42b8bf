/*
 * Fetches the URL held in a model string and writes the response into model strings, params and
 * optionally a file. Execute copies the inputs, begins the captures and runs ThreadExecute, on a
 * worker or directly when not threaded. The transfer's callbacks store what arrives under
 * m_stateLock and hand steps to Post; the steps copy that state out and set the model objects with
 * the lock released. OnRequestFinished is the closing step: it publishes the rest, clears
 * m_running and ends the captures. StopRequest joins the worker and drops queued steps, so a
 * caller that interrupts a run must end its captures itself.
 */
#include "Korva/AppEngine/ModelActions/CLoadURLAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"
#include "Korva/System/Threads/CCommandThread.h"

#include <openssl/crypto.h>
#include <utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace Korva::AppEngine::ModelActions {
namespace {
template <class T>
void EndIfBegun(T* object, bool& begun)
{
  if (object != nullptr && begun)
    object->EndCapture();
  // Cleared in either case, so a second call does not end a capture twice.
  begun = false;
}

template <class T>
void BeginUnlessCapturing(T* object, bool& begun)
{
  // An object already capturing belongs to someone else's gesture; begun stays false, and
  // EndIfBegun then leaves that capture open.
  begun = object != nullptr && !object->IsCapturing();
  if (begun)
    object->BeginCapture();
}

std::string ValueOf(const DataModel::IConstCaptureString* string)
{
  // A missing string object and a null value both read as empty, so callers need only one test.
  const char* value = string != nullptr ? string->GetValue() : nullptr;
  return value != nullptr ? value : "";
}

// The end of the run of ASCII bytes from `from` on, read eight at a time:
// most bodies are mostly ASCII, which needs no decoding to be valid.
size_t EndOfASCII(const std::string& text, size_t from)
{
  size_t index = from;
  for (; index + 8 <= text.size(); index += 8)
  {
    // Copied with memcpy because the position may not be aligned for a 64-bit read.
    uint64_t word = 0;
    std::memcpy(&word, text.data() + index, sizeof(word));
    // A byte outside ASCII has its top bit set, whatever the byte order. The loop below then finds
    // the exact place: with ten ASCII letters and a two-byte character, the first eight pass as a
    // word and the byte loop stops at 10.
    if ((word & 0x8080808080808080u) != 0)
      break;
  }
  while (index < text.size() && static_cast<unsigned char>(text[index]) < 0x80)
    ++index;
  return index;
}

// Appends within the body limit: the room grows by doubling, as a string's
// does, but not past the limit (which the transfer enforces on the bytes),
// so a body near the limit never sits in a buffer twice its size.
void AppendWithinLimit(std::string& body, const char* data, size_t size, uint64_t limit)
{
  const size_t needed = body.size() + size;
  if (needed > body.capacity())
  {
    // With a limit of 100, a capacity of 60 and 70 needed, doubling gives 120 and the limit cuts
    // it to 100. The outer max below keeps the room from falling under what is needed.
    const uint64_t doubled = std::max<uint64_t>(needed, uint64_t{body.capacity()} * 2);
    body.reserve(static_cast<size_t>(std::max<uint64_t>(needed, std::min(doubled, limit))));
  }
  body.append(data, size);
}
} // namespace

// The transfer's callbacks, on the worker: they store into the request state
// and queue the model's steps.
class CLoadURLAction::CTransferListener : public IHttpTransferListener
{
public:
  explicit CTransferListener(CLoadURLAction& action) : m_action(action) {}

  bool OnResponse(int status, const std::string& headerText) override
  {
    // Answering false here ends the transfer, so a cancelled run stops at its next callback even
    // if the socket was not shut in time.
    if (!m_action.m_running)
      return false;
    {
      const Core::CScopedLock guard(m_action.m_stateLock);
      m_action.m_status = status;
      m_action.m_headerText = headerText;
    }
    // Posted with the lock released: when not threaded the step runs right here and takes
    // m_stateLock itself.
    m_action.Post(m_action.m_responseStep);
    return m_action.m_running;
  }
  bool OnBody(const char* data, size_t size) override
  {
    if (!m_action.m_running)
      return false;
    // Without a body string nothing would take the bytes out again, so a download to a file alone
    // keeps none in memory.
    if (m_action.m_bodyString != nullptr)
    {
      const Core::CScopedLock guard(m_action.m_stateLock);
      AppendWithinLimit(m_action.m_arrived, data, size, m_action.m_settings.request.maxBodyBytes);
    }
    if (m_action.m_partFile != nullptr && std::fwrite(data, 1, size, m_action.m_partFile) != size)
    {
      // A full disk: the file stays as it was, the string still gets the body.
      std::fclose(m_action.m_partFile);
      // Null makes later pieces skip the write and CloseOutputFile return at once, so the output
      // path is not touched.
      m_action.m_partFile = nullptr;
      std::remove(m_action.m_partPath.c_str());
      m_action.m_partPath.clear();
    }
    if (m_action.m_bodyString != nullptr)
      m_action.RequestUpdate();
    return m_action.m_running;
  }
  bool OnProgress(uint64_t received, uint64_t total) override
  {
    if (!m_action.m_running)
      return false;
    {
      const Core::CScopedLock guard(m_action.m_stateLock);
      m_action.m_received = received;
      m_action.m_total = total;
    }
    if (m_action.m_progressParam != nullptr || m_action.m_maxProgressParam != nullptr)
      m_action.RequestUpdate();
    return m_action.m_running;
  }

private:
  CLoadURLAction& m_action;
};

CLoadURLAction::CLoadURLAction(SSettings settings) : m_settings(std::move(settings)) {}

CLoadURLAction::~CLoadURLAction()
{
  // The worker uses this object's members, so it must be joined before they are destroyed.
  StopRequest();
  CloseOutputFile(false);
}

void CLoadURLAction::SetCertificateAuthority(const std::string& file, const std::string& folder)
{
  // The worker reads these settings without a lock, so set them while no request is running.
  m_settings.request.caFile = file;
  m_settings.request.caFolder = folder;
}

bool CLoadURLAction::Connect(IAppModelConnect& model)
{
  Core::IMessageLog* log = GetMessageLog();
  if (m_settings.trackUndo)
  {
    // An id the model does not know gives null, and the gesture then goes without that action.
    auto action = [&](const char* id) -> DataModel::Objects::IConstAction* {
      Runtime::IDynamicObject* object = model.GetObject(id);
      return object != nullptr ? static_cast<DataModel::Objects::IConstAction*>(object->GetInterface(
                                     Runtime::TInterfaceTraits<DataModel::Objects::IConstAction>::GetInterfaceId()))
                               : nullptr;
    };
    m_beginCapture = action("gui.BeginCapture");
    m_endCapture = action("gui.EndCapture");
  }
  m_modelInvoker = model.GetThreadInvoker();
  if (m_settings.threaded)
    m_invoker = std::make_unique<System::CCancellableThreadInvoker>(m_modelInvoker);
  // The interface to ask for is deduced from the target pointer's type. An empty id gives null
  // without a lookup; only the URL string is required, and the other outputs are tested for null
  // where they are used.
  auto lookUp = [&]<class I>(const Core::CCharString& id, const char* kind, I*& target) {
    target = id.IsEmpty() ? nullptr : GetTypedObject<I>(model, id.GetString(), log, kind);
  };
  lookUp(m_settings.urlStringId, ObjectKinds::kString, m_urlString);
  lookUp(m_settings.bodyStringId, ObjectKinds::kString, m_bodyString);
  lookUp(m_settings.headersStringId, ObjectKinds::kString, m_headersString);
  lookUp(m_settings.urlOutStringId, ObjectKinds::kString, m_urlOutString);
  lookUp(m_settings.statusParamId, ObjectKinds::kParam, m_statusParam);
  lookUp(m_settings.cancelEventId, ObjectKinds::kEvent, m_cancelEvent);
  if (m_cancelEvent != nullptr)
    m_cancelEvent->AddListener(m_cancel);
  lookUp(m_settings.filePathStringId, ObjectKinds::kString, m_filePathString);
  lookUp(m_settings.progressParamId, ObjectKinds::kParam, m_progressParam);
  lookUp(m_settings.maxProgressParamId, ObjectKinds::kParam, m_maxProgressParam);
  return m_urlString != nullptr;
}

bool CLoadURLAction::StopRequest()
{
  // Clearing the flag comes first, so callbacks start refusing data; then the socket is shut,
  // which lets the join return soon. The invoker is replaced last because the worker posts through
  // it until it is joined.
  const bool wasRunning = m_running.exchange(false);
  m_transfer.Stop();
  if (m_worker)
    m_worker->Join();
  m_worker.reset();
  // Made anew: the old one drops the steps it still holds without running
  // them.
  if (m_invoker)
    m_invoker = std::make_unique<System::CCancellableThreadInvoker>(m_modelInvoker);
  return wasRunning;
}

void CLoadURLAction::Disconnect()
{
  // The finishing step was withdrawn with the others. Here the captures are closed without
  // publishing the rest or raising the finished event.
  if (StopRequest())
  {
    // The run can no longer end by itself: its gesture ends here.
    EndCaptures();
    if (m_endCapture != nullptr)
      m_endCapture->Execute();
  }
  m_invoker.reset();
  if (m_cancelEvent != nullptr)
    m_cancelEvent->RemoveListener(&m_cancel);
  // Cleared only after the worker is joined, since its callbacks test some of these pointers
  // without a lock.
  m_urlString = m_filePathString = nullptr;
  m_bodyString = m_headersString = m_urlOutString = nullptr;
  m_statusParam = m_progressParam = m_maxProgressParam = nullptr;
  m_cancelEvent = nullptr;
  m_beginCapture = m_endCapture = nullptr;
  m_modelInvoker = nullptr;
}

void CLoadURLAction::BeginCaptures()
{
  // The gesture opens before the single captures and closes after them in OnRequestFinished and
  // Disconnect, so they all lie inside it.
  if (m_beginCapture != nullptr)
    m_beginCapture->Execute();
  BeginUnlessCapturing(m_bodyString, m_begunBody);
  BeginUnlessCapturing(m_urlOutString, m_begunUrl);
  BeginUnlessCapturing(m_headersString, m_begunHeaders);
  BeginUnlessCapturing(m_statusParam, m_begunStatus);
  BeginUnlessCapturing(m_progressParam, m_begunProgress);
  BeginUnlessCapturing(m_maxProgressParam, m_begunMaxProgress);
}

void CLoadURLAction::EndCaptures()
{
  EndIfBegun(m_bodyString, m_begunBody);
  EndIfBegun(m_urlOutString, m_begunUrl);
  EndIfBegun(m_headersString, m_begunHeaders);
  EndIfBegun(m_statusParam, m_begunStatus);
  EndIfBegun(m_progressParam, m_begunProgress);
  EndIfBegun(m_maxProgressParam, m_begunMaxProgress);
}

void CLoadURLAction::Execute()
{
  // 1-2. A run still going ends first, with its captures and event.
  if (m_urlString == nullptr)
    return;
  // StopRequest has dropped the queued finishing step, so it is run directly; with the worker
  // already gone, it has nothing to join.
  if (StopRequest())
    OnRequestFinished();
  // 3. Nothing to fetch.
  const std::string url = ValueOf(m_urlString);
  if (url.empty())
    return;
  // 4-7. One gesture per request; a URL that names no http(s) scheme is
  // refused rather than guessed.
  BeginCaptures();
  // Copied here so that the worker need not read model strings, which may change during the
  // transfer.
  m_requestUrl = url;
  // A refused URL does not end the run here: ThreadExecute skips the transfer, and the request
  // finishes in the usual way with status 1.
  m_urlValid = ParseHttpUrl(url, m_url);
  m_outputPath = ValueOf(m_filePathString);
  {
    const Core::CScopedLock guard(m_stateLock);
    m_status = 0;
    m_headerText.clear();
    // Swapping with a temporary gives the memory back, which clear() need not do.
    std::string().swap(m_arrived);
    m_pastDeadline = false;
    m_responseUrl = url;
    m_received = 0;
    m_total = 0;
    m_updateAllowed = true;
  }
  ReleaseBody();
  // StopRequest above leaves the transfer stopped even when nothing was running; without the reset
  // Run would send no request.
  m_transfer.Reset();
  // Set before the worker starts, or the first callback would take the run for cancelled.
  m_running = true;
  // 8.
  if (!m_settings.threaded)
  {
    // Not threaded, the whole transfer and its steps are over when Execute returns.
    ThreadExecute();
    return;
  }
  m_worker = std::make_unique<System::CCommandThread>(&m_threadCommand, System::CCommandThread::ECommand::kBorrowed,
                                                      System::CCommandThread::EStart::kLater);
  m_worker->Start(-1.0f);
}

void CLoadURLAction::OpenOutputFile()
{
  m_partPath.clear();
  if (m_outputPath.empty())
    return;
  // Made in the output's own folder, so that the rename at the end stays within one file system.
  // For "/tmp/a.bin" the name is "/tmp/a.bin.part-" and six characters that mkstemp fills in.
  std::string pattern = m_outputPath + ".part-XXXXXX";
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0)
    return;
  // From here fclose also closes the descriptor; only when fdopen fails must it be closed by hand.
  m_partFile = ::fdopen(descriptor, "wb");
  if (m_partFile == nullptr)
  {
    ::close(descriptor);
    std::remove(pattern.c_str());
    return;
  }
  m_partPath = pattern;
}

void CLoadURLAction::CloseOutputFile(bool keep)
{
  if (m_partFile == nullptr)
    return;
  // Buffered bytes may reach the disk only now, so a failed close counts as a failed write and the
  // file is not kept.
  const bool written = std::fclose(m_partFile) == 0;
  m_partFile = nullptr;
  // The rename is tried only for a file that is wanted and fully written, and replaces an older
  // output in one step. In the other cases the temporary file is removed.
  if (!(keep && written && std::rename(m_partPath.c_str(), m_outputPath.c_str()) == 0))
    std::remove(m_partPath.c_str());
  m_partPath.clear();
}

void CLoadURLAction::ThreadExecute()
{
  SHttpOutcome outcome;
  if (m_urlValid)
  {
    OpenOutputFile();
    CTransferListener listener(*this);
    outcome = m_transfer.Run(m_url, m_settings.request, listener);
  }
  int status = 1;
  {
    const Core::CScopedLock guard(m_stateLock);
    m_pastDeadline = outcome.pastDeadline;
    // Overwrites a status already received: a 200 whose body breaks off ends as 1, and
    // OnRequestFinished shows that in place of the 200.
    if (!outcome.responded)
      m_status = 1;
    else if (m_urlOutString != nullptr)
      m_responseUrl = outcome.finalUrl;
    status = m_status;
  }
  // Done before the finishing step is posted, so the file is in place when the finished event is
  // raised. A whole 404 response drops the file, though its body still goes to the string; so does
  // a cancel, whatever the status.
  CloseOutputFile(outcome.responded && m_running && status >= 200 && status < 300);
  Post(m_finishedStep);
  // Frees what OpenSSL keeps for this thread, which is about to end; when not threaded, the thread
  // is the caller's and lives on.
  if (m_settings.threaded)
    OPENSSL_thread_stop();
}

void CLoadURLAction::Post(Core::ICommand& step)
{
  if (m_settings.threaded)
    m_invoker->InvokeAsync(&step, false);
  else
    step.Execute();
}

void CLoadURLAction::RequestUpdate()
{
  if (!m_settings.threaded)
  {
    UpdateOutputs();
    return;
  }
  bool allowed = false;
  {
    const Core::CScopedLock guard(m_stateLock);
    // Test and clear happen under one lock. Ten pieces that arrive before the model's thread gets
    // to run thus queue one update, not ten.
    allowed = m_updateAllowed;
    m_updateAllowed = false;
  }
  // At most one update waits; it publishes what has arrived when it runs.
  if (allowed)
    Post(m_updateStep);
}

void CLoadURLAction::OnResponse()
{
  int status = 0;
  std::string headers;
  {
    const Core::CScopedLock guard(m_stateLock);
    status = m_status;
    headers = m_headerText;
  }
  // Set outside the lock, so that whatever reacts to the new value does not hold up the worker.
  if (m_statusParam != nullptr)
    m_statusParam->SetValue(status);
  if (m_headersString != nullptr)
    m_headersString->SetValue(headers.c_str());
}

void CLoadURLAction::UpdateOutputs()
{
  std::string arrived;
  uint64_t received = 0;
  uint64_t total = 0;
  {
    const Core::CScopedLock guard(m_stateLock);
    // Allowed again in the same locked section that takes the bytes: a piece arriving afterwards
    // queues a new update and is not left behind.
    m_updateAllowed = true;
    arrived.swap(m_arrived);
    received = m_received;
    total = m_total;
  }
  if (m_bodyString != nullptr)
  {
    TakeArrivedBody(arrived);
    if (IsBodyPublicationDue())
      PublishBody();
  }
  // The maximum goes first, so the progress value does not pass it in between. With a total of 0
  // and 500 received, the maximum is 500.
  if (m_maxProgressParam != nullptr)
    m_maxProgressParam->SetValue(static_cast<double>(std::max(total, received)));
  if (m_progressParam != nullptr)
    m_progressParam->SetValue(static_cast<double>(received));
}

void CLoadURLAction::TakeArrivedBody(std::string& arrived)
{
  if (m_body.empty())
    m_body.swap(arrived);
  else
    AppendWithinLimit(m_body, arrived.data(), arrived.size(), m_settings.request.maxBodyBytes);
}

bool CLoadURLAction::IsBodyPublicationDue() const
{
  // Every publication copies the whole body into the string: a large body
  // is published again only once it has doubled, so that all the copies of
  // a fast transfer come to about twice the body, not one body per update.
  // The end of the run publishes the rest.
  constexpr size_t kAlwaysPublished = size_t{1} << 20;
  // After a publication at 3 MiB, a body of 5 MiB waits and one of 6 MiB is published.
  return m_body.size() <= kAlwaysPublished || m_body.size() >= 2 * m_publishedBodyBytes;
}

void CLoadURLAction::PublishBody()
{
  m_publishedBodyBytes = m_body.size();
  // What was found valid stays valid as bytes are added: only the rest is
  // checked again (from the start of a sequence cut at the last update).
  const auto begin = m_body.cbegin();
  const size_t ascii = EndOfASCII(m_body, m_validBodyBytes);
  const auto invalid = utf8::find_invalid(begin + static_cast<std::ptrdiff_t>(ascii), m_body.cend());
  // If the body is "ab" and the first byte of a two-byte character, this becomes 2; once the
  // second byte is there, the check restarts at 2 and reaches 4. That is why m_body keeps its raw
  // bytes and only the copy below is mended.
  m_validBodyBytes = static_cast<size_t>(invalid - begin);
  if (invalid == m_body.cend())
  {
    m_bodyString->SetValue(m_body.c_str());
    return;
  }
  std::string text;
  // A replacement mark takes three bytes and may stand for a single bad one, so the text can
  // outgrow the body; the extra room spares a reallocation when few are needed.
  text.reserve(m_body.size() + 16);
  text.append(begin, invalid);
  utf8::replace_invalid(invalid, m_body.cend(), std::back_inserter(text));
  m_bodyString->SetValue(text.c_str());
}

void CLoadURLAction::ReleaseBody()
{
  std::string().swap(m_body);
  // Both counts must fall with the body: a stale one would start the next check past the end of a
  // shorter body.
  m_validBodyBytes = 0;
  m_publishedBodyBytes = 0;
}

void CLoadURLAction::ReportDeadline() const
{
  Core::IMessageLog* log = GetMessageLog();
  if (log == nullptr)
    return;
  // Named without its user information, which may hold a password.
  const std::string url = m_urlValid ? m_url.Origin() + m_url.pathAndQuery : m_requestUrl;
  char seconds[32];
  std::snprintf(seconds, sizeof(seconds), "%g", m_settings.request.deadlineSeconds);
  const std::string text = "LoadURL: the transfer of \"" + url + "\" was stopped at its deadline of " + seconds +
                           " s; what had arrived is kept.";
  log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

void CLoadURLAction::OnRequestFinished()
{
  // The worker has queued its last step: joining makes its writes ours.
  if (m_worker && !m_worker->IsCurrentThread())
    m_worker->Join();
  int status = 0;
  bool pastDeadline = false;
  std::string responseUrl;
  {
    const Core::CScopedLock guard(m_stateLock);
    status = m_status;
    pastDeadline = m_pastDeadline;
    responseUrl = m_responseUrl;
  }
  // A failed run may have shown another status before it broke, and may have left bytes not yet
  // taken: both are brought up to date here.
  if (status == 1)
  {
    OnResponse();
    UpdateOutputs();
  }
  // An empty body too (a 204, a length of 0): the string then holds this
  // response's body, not the last one's.
  if (m_bodyString != nullptr && (m_body.size() != m_publishedBodyBytes || m_body.empty()))
    PublishBody();
  // The string holds the body now.
  ReleaseBody();
  if (pastDeadline)
    ReportDeadline();
  // Cleared before the finished event, so that its listeners already see no run in progress.
  m_running = false;
  // The response URL is empty when no redirection was followed; the requested one is then the
  // final one.
  if (m_urlOutString != nullptr)
    m_urlOutString->SetValue(!responseUrl.empty() ? responseUrl.c_str() : m_requestUrl.c_str());
  EndCaptures();
  if (m_settings.threaded)
    m_finished.Notify();
  if (m_endCapture != nullptr)
    m_endCapture->Execute();
}

void CLoadURLAction::OnCancel()
{
  // Does not wait for the worker: Run returns without a whole response, and the finishing step
  // that the worker posts closes the captures.
  m_running = false;
  m_transfer.Stop();
}

CLoadURLAction* CLoadURLActionFactory::CreateTypedAction(const Containers::IConstNamedAttributes& attributes)
{
  const char* urlStringId = attributes.GetValue("url_string_id");
  if (urlStringId == nullptr || *urlStringId == '\0')
  {
    if (GetMessageLog() != nullptr)
      GetMessageLog()->AddMessage(Core::IMessageLog::kError,
                                  "cannot create LoadURL action: url_string_id attribute is empty.", 0);
    return nullptr;
  }
  using Containers::IsAttributeFalse;
  using Containers::IsAttributeTrue;
  CLoadURLAction::SSettings settings;
  settings.urlStringId.SetString(urlStringId);
  settings.bodyStringId.SetString(attributes.GetValue("response_body_string_id"));
  // The negated tests leave an option on unless its attribute is false; following across hosts and
  // IPv6 stay off unless theirs is true.
  settings.threaded = !IsAttributeFalse(attributes, "threaded");
  settings.trackUndo = !IsAttributeFalse(attributes, "track_undo");
  settings.request.followRedirects = !IsAttributeFalse(attributes, "follow_redirects");
  settings.request.followAcrossOrigins = IsAttributeTrue(attributes, "follow_redirects_across_hosts");
  settings.request.ipv6 = IsAttributeTrue(attributes, "enable_ipv6");
  settings.request.connectTimeoutSeconds = Containers::GetDoubleAttribute(attributes, "timeout_seconds", 300);
  settings.headersStringId.SetString(attributes.GetValue("response_headers_string_id"));
  settings.statusParamId.SetString(attributes.GetValue("response_status_param_id"));
  settings.urlOutStringId.SetString(attributes.GetValue("response_url_string_id"));
  settings.filePathStringId.SetString(attributes.GetValue("response_file_path_id"));
  settings.cancelEventId.SetString(attributes.GetValue("cancel_event_id"));
  settings.progressParamId.SetString(attributes.GetValue("progress_param_id"));
  settings.maxProgressParamId.SetString(attributes.GetValue("max_progress_param_id"));
  // Nothing here keeps the pointer, so the caller owns the action.
  return new CLoadURLAction(std::move(settings));
}
} // namespace Korva::AppEngine::ModelActions
