#pragma once

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/Buffers/IConstBuffer.h"

namespace Korva::System {
// A system clipboard: byte data under named formats, a change count and the
// list of formats present. The caller deletes the buffers and iterators it is
// given.
class IClipboard
{
public:
  virtual bool Clear() = 0;
  // Adds (or replaces) the data of one format; other formats stay.
  virtual bool SetData(const void* data, int size, const char* format) = 0;
  virtual bool IsFormatAvailable(const char* format) = 0;
  // Changes whenever the clipboard's contents change; -1 when unknown.
  virtual int GetChangeCount() = 0;
  // A new buffer with the data of format, null when there is none.
  virtual Core::IConstBuffer* GetData(const char* format) = 0;
  // A new iterator over the format names present, each listed under the
  // name its data was stored with.
  virtual Containers::IConstValueIterator<const char*>* CreateFormatsIterator() = 0;
  virtual ~IClipboard() = default;
};
} // namespace Korva::System
