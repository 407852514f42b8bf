#pragma once

#include "Korva/Core/CScopedLock.h"
#include "Korva/DataModel/TConstCaptureObjectMTProxy.h"

namespace Korva::DataModel {
// The writable proxy: reads as the read-only one; writes run on the source
// thread and the caller waits for them.
template <class I, class IConst, class CXInfo>
class TCaptureObjectMTProxy : public virtual TICaptureObjectProxy<IConst, I>,
                              public TConstCaptureObjectMTProxy<IConst, CXInfo>
{
  using Base = TConstCaptureObjectMTProxy<IConst, CXInfo>;

public:
  using Value = typename Base::Value;

  TCaptureObjectMTProxy(I& source, System::IThreadInvoker* targetInvoker, System::IThreadInvoker* sourceInvoker)
      : Base(source, targetInvoker, sourceInvoker), m_writableSource(source)
  {}

  // The proxy shows the gesture at once; the source's own begin notification
  // then finds it shown and adds nothing.
  void BeginCapture() override
  {
    const bool was = this->ExchangeShownCapturing(true);
    this->RunOnSource(m_beginOnSource);
    if (!was)
      this->BeginCaptureNotifier().Notify();
  }

  void EndCapture() override
  {
    const bool was = this->ExchangeShownCapturing(false);
    this->RunOnSource(m_endOnSource);
    if (was)
      this->EndCaptureNotifier().Notify();
  }

  // The cache keeps the written value (a clamping source shows its own value
  // in the text, fetched anew on the next read). The source is written also
  // when nothing changed.
  void SetValue(Value value) override
  {
    bool changed = false;
    {
      const Core::CScopedLock guard(this->ReaderLock());
      if (this->IsValueStale() && this->IsLive())
        this->RunOnSource(this->FetchValueCommand());
      changed = this->StoreIfChanged(value);
      this->RunOnSource(m_writeOnSource);
    }
    if (changed)
      this->ValueChangedNotifier().Notify();
  }

  // The resulting source change reaches the listeners as any other.
  void SetValueFromText(const char* text) override
  {
    const Core::CScopedLock guard(this->ReaderLock());
    this->GetTextCache().SetString(text);
    this->RunOnSource(m_setTextOnSource);
  }

private:
  // Source thread. With relaying off the source's own notification of this
  // write only marks the copies stale; the pending mark it leaves is put back
  // as it was, since the writer notifies the proxy's listeners itself and a
  // later update must not fire the same change again.
  void WriteOnSource()
  {
    const bool relaying = this->ExchangeRelaying(false);
    const int32_t pending = this->ExchangeValuePending(0);
    m_writableSource.SetValue(this->GetCache().Get());
    this->ClearValueStale();
    (void)this->ExchangeValuePending(pending);
    (void)this->ExchangeRelaying(relaying);
  }

  void SetTextOnSource()
  {
    this->MarkTextStale();
    m_writableSource.SetValueFromText(this->GetTextCache().GetString());
  }

  void BeginOnSource() { m_writableSource.BeginCapture(); }
  void EndOnSource() { m_writableSource.EndCapture(); }

  I& m_writableSource;
  Core::TCommand<TCaptureObjectMTProxy> m_writeOnSource{this, &TCaptureObjectMTProxy::WriteOnSource};
  Core::TCommand<TCaptureObjectMTProxy> m_setTextOnSource{this, &TCaptureObjectMTProxy::SetTextOnSource};
  Core::TCommand<TCaptureObjectMTProxy> m_beginOnSource{this, &TCaptureObjectMTProxy::BeginOnSource};
  Core::TCommand<TCaptureObjectMTProxy> m_endOnSource{this, &TCaptureObjectMTProxy::EndOnSource};
};
} // namespace Korva::DataModel
