#pragma once

#include "Korva/Core/Values/CCapture.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/Capture/DefaultGetValueConverter.h"
#include "Korva/DataModel/Capture/StoredValues.h"

#include <memory>
#include <type_traits>

namespace Korva::DataModel {
// The model value type of an info: double for parameters, a text for strings.
template <class IConstXInfo>
using TWrapperValue = typename TStoredValue<IConstXInfo>::Value;

// Makes a getter of an ordinary object observable as a read-only capture
// object. The info is the wrapper's own, filled by its creator; with a null
// owner the wrapper reads the info's default. Without a given event provider
// or capture it uses its own. No lock: used on the thread of its model.
template <class Owner, class IConstXInfo, class CXInfo, typename TGet,
          class Converter = DefaultGetValueConverter<TGet, TWrapperValue<IConstXInfo>, TWrapperValue<IConstXInfo>>>
class TConstCaptureValueWrapper : public virtual TIConstCaptureObject<TWrapperValue<IConstXInfo>, IConstXInfo>
{
public:
  using Value = TWrapperValue<IConstXInfo>;
  using Getter = TGet (Owner::*)();
  using ConstGetter = TGet (Owner::*)() const;

  // The getter may be a const or a non-const member function.
  TConstCaptureValueWrapper(Owner* owner, Getter getter, Core::IEventProvider* event = nullptr,
                            Core::IConstCapture* capture = nullptr)
      : TConstCaptureValueWrapper(owner, event, capture)
  {
    m_getter = getter;
  }
  TConstCaptureValueWrapper(Owner* owner, ConstGetter getter, Core::IEventProvider* event = nullptr,
                            Core::IConstCapture* capture = nullptr)
      : TConstCaptureValueWrapper(owner, event, capture)
  {
    m_constGetter = getter;
  }
  TConstCaptureValueWrapper(const TConstCaptureValueWrapper&) = delete;
  TConstCaptureValueWrapper& operator=(const TConstCaptureValueWrapper&) = delete;
  ~TConstCaptureValueWrapper() override = default;

  Core::IEventProvider& GetValueChangedEvent() override { return *m_event; }
  Value GetValue() const override
  {
    if (m_owner == nullptr || (m_getter == nullptr && m_constGetter == nullptr))
      return m_info.GetDefault();
    return Converter::ToValue(m_getter != nullptr ? (m_owner->*m_getter)() : (m_owner->*m_constGetter)());
  }
  const IConstXInfo& GetInfo() const override { return m_info; }
  const IConstXInfo& GetObjectInfo() const override { return m_info; }
  char* GetValueAsText() const override { return TStoredValue<IConstXInfo>::Text(m_info, this->GetValue()); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_capture->GetBeginCaptureEvent(); }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_capture->GetEndCaptureEvent(); }
  bool IsCapturing() const override { return m_capture->IsCapturing(); }

  // The creator's write access to the info.
  CXInfo& GetWritableInfo() { return m_info; }

protected:
  TConstCaptureValueWrapper(Owner* owner, Core::IEventProvider* event, Core::IConstCapture* capture)
      : m_owner(owner), m_event(event), m_capture(capture)
  {
    if (m_event == nullptr)
    {
      m_ownEvent = std::make_unique<Core::CEventProvider>();
      m_event = m_ownEvent.get();
    }
    if (m_capture == nullptr)
    {
      m_ownCapture = std::make_unique<Core::CCapture>();
      m_capture = m_ownCapture.get();
    }
  }

  Owner* GetOwner() const { return m_owner; }
  // Notifies only the wrapper's own event: a given one is its giver's.
  void NotifyOwnEvent()
  {
    if (m_ownEvent != nullptr)
      m_ownEvent->Notify();
  }
  std::unique_ptr<Core::CCapture>& OwnCapture() { return m_ownCapture; }

private:
  CXInfo m_info;
  Owner* m_owner; // not owned, may be null
  Getter m_getter = nullptr;
  ConstGetter m_constGetter = nullptr;
  Core::IEventProvider* m_event;
  Core::IConstCapture* m_capture;
  std::unique_ptr<Core::CEventProvider> m_ownEvent;
  std::unique_ptr<Core::CCapture> m_ownCapture;
};

// The writable form: a setter as well. SetValue neither compares nor clamps;
// SetValueFromText of a parameter clamps to the info's range.
template <class Owner, class IConstXInfo, class CXInfo, typename TGet, typename TSet,
          class Converter = DefaultGetValueConverter<TGet, TWrapperValue<IConstXInfo>, TSet>>
class TCaptureValueWrapper : public TConstCaptureValueWrapper<Owner, IConstXInfo, CXInfo, TGet, Converter>,
                             public virtual TICaptureObject<TWrapperValue<IConstXInfo>, IConstXInfo>
{
  using Base = TConstCaptureValueWrapper<Owner, IConstXInfo, CXInfo, TGet, Converter>;

public:
  using Value = TWrapperValue<IConstXInfo>;
  using Setter = void (Owner::*)(TSet);

  // Getter: a const or non-const member function returning TGet.
  template <typename Getter>
  TCaptureValueWrapper(Owner* owner, Getter getter, Setter setter, Core::IEventProvider* event = nullptr,
                       Core::ICapture* capture = nullptr)
      : Base(owner, getter, event, capture), m_setter(setter),
        m_writableCapture(capture != nullptr ? capture : this->OwnCapture().get())
  {}

  void SetValue(Value value) override
  {
    if (this->GetOwner() != nullptr)
      (this->GetOwner()->*m_setter)(Converter::ToMember(value));
    this->NotifyOwnEvent();
  }
  void BeginCapture() override { m_writableCapture->BeginCapture(); }
  void EndCapture() override { m_writableCapture->EndCapture(); }
  void SetValueFromText(const char* text) override { TStoredValue<IConstXInfo>::SetFromText(*this, text); }

  // Both bases answer these; the wrapper's come from the read-only base.
  using Base::GetBeginCaptureEvent;
  using Base::GetEndCaptureEvent;
  using Base::GetInfo;
  using Base::GetObjectInfo;
  using Base::GetValue;
  using Base::GetValueAsText;
  using Base::GetValueChangedEvent;
  using Base::IsCapturing;

private:
  Setter m_setter;
  Core::ICapture* m_writableCapture;
};
} // namespace Korva::DataModel
