#pragma once

#include "Korva/Core/Events/CEventProviderWrapper.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace Korva::DataModel {
// A model object that stands for one of a list of objects of its kind, its
// target, chosen by an index: reads give the target's value, the info is a
// live copy of the target's, and the target's value and capture events reach
// the selector's listeners. Changing the index retargets and fires what keeps
// listeners consistent: value-changed always, and a begin- or end-capture
// when the capture state changes with the target, so that no listener sees
// a gesture begin without its end.
//
// I is the read-only interface it implements, CInfo its own info class and
// ItemI the interface of the listed objects (I itself, or the writable form
// for TCaptureObjectSelector). The items are not owned; a null item is no
// target. The index is −1 or 0..count (count selects nothing).
//
// No lock: the thread of the model runs every operation.
template <class I, class CInfo, class ItemI>
class TConstCaptureObjectSelector : public virtual I, public virtual Core::IDisconnect
{
public:
  using Value = decltype(std::declval<const I&>().GetValue());
  using IConstXInfo = std::remove_cvref_t<decltype(std::declval<const I&>().GetInfo())>;

  TConstCaptureObjectSelector() = default;
  TConstCaptureObjectSelector(const TConstCaptureObjectSelector&) = delete;
  TConstCaptureObjectSelector& operator=(const TConstCaptureObjectSelector&) = delete;
  // Lets go of the target as an index of −1 does, with its events.
  ~TConstCaptureObjectSelector() override { SetSelectedIndex(-1); }

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  Value GetValue() const override
  {
    if (const ItemI* target = GetTarget())
      return target->GetValue();
    return DefaultValue(m_info);
  }
  const IConstXInfo& GetInfo() const override { return m_info; }
  const IConstXInfo& GetObjectInfo() const override { return m_info; }
  char* GetValueAsText() const override
  {
    const ItemI* target = GetTarget();
    return target != nullptr ? target->GetValueAsText() : nullptr;
  }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override
  {
    const ItemI* target = GetTarget();
    return target != nullptr && target->IsCapturing();
  }

  // Appended; an item that becomes valid under the stored index is read at
  // once, its events and info follow from the next change of index.
  void AddObject(ItemI* item) { m_items.push_back(item); }
  // Clamped to −1..count.
  void SetSelectedIndex(int index)
  {
    const int count = static_cast<int>(m_items.size());
    int clamped = std::min(index, count);
    if (clamped < 0)
      clamped = -1;
    if (clamped == m_index)
      return;
    if (ItemI* old = GetTarget())
      old->GetInfo().GetChangeEvent().RemoveListener(&m_updateInfo);
    const bool wasCapturing = IsCapturing();
    m_index = clamped;
    Follow(GetTarget());
    UpdateInfo();
    if (wasCapturing)
    {
      m_valueChanged.Notify();
      if (!IsCapturing())
        m_endCapture.Notify();
    }
    else
    {
      if (IsCapturing())
        m_beginCapture.Notify();
      m_valueChanged.Notify();
    }
  }
  int GetSelectedIndex() const { return m_index; }
  bool IsTargetValid() const { return GetTarget() != nullptr; }

  // Leaves the target and the list without notifying; the info keeps its
  // last copy, but not the target's metadata, which it only borrowed and
  // which may go with the target.
  void Disconnect() override
  {
    if (ItemI* target = GetTarget())
      target->GetInfo().GetChangeEvent().RemoveListener(&m_updateInfo);
    Follow(nullptr);
    std::vector<ItemI*>().swap(m_items);
    m_index = -1;
    m_info.StoreMetadataSilently(nullptr, false);
  }

protected:
  ItemI* GetTarget() const
  {
    return m_index >= 0 && m_index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(m_index)]
                                                                       : nullptr;
  }

private:
  static Value DefaultValue(const CInfo& info)
  {
    if constexpr (requires { info.GetDefaultValue(); })
      return info.GetDefaultValue();
    else
      return info.GetDefault();
  }

  void Follow(ItemI* target)
  {
    m_valueChanged.SetSource(target != nullptr ? &target->GetValueChangedEvent() : nullptr);
    m_beginCapture.SetSource(target != nullptr ? &target->GetBeginCaptureEvent() : nullptr);
    m_endCapture.SetSource(target != nullptr ? &target->GetEndCaptureEvent() : nullptr);
    if (target != nullptr)
      target->GetInfo().GetChangeEvent().AddListener(m_updateInfo);
  }

  // One change notification of the own info per update.
  void UpdateInfo()
  {
    if (const ItemI* target = GetTarget())
    {
      const IConstXInfo& source = target->GetInfo();
      m_info.StoreMetadataSilently(source.GetMetadata(), /*owned=*/false);
      m_info.CopyFromWithoutMetadata(source);
    }
    else
    {
      const CInfo empty;
      m_info.CopyFrom(static_cast<const IConstXInfo&>(empty));
    }
  }

  Core::CEventProviderWrapper m_valueChanged;
  Core::CEventProviderWrapper m_beginCapture;
  Core::CEventProviderWrapper m_endCapture;
  CInfo m_info;
  Core::TCommand<TConstCaptureObjectSelector> m_updateInfo{this, &TConstCaptureObjectSelector::UpdateInfo};
  std::vector<ItemI*> m_items; // not owned
  int m_index = -1;
};

// The writable selector: writes and gestures go to the target, and do
// nothing without one. Only writable objects can be listed.
template <class WI, class I, class CInfo>
class TCaptureObjectSelector : public virtual WI, public TConstCaptureObjectSelector<I, CInfo, WI>
{
  using Base = TConstCaptureObjectSelector<I, CInfo, WI>;

public:
  using typename Base::Value;

  void BeginCapture() override
  {
    if (WI* target = this->GetTarget())
      target->BeginCapture();
  }
  void EndCapture() override
  {
    if (WI* target = this->GetTarget())
      target->EndCapture();
  }
  void SetValue(Value value) override
  {
    if (WI* target = this->GetTarget())
      target->SetValue(value);
  }
  void SetValueFromText(const char* text) override
  {
    if (WI* target = this->GetTarget())
      target->SetValueFromText(text);
  }
};
} // namespace Korva::DataModel
