#pragma once

namespace Korva::Serialization {
class IDeSerialize;
class ISerialize;
class ITypeSerializable;

// Copies serializable objects to the clipboard as typed XML entries and pastes
// them back. An entry is typed by a kind that the application chooses (the
// sort of data) and a data type (an interface or class id), so a paste only
// offers itself where the data fits.
class IObjectClipboard
{
public:
  virtual bool Clear() = 0;
  // Copies with the object's class id, so that the object can be created
  // again; the data type defaults to that class id.
  virtual bool Copy(const ITypeSerializable& object, const char* dataType, const char* kind) = 0;
  // Copies the object's values only.
  virtual bool Copy(const ISerialize& object, const char* dataType, const char* kind) = 0;
  virtual bool CanPaste(const char* dataType, const char* kind) = 0;
  // Whether CreatePastedObject can make an object with this interface.
  virtual bool CanCreatePastedObject(const char* interfaceId, const char* kind) = 0;
  // Reads the first fitting entry into object.
  virtual bool Paste(IDeSerialize& object, const char* dataType, const char* kind) = 0;
  // A new object of the copied class seen through interfaceId, or null; the
  // caller owns it and reads its values with Paste.
  virtual void* CreatePastedObject(const char* interfaceId, const char* kind) = 0;
  virtual ~IObjectClipboard() = default;
};
} // namespace Korva::Serialization
