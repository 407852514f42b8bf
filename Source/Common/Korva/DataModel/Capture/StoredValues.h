#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Capture/ValueText.h"

#include <atomic>
#include <cstring>
#include <memory>

// How each kind of stored capture object keeps, compares and shows its value.
namespace Korva::DataModel {
// Exact equality; NaN never equals anything.
struct ParamFloatEquals
{
  bool operator()(double stored, double value) const { return stored == value; }
};
// The same pointer, or both non-null and equal by bytes.
struct StringEquals
{
  bool operator()(const char* stored, const char* value) const
  {
    return stored == value || (stored != nullptr && value != nullptr && std::strcmp(stored, value) == 0);
  }
};
// Function objects compare by identity: another object of the same behaviour
// is a change.
struct MathFunctionEquals
{
  bool operator()(const Math::IFunction* stored, const Math::IFunction& value) const { return stored == &value; }
};
struct MathBinaryFunctionEquals
{
  bool operator()(const Math::IBinaryFunction* stored, const Math::IBinaryFunction& value) const
  {
    return stored == &value;
  }
};
// The stored value's own comparison; false when nothing is stored.
struct DynamicPropertyValueEquals
{
  bool operator()(const Objects::IDynamicPropertyValue* stored, const Objects::IDynamicPropertyValue& value) const
  {
    return stored != nullptr && (stored == &value || stored->IsEqual(value));
  }
};

template <class IConstXInfo>
class TStoredValue;

template <>
class TStoredValue<Objects::IConstParamInfo>
{
public:
  using Value = double;
  static bool HasDefault(const Objects::IConstParamInfo&) { return true; }
  static double Default(const Objects::IConstParamInfo& info) { return info.GetDefault(); }
  static char* Text(const Objects::IConstParamInfo& info, double value) { return GetParamValueText(info, value); }
  static void SetFromText(ICaptureParam& object, const char* text) { SetParamValueFromText(object, text); }

  double Get() const { return m_value.load(std::memory_order_acquire); }
  bool Equals(double value) const { return ParamFloatEquals()(Get(), value); }
  void Store(double value) { m_value.store(value, std::memory_order_release); }

private:
  // Atomic so that a parameter shared between threads is read without its
  // owner's lock (the audio thread): a reader sees the old or the new value.
  // On the usual targets the load and store are plain moves.
  std::atomic<double> m_value{0.0};
};

template <>
class TStoredValue<Objects::IConstStringInfo>
{
public:
  using Value = const char*;
  // A fresh info has no default text, and then nothing is stored.
  static bool HasDefault(const Objects::IConstStringInfo& info) { return *info.GetDefault() != '\0'; }
  static const char* Default(const Objects::IConstStringInfo& info) { return info.GetDefault(); }
  static char* Text(const Objects::IConstStringInfo& info, const char* value)
  {
    return GetStringValueText(info, value);
  }
  static void SetFromText(ICaptureString& object, const char* text) { ForwardSetValue(object, text); }

  TStoredValue() = default;
  TStoredValue(const TStoredValue&) = delete;
  TStoredValue& operator=(const TStoredValue&) = delete;
  ~TStoredValue() { FreeHeapText(); }

  // May be null after a SetValue with null. Valid until the next Store.
  const char* Get() const { return m_text; }
  bool Equals(const char* value) const { return StringEquals()(m_text, value); }
  // value may point into the stored text.
  void Store(const char* value)
  {
    if (value == nullptr)
    {
      FreeHeapText();
      m_text = nullptr;
      return;
    }
    const size_t size = std::strlen(value) + 1;
    if (size > kInlineCapacity)
    {
      char* copy = new char[size];
      std::memcpy(copy, value, size);
      FreeHeapText();
      m_text = copy;
      return;
    }
    char* heapText = IsOnHeap() ? const_cast<char*>(m_text) : nullptr;
    std::memmove(m_inline, value, size);
    m_text = m_inline;
    delete[] heapText;
  }

private:
  // Short texts (names, most paths) sit in the object itself, beside the
  // fields a set reads: comparing the new value with them touches no other
  // memory, and storing one allocates nothing.
  static constexpr size_t kInlineCapacity = 64;

  bool IsOnHeap() const { return m_text != nullptr && m_text != m_inline; }
  void FreeHeapText()
  {
    if (IsOnHeap())
      delete[] m_text;
  }

  // m_inline, a new[] copy, or null.
  const char* m_text = nullptr;
  char m_inline[kInlineCapacity];
};

// Curves and surfaces: the function is held with an ownership flag; a set
// stores an owned clone, only constructors store a caller's pointer.
template <class Function, class IConstXInfo, class EqualFunctor>
class TStoredFunction
{
public:
  using Value = const Function&;
  static bool HasDefault(const IConstXInfo&) { return true; }
  static const Function& Default(const IConstXInfo& info) { return info.GetDefaultFunction(); }

  const Function& Get() const { return *m_function.Get(); }
  bool Equals(const Function& value) const { return EqualFunctor()(m_function.Get(), value); }
  void Store(const Function& value) { m_function.Set(value.Clone(), CHolder::Owned); }
  // Takes the pointer itself; the previous function is deleted when owned and
  // different.
  void StorePointer(const Function* function, bool owned)
  {
    m_function.Set(function, owned ? CHolder::Owned : CHolder::Borrowed);
  }
  bool IsSame(const Function* function) const { return m_function.Get() == function; }

private:
  using CHolder = Core::TOwnership<const Function>;
  CHolder m_function{nullptr, CHolder::Owned};
};

template <>
class TStoredValue<Objects::IConstCurveInfo>
    : public TStoredFunction<Math::IFunction, Objects::IConstCurveInfo, MathFunctionEquals>
{
public:
  static char* Text(const Objects::IConstCurveInfo& info, const Math::IFunction& value)
  {
    return GetCurveValueText(info, value);
  }
  static void SetFromText(ICaptureCurve&, const char*) {}
};

template <>
class TStoredValue<Objects::IConstSurfaceInfo>
    : public TStoredFunction<Math::IBinaryFunction, Objects::IConstSurfaceInfo, MathBinaryFunctionEquals>
{
public:
  static char* Text(const Objects::IConstSurfaceInfo& info, const Math::IBinaryFunction& value)
  {
    return GetSurfaceValueText(info, value);
  }
  static void SetFromText(ICaptureSurface&, const char*) {}
};

template <>
class TStoredValue<Objects::IConstCustomPropertyInfo>
{
public:
  using Value = const Objects::IDynamicPropertyValue&;
  static bool HasDefault(const Objects::IConstCustomPropertyInfo&) { return true; }
  static const Objects::IDynamicPropertyValue& Default(const Objects::IConstCustomPropertyInfo& info)
  {
    return info.GetDefaultValue();
  }
  static char* Text(const Objects::IConstCustomPropertyInfo& info, const Objects::IDynamicPropertyValue& value)
  {
    return GetCustomPropertyValueText(info, value);
  }
  static void SetFromText(ICaptureCustomProperty&, const char*) {}

  // The empty value while a value that could not clone itself is stored.
  const Objects::IDynamicPropertyValue& Get() const;
  bool Equals(const Objects::IDynamicPropertyValue& value) const
  {
    return DynamicPropertyValueEquals()(m_value.get(), value);
  }
  void Store(const Objects::IDynamicPropertyValue& value) { m_value.reset(value.Clone()); }
  // Takes an owned value (may be null).
  void StoreOwned(Objects::IDynamicPropertyValue* value) { m_value.reset(value); }
  const Objects::IDynamicPropertyValue* GetPointer() const { return m_value.get(); }

private:
  std::unique_ptr<Objects::IDynamicPropertyValue> m_value;
};
} // namespace Korva::DataModel
