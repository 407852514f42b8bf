#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/ModelActions/CHttpTransfer.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Korva::DataModel::Objects {
class IConstAction;
}
namespace Korva::System {
class CCancellableThreadInvoker;
class CCommandThread;
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::AppEngine::ModelActions {
// "LoadURL" / "LoadUrl": fetches a URL with an HTTP(S) GET and publishes the
// body into a string and/or a file, the status, the response headers, the
// final URL and the progress, as one undo step per request. Failures show as
// status 1 with whatever body had arrived; a transfer stopped at its
// deadline also says so in the action's message log, when it has one. The
// output file is written to a temporary file beside it and replaces it only
// after a 2xx response arrived whole.
//
// The body is held once on its way: the worker hands the bytes that arrived
// since the last update over to the model's thread (a swap, not a copy),
// which appends them to the one body it publishes from and frees it when the
// run ends; only a body that is not valid UTF-8 needs a second, mended copy
// while it is published. Neither buffer grows past the body limit, and a
// body past 1 MiB is published again only once it has doubled.
//
// Threads and locks:
// - The model's thread runs Connect, Execute, Disconnect, OnCancel and the
//   three queued steps (OnResponse, UpdateOutputs, OnRequestFinished), which
//   alone write model objects.
// - The worker runs ThreadExecute and the client's callbacks; it writes the
//   request state under m_stateLock and queues the steps through the
//   cancellable invoker, which Disconnect and a new Execute withdraw.
// - m_running is read by the callbacks without the lock; the model's thread
//   clears it and stops the transfer, which shuts its socket down at once.
class CLoadURLAction : public CBaseCustomAction
{
public:
  struct SSettings
  {
    Core::CCharString urlStringId, cancelEventId, bodyStringId, headersStringId, statusParamId, urlOutStringId,
        filePathStringId, progressParamId, maxProgressParamId;
    SHttpRequestOptions request;
    bool threaded = true;
    bool trackUndo = true;
  };

  explicit CLoadURLAction(SSettings settings);
  ~CLoadURLAction() override;

  void Execute() override;
  // True only when the URL string was found.
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  Core::IEventProvider* GetFinishedEvent() override { return m_settings.threaded ? &m_finished : nullptr; }
  bool HasRunInProgress() const override { return m_running.load(); }

  // Tests verify against certificates of their own.
  void SetCertificateAuthority(const std::string& file, const std::string& folder);
  void SetMaxBodyBytes(uint64_t bytes) { m_settings.request.maxBodyBytes = bytes; }
  void SetDeadline(double seconds) { m_settings.request.deadlineSeconds = seconds; }

private:
  class CTransferListener;

  void ThreadExecute();
  void OnResponse();
  void UpdateOutputs();
  void OnRequestFinished();
  void OnCancel();
  // Stops the worker and withdraws the steps it queued; true when a request
  // was running.
  bool StopRequest();
  // On the worker: queue the step (or run it at once when not threaded).
  void Post(Core::ICommand& step);
  void RequestUpdate();
  void BeginCaptures();
  void EndCaptures();
  // The temporary file beside the output; empty when it cannot be made.
  void OpenOutputFile();
  void CloseOutputFile(bool keep);
  // Model's thread: the arrived bytes joined to the body, and the body (its
  // invalid UTF-8 mended) set into the string.
  void TakeArrivedBody(std::string& arrived);
  bool IsBodyPublicationDue() const;
  void PublishBody();
  void ReleaseBody();
  void ReportDeadline() const;

  SSettings m_settings;

  // Bound by Connect; not owned.
  DataModel::IConstCaptureString* m_urlString = nullptr;
  DataModel::IConstCaptureString* m_filePathString = nullptr;
  DataModel::ICaptureString* m_bodyString = nullptr;
  DataModel::ICaptureString* m_headersString = nullptr;
  DataModel::ICaptureString* m_urlOutString = nullptr;
  DataModel::ICaptureParam* m_statusParam = nullptr;
  DataModel::ICaptureParam* m_progressParam = nullptr;
  DataModel::ICaptureParam* m_maxProgressParam = nullptr;
  Core::IEventProvider* m_cancelEvent = nullptr;
  DataModel::Objects::IConstAction* m_beginCapture = nullptr;
  DataModel::Objects::IConstAction* m_endCapture = nullptr;
  System::IThreadInvoker* m_modelInvoker = nullptr;
  std::unique_ptr<System::CCancellableThreadInvoker> m_invoker;

  // Which output captures this run began (model thread).
  bool m_begunBody = false, m_begunUrl = false, m_begunHeaders = false, m_begunStatus = false,
       m_begunProgress = false, m_begunMaxProgress = false;

  // Set by the model's thread before the worker starts; read by the worker.
  SHttpUrl m_url;
  bool m_urlValid = false;
  std::string m_requestUrl;
  std::string m_outputPath;
  std::string m_partPath;
  std::FILE* m_partFile = nullptr; // the worker's while it runs

  std::atomic<bool> m_running{false};
  CHttpTransfer m_transfer;

  mutable System::CCriticalSection m_stateLock;
  int m_status KORVA_GUARDED_BY(m_stateLock) = -1;
  std::string m_headerText KORVA_GUARDED_BY(m_stateLock);
  // The body bytes that arrived since the model's thread last took them.
  std::string m_arrived KORVA_GUARDED_BY(m_stateLock);
  bool m_pastDeadline KORVA_GUARDED_BY(m_stateLock) = false;
  std::string m_responseUrl KORVA_GUARDED_BY(m_stateLock);
  uint64_t m_received KORVA_GUARDED_BY(m_stateLock) = 0;
  uint64_t m_total KORVA_GUARDED_BY(m_stateLock) = 0;
  bool m_updateAllowed KORVA_GUARDED_BY(m_stateLock) = true;

  // The model's thread only: the body received so far, how many of its
  // first bytes are known to be valid UTF-8, and how many the string shows.
  std::string m_body;
  size_t m_validBodyBytes = 0;
  size_t m_publishedBodyBytes = 0;

  Core::TCommand<CLoadURLAction> m_threadCommand{this, &CLoadURLAction::ThreadExecute};
  Core::TCommand<CLoadURLAction> m_responseStep{this, &CLoadURLAction::OnResponse};
  Core::TCommand<CLoadURLAction> m_updateStep{this, &CLoadURLAction::UpdateOutputs};
  Core::TCommand<CLoadURLAction> m_finishedStep{this, &CLoadURLAction::OnRequestFinished};
  Core::TCommand<CLoadURLAction> m_cancel{this, &CLoadURLAction::OnCancel};
  std::unique_ptr<System::CCommandThread> m_worker;
  Core::CEventProvider m_finished;
};

class CLoadURLActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CLoadURLActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return CreateTypedAction(attributes);
  }
  // Null, with an error to the factory's log, without "url_string_id".
  CLoadURLAction* CreateTypedAction(const Containers::IConstNamedAttributes& attributes);
};
} // namespace Korva::AppEngine::ModelActions
