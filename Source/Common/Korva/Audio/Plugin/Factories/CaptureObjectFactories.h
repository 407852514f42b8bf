#pragma once

#include "Korva/Audio/DSP/FilterBase/IFilterProperties.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/Values/TIValueFactory.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/DataModel/Capture/StoredValues.h"

// Capture object factories: objects that look like capture objects but never
// lend their value out. A reader gets a fresh copy made under a lock shared
// by all factories of one side, so a value another thread replaces is read
// safely from any thread.

namespace Korva::DataModel {

// What a kind of value is, copied, freed and compared as, keyed by its
// read-only info interface.
template <class IConstXInfo>
struct TCaptureFactoryKind;

template <>
struct TCaptureFactoryKind<Objects::IConstStringInfo>
{
  using Info = Objects::CStringInfo;
  using Object = const char;
  using Created = char*;
  using Argument = const char*;
  using Item = Audio::DSP::TextItem;
  static constexpr bool kIsText = true;
  static Created Copy(Argument value) { return value != nullptr ? CoreUtilities::DuplicateString(value) : nullptr; }
  static void Free(const char* value) { delete[] value; }
  static bool Equal(const char* held, Argument value) { return StringEquals()(held, value); }
  static void InitInfo(Info& info, const Objects::IConstStringInfo& source) { info.CopyFromWithoutMetadata(source); }
};

// The three object kinds share their rules.
template <class IConstXInfo, class XInfo, class X, class Equality, class XItem>
struct TObjectCaptureFactoryKind
{
  using Info = XInfo;
  using Object = X;
  using Created = X*;
  using Argument = const X&;
  using Item = XItem;
  static constexpr bool kIsText = false;
  static Created Copy(Argument value) { return value.Clone(); }
  static void Free(const X* value) { delete value; }
  static bool Equal(const X* held, Argument value) { return Equality()(held, value); }
  static void InitInfo(Info& info, const IConstXInfo& source) { info.CopyFromWithoutMetadata(source); }
};

template <>
struct TCaptureFactoryKind<Objects::IConstCurveInfo>
    : TObjectCaptureFactoryKind<Objects::IConstCurveInfo, Objects::CCurveInfo, Math::IFunction, MathFunctionEquals,
                                Audio::DSP::CurveItem>
{};

template <>
struct TCaptureFactoryKind<Objects::IConstSurfaceInfo>
    : TObjectCaptureFactoryKind<Objects::IConstSurfaceInfo, Objects::CSurfaceInfo, Math::IBinaryFunction,
                                MathBinaryFunctionEquals, Audio::DSP::SurfaceItem>
{};

template <>
struct TCaptureFactoryKind<Objects::IConstCustomPropertyInfo>
    : TObjectCaptureFactoryKind<Objects::IConstCustomPropertyInfo, Objects::CCustomPropertyInfo,
                                Objects::IDynamicPropertyValue, DynamicPropertyValueEquals,
                                Audio::DSP::CustomPropertyItem>
{};

template <class IConstXInfo>
class TIConstCaptureValueFactory
    : public virtual Core::TIConstValueFactory<typename TCaptureFactoryKind<IConstXInfo>::Created>,
      public virtual Core::IConstCapture
{};

template <class IConstXInfo>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<IConstXInfo>
{
public:
  virtual const IConstXInfo& GetInfo() const = 0;
  virtual const IConstObjectInfo& GetObjectInfo() const = 0;
  // A new[] text: the held text for strings, the info's name for the others.
  virtual char* GetValueAsText() const = 0;
};

template <class IConstXInfo>
class TICaptureValueFactory : public virtual Core::TIValueFactory<typename TCaptureFactoryKind<IConstXInfo>::Created,
                                                                  typename TCaptureFactoryKind<IConstXInfo>::Argument>,
                              public virtual TIConstCaptureValueFactory<IConstXInfo>,
                              public virtual Core::ICapture
{};

template <class IConstXInfo>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<IConstXInfo>,
                               public virtual TICaptureValueFactory<IConstXInfo>
{
public:
  // Strings: SetValue; the other kinds: nothing.
  virtual void SetValueFromText(const char* text) = 0;
};

} // namespace Korva::DataModel
