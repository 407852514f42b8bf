#pragma once

#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"

namespace Korva::DataModel {
// Exposes one member of a structure that an owner returns by value (the width
// of a cell's size, the red part of a drawer's colour) as a parameter.
// Reading chains the owner's getter and the member's getter; without an
// owner or an accessor it reads the info's default. Info, events, capture and
// the text forms are those of the plain wrapper. No lock: used on the thread
// of its model.
template <class Owner, class IConstXInfo, class CXInfo, class TSub, typename TGet>
class TConstCaptureValueSubStructWrapper : public TConstCaptureValueWrapper<Owner, IConstXInfo, CXInfo, TGet>
{
  using Base = TConstCaptureValueWrapper<Owner, IConstXInfo, CXInfo, TGet>;

protected:
  using Converter = DefaultGetValueConverter<TGet, double, TGet>;

public:
  using Value = double;
  using OwnerGetter = TSub (Owner::*)() const;
  using MemberGetter = TGet (TSub::*)() const;

  TConstCaptureValueSubStructWrapper(Owner* owner, OwnerGetter ownerGetter, MemberGetter memberGetter,
                                     Core::IEventProvider* event = nullptr, Core::IConstCapture* capture = nullptr)
      : Base(owner, event, capture), m_memberGetter(memberGetter), m_ownerGetter(ownerGetter)
  {}

  double GetValue() const override
  {
    if (this->GetOwner() == nullptr || m_memberGetter == nullptr || m_ownerGetter == nullptr)
      return this->GetInfo().GetDefault();
    const TSub copy = (this->GetOwner()->*m_ownerGetter)();
    return Converter::ToValue((copy.*m_memberGetter)());
  }

protected:
  TSub ReadOwner() const { return (this->GetOwner()->*m_ownerGetter)(); }
  bool HasOwnerGetter() const { return m_ownerGetter != nullptr; }

private:
  MemberGetter m_memberGetter;
  OwnerGetter m_ownerGetter;
};

// The writable form: writing reads the structure, changes the one member on
// the copy and hands the whole copy back to the owner, so the other members
// stay as the owner had them. No comparison and no clamping here (the colour
// setters clamp themselves; SetValueFromText clamps to the info's range). The
// wrapper notifies only its own event: a given one is the owner's to fire.
// The capture is always the wrapper's own.
template <class Owner, class IConstXInfo, class CXInfo, class TSub, typename TGet, typename TSet>
class TCaptureValueSubStructWrapper : public TConstCaptureValueSubStructWrapper<Owner, IConstXInfo, CXInfo, TSub, TGet>,
                                      public virtual TICaptureObject<double, IConstXInfo>
{
  using Base = TConstCaptureValueSubStructWrapper<Owner, IConstXInfo, CXInfo, TSub, TGet>;

public:
  using OwnerSetter = void (Owner::*)(const TSub&);
  using MemberSetter = void (TSub::*)(TSet);

  TCaptureValueSubStructWrapper(Owner* owner, typename Base::OwnerGetter ownerGetter,
                                typename Base::MemberGetter memberGetter, OwnerSetter ownerSetter,
                                MemberSetter memberSetter, Core::IEventProvider* event = nullptr)
      : Base(owner, ownerGetter, memberGetter, event, nullptr), m_memberSetter(memberSetter),
        m_ownerSetter(ownerSetter), m_writableCapture(this->OwnCapture().get())
  {}

  void SetValue(double value) override
  {
    if (this->GetOwner() != nullptr && m_memberSetter != nullptr && m_ownerSetter != nullptr && this->HasOwnerGetter())
    {
      TSub copy = this->ReadOwner();
      (copy.*m_memberSetter)(DefaultGetValueConverter<TSet, double, TSet>::ToMember(value));
      (this->GetOwner()->*m_ownerSetter)(copy);
    }
    this->NotifyOwnEvent();
  }
  void SetValueFromText(const char* text) override { SetParamValueFromText(*this, text); }
  void BeginCapture() override { m_writableCapture->BeginCapture(); }
  void EndCapture() override { m_writableCapture->EndCapture(); }

  using Base::GetBeginCaptureEvent;
  using Base::GetEndCaptureEvent;
  using Base::GetInfo;
  using Base::GetObjectInfo;
  using Base::GetValue;
  using Base::GetValueAsText;
  using Base::GetValueChangedEvent;
  using Base::IsCapturing;

private:
  MemberSetter m_memberSetter;
  OwnerSetter m_ownerSetter;
  Core::ICapture* m_writableCapture;
};
} // namespace Korva::DataModel
