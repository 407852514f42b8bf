/*
 * Reads clipboard data into one model object, or tests whether that would work, through one shared
 * path. CanReceive and Receive both call Take, which picks the text, file path or object reader by
 * the applicative type; the apply flag alone decides whether the object is changed. Receive adds
 * the object's capture and the model sleep around this, while the test runs without either. The
 * applicative type has to be set before SetObject, which derives the offered format from it.
 */
#include "Korva/AppEngine/GUIActions/CObjectDataReceiver.h"

#include "Korva/AppEngine/GUIActions/CObjectDataProvider.h"
#include "Korva/AppEngine/GUIActions/CObjectFileLoader.h"
#include "Korva/AppEngine/ObjectFiles/ObjectFiles.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Serialization/History/CObjectClipboard.h"
#include "Korva/Serialization/Streams/CReadDataStreamAttribute.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"

#include <cstring>
#include <memory>

namespace Korva::AppEngine::GUIActions {
namespace {
// Reads the object's value from "content" and its metadata from
// "content.meta"; a refused value leaves the object as it was.
class CModelObjectDeserializer : public virtual Serialization::IDeSerialize
{
public:
  // Holds references only, so the object and its value interface must outlive the deserializer;
  // TakeObject uses it within a single call.
  CModelObjectDeserializer(Runtime::IDynamicObject& object, Serialization::IValueDeSerialize& value)
      : m_object(object), m_value(value)
  {}
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    return ReadObjectContentOrKeep(m_object, m_value, stream);
  }

private:
  Runtime::IDynamicObject& m_object;
  Serialization::IValueDeSerialize& m_value;
};

template <class I>
I* Face(Runtime::IDynamicObject& object)
{
  return static_cast<I*>(object.GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()));
}
} // namespace

GUI::CFormatsIterator* CObjectDataReceiver::CreateFormatsIterator()
{
  return ObjectClipboard::CreateFormatIterator(m_format.GetString());
}

// With a null object a format is still built, but Take refuses until an object is set.
void CObjectDataReceiver::SetObject(Runtime::IDynamicObject* object)
{
  m_object = object;
  m_format = ObjectClipboard::MakeFormat(applicativeType.GetString(), object);
}

bool CObjectDataReceiver::CanReceive(System::IClipboard& clipboard)
{
  return Take(clipboard, false);
}

bool CObjectDataReceiver::Receive(System::IClipboard& clipboard)
{
  if (m_object == nullptr)
    return false;
  // The order matters: locals are destroyed in reverse, so the model wakes first and the capture
  // ends last, which keeps both changes of the alive parameter inside the capture.
  const CObjectCapture capture(*m_object);
  const CModelSleep sleep(m_alive);
  return Take(clipboard, true);
}

bool CObjectDataReceiver::Take(System::IClipboard& clipboard, bool apply)
{
  if (m_object == nullptr)
    return false;
  const char* type = applicativeType.GetString();
  if (std::strcmp(type, ObjectClipboard::kText) == 0)
    return TakeText(clipboard, apply);
  if (std::strcmp(type, ObjectClipboard::kFilePath) == 0)
    return TakeFilePath(clipboard, apply);
  return TakeObject(clipboard, apply);
}

bool CObjectDataReceiver::TakeText(System::IClipboard& clipboard, bool apply)
{
  char* text = nullptr;
  if (!System::GetClipboardText(clipboard, text) || text == nullptr)
    return false;
  // Owns the buffer from here on, so each of the returns below frees it.
  std::unique_ptr<char[]> owned(text);
  // The string interface is tried first, as in WriteData, so an object offering both takes the raw
  // text and no number is parsed.
  if (auto* string = Face<DataModel::ICaptureString>(*m_object))
  {
    if (apply)
      string->SetValue(text);
    return true;
  }
  auto* param = Face<DataModel::ICaptureParam>(*m_object);
  if (param == nullptr || param->GetInfo().GetValueToText() == nullptr)
    return false;
  double value = 0;
  // Parsing happens before apply is looked at, so a mere test refuses the same text as a real
  // paste, and a failed parse never reaches SetValue.
  if (!param->GetInfo().GetValueToText()->TextToValue(text, value))
    return false;
  if (apply)
    param->SetValue(value);
  return true;
}

bool CObjectDataReceiver::TakeFilePath(System::IClipboard& clipboard, bool apply)
{
  auto* string = Face<DataModel::ICaptureString>(*m_object);
  char* path = nullptr;
  // The string is checked first, so the clipboard is not asked for a path, and no buffer has to be
  // freed, when the object cannot take one.
  if (string == nullptr || !System::GetClipboardFileURL(clipboard, path) || path == nullptr)
    return false;
  std::unique_ptr<char[]> owned(path);
  if (apply)
    string->SetValue(path);
  return true;
}

bool CObjectDataReceiver::TakeObject(System::IClipboard& clipboard, bool apply)
{
  auto* value = Face<Serialization::IValueDeSerialize>(*m_object);
  if (value == nullptr)
    return false;
  Serialization::CObjectClipboard objects(clipboard);
  Containers::CNamedAttributes context;
  // The attribute is left out when there is no paste context, so it is absent and not present with
  // an empty value.
  if (!pasteContext.IsEmpty())
    context.SetValue("ApplicativeContext", pasteContext.GetString());
  objects.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&context));
  const Core::CCharString tag = ObjectClipboard::MakeTypeTag(m_object);
  const char* kind = applicativeType.IsEmpty() ? nullptr : applicativeType.GetString();
  // The test stops here with the same tag and kind that Paste gets below, and no deserializer is
  // built.
  if (!apply)
    return objects.CanPaste(tag.GetString(), kind);
  CModelObjectDeserializer deserializer(*m_object, *value);
  return objects.Paste(deserializer, tag.GetString(), kind);
}
} // namespace Korva::AppEngine::GUIActions
