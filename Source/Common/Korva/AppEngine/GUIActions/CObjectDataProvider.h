#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/GUI/DragDropInterfaces.h"

namespace Korva::Runtime {
class IDynamicObject;
}

namespace Korva::AppEngine {
// How a model object travels on a clipboard, chosen by an applicative type:
// "system::text" as plain text (a string's value, a parameter's value as its
// converter writes it), "system::filepath" as a file URL (a string's value),
// anything else as a typed entry of the object clipboard in the format
// MakeObjectClipboardFormat names.
namespace ObjectClipboard {
inline constexpr const char kText[] = "system::text";
inline constexpr const char kFilePath[] = "system::filepath";
// "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}" followed by the object's data
// type id; the bare prefix without an object.
Core::CCharString MakeTypeTag(const Runtime::IDynamicObject* object);
// The clipboard format of an object under an applicative type.
Core::CCharString MakeFormat(const char* applicativeType, const Runtime::IDynamicObject* object);
// A one-format iterator, owned by the caller.
GUI::CFormatsIterator* CreateFormatIterator(const char* format);
} // namespace ObjectClipboard

// Puts one model object on a clipboard (copy actions, drag sources). The
// owner sets the texts before the object. Model thread.
class CObjectDataProvider : public virtual GUI::IClipboardDataProvider, public virtual Core::IDisconnect
{
public:
  GUI::CFormatsIterator* CreateFormatsIterator() override;
  // False for another format than the provider's (null: its own) or when
  // the object cannot travel under the applicative type.
  bool WriteData(System::IClipboard& clipboard, const char* format) override;
  void SetObject(Runtime::IDynamicObject* object);
  void ClearObject() { m_object = nullptr; }
  void Disconnect() override { ClearObject(); }
  // Whether WriteData would have something to put: the copy leaves the
  // clipboard alone otherwise.
  bool CanWrite() const;

  Core::CCharString copyContext;
  Core::CCharString applicativeType;

private:
  Runtime::IDynamicObject* m_object = nullptr; // not owned
  Core::CCharString m_format;
};
} // namespace Korva::AppEngine
