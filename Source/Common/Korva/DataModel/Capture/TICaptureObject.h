#pragma once

#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Values/TIValue.h"

namespace Korva::DataModel {
// An observable value with a capture state: the span of one user gesture.
template <typename T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture
{};

template <typename T>
class TICaptureValue : public virtual Core::TIValue<T>,
                       public virtual TIConstCaptureValue<T>,
                       public virtual Core::ICapture
{};

// A capture value that carries its info (name, description, metadata and the
// description of its kind) and a text form of its value. The value types in
// use: double with IConstParamInfo, const char* with IConstStringInfo, and
// references to const function objects or custom property values with the
// curve, surface and custom property infos.
template <typename T, class IConstXInfo>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T>
{
public:
  // Both return one and the same info.
  virtual const IConstXInfo& GetInfo() const = 0;
  virtual const IConstXInfo& GetObjectInfo() const = 0;
  // A new text that the caller frees with array delete.
  virtual char* GetValueAsText() const = 0;
};

template <typename T, class IConstXInfo>
class TICaptureObject : public virtual TIConstCaptureObject<T, IConstXInfo>, public virtual TICaptureValue<T>
{
public:
  virtual void SetValueFromText(const char* text) = 0;
};

// Capture objects that hold connections to other model objects (links,
// animations, samplers, builders): their owner disconnects them before the
// objects they are connected to go away.
template <typename T, class IConstXInfo>
class TIConstCaptureObjectWrapper : public virtual TIConstCaptureObject<T, IConstXInfo>,
                                    public virtual Core::IDisconnect
{};

template <typename T, class IConstXInfo>
class TICaptureObjectWrapper : public virtual TICaptureObject<T, IConstXInfo>,
                               public virtual TIConstCaptureObjectWrapper<T, IConstXInfo>
{};
} // namespace Korva::DataModel
