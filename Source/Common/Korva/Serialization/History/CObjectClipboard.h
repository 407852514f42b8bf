#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Serialization/History/IObjectClipboard.h"

namespace Korva::System {
class IClipboard;
}

namespace Korva::Serialization {
// Builds the clipboard format name of an entry:
// "_VantrelAudio_-[" + kind + "]-" + type (a null part adds nothing).
void MakeClipboardType(const char* type, const char* kind, Core::CCharString& out);

// The object clipboard over a system clipboard (borrowed). An entry's text is
// a compact XML document with the root "ClipboardData" holding the object's
// values under "Data" and, for objects copied with their class, the class id
// under "DataType". Made on the stack around one operation.
class CObjectClipboard : public virtual IObjectClipboard
{
public:
  explicit CObjectClipboard(System::IClipboard& clipboard);
  ~CObjectClipboard() override = default;

  // The stream context handed to every document written or read (not
  // owned), so that the objects' serializers know why they are called.
  void SetContext(const void* context) { m_context = context; }

  bool Clear() override;
  bool Copy(const ITypeSerializable& object, const char* dataType, const char* kind) override;
  bool Copy(const ISerialize& object, const char* dataType, const char* kind) override;
  bool CanPaste(const char* dataType, const char* kind) override;
  bool CanCreatePastedObject(const char* interfaceId, const char* kind) override;
  bool Paste(IDeSerialize& object, const char* dataType, const char* kind) override;
  void* CreatePastedObject(const char* interfaceId, const char* kind) override;

private:
  class CDocument;

  bool CopyDocument(const char* classId, const ISerialize& object, const char* type, const char* kind);
  // The first format on the clipboard that fits, or empty.
  Core::CCharString FindFormat(const char* dataType, const char* kind);
  // Loads the text stored under format; false when there is none or it does
  // not parse.
  bool LoadEntry(const char* format, CDocument& document);

  System::IClipboard& m_clipboard;
  const void* m_context = nullptr;
};
} // namespace Korva::Serialization
