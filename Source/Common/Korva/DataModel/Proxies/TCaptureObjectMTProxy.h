#pragma once

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/Proxies/TConstCaptureObjectMTProxy.h"

#include <type_traits>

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
    const Core::CScopedLock guard(this->InvokerLock());
    const bool was = this->ExchangeShownCapturing(true);
    this->RunOnSource(m_beginOnSource);
    if (!was)
      this->BeginCaptureNotifier().Notify();
  }

  void EndCapture() override
  {
    const Core::CScopedLock guard(this->InvokerLock());
    const bool was = this->ExchangeShownCapturing(false);
    this->RunOnSource(m_endOnSource);
    if (was)
      this->EndCaptureNotifier().Notify();
  }

  // Numbers and texts are read back after the write, so a source that clamps
  // or trims shows its own value, not the one written; a value-changed
  // follows when either the written or the read-back value is a change.
  // The source is written also when nothing changed.
  void SetValue(Value value) override
  {
    const Core::CScopedLock notifying(this->InvokerLock());
    bool changed = false;
    {
      const Core::CScopedLock guard(this->ReaderLock());
      if (this->IsValueStale() && this->IsLive())
        this->RunOnSource(this->FetchValueCommand());
      changed = this->StoreIfChanged(value);
      m_readBackChanged = false;
      this->RunOnSource(m_writeOnSource);
      changed = changed || m_readBackChanged;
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
  // Source side. The source's notification of this write arrives on this
  // thread inside the scope and only marks the text stale; a change another
  // thread makes meanwhile marks the copy stale as usual. The stale mark is
  // cleared before the write, never after it, so that such a change keeps
  // its mark.
  // Function objects and custom values are not read back: the source's own
  // object is never the cached clone, so every write would count as a change.
  void WriteOnSource()
  {
    const typename Base::COwnWriteScope ownWrite(*this);
    this->ClearValueStale();
    m_writableSource.SetValue(this->GetCache().Get());
    if constexpr (kReadsBack)
      m_readBackChanged = this->StoreIfChanged(m_writableSource.GetValue());
  }

  void SetTextOnSource()
  {
    this->MarkTextStale();
    m_writableSource.SetValueFromText(this->GetTextCache().GetString());
  }

  void BeginOnSource() { m_writableSource.BeginCapture(); }
  void EndOnSource() { m_writableSource.EndCapture(); }

  static constexpr bool kReadsBack = std::is_same_v<Value, double> || std::is_same_v<Value, const char*>;

  I& m_writableSource;
  // Set by the write step on the source thread while the writer waits.
  bool m_readBackChanged = false;
  Core::TCommand<TCaptureObjectMTProxy> m_writeOnSource{this, &TCaptureObjectMTProxy::WriteOnSource};
  Core::TCommand<TCaptureObjectMTProxy> m_setTextOnSource{this, &TCaptureObjectMTProxy::SetTextOnSource};
  Core::TCommand<TCaptureObjectMTProxy> m_beginOnSource{this, &TCaptureObjectMTProxy::BeginOnSource};
  Core::TCommand<TCaptureObjectMTProxy> m_endOnSource{this, &TCaptureObjectMTProxy::EndOnSource};
};
} // namespace Korva::DataModel
