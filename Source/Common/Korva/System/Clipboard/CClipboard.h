#pragma once

#include "Korva/System/Clipboard/IClipboard.h"

namespace Korva::Platform {
class CPasteboard;
}

namespace Korva::System {
// The clipboard over a pasteboard: the process-wide general one for copy and
// paste, or a given one (the drag pasteboard of drag and drop). Format names
// that look like uniform type identifiers are pasteboard types as they stand;
// any other name is carried under a dynamic type made from it.
class CClipboard : public virtual IClipboard
{
public:
  // Null means the general pasteboard. The pasteboard is retained.
  explicit CClipboard(Platform::CPasteboard* pasteboard = nullptr);
  ~CClipboard() override;
  CClipboard(const CClipboard&) = delete;
  CClipboard& operator=(const CClipboard&) = delete;

  // The process-wide clipboard over the general pasteboard.
  static CClipboard& GetInstance();

  bool Clear() override;
  bool SetData(const void* data, int size, const char* format) override;
  bool IsFormatAvailable(const char* format) override;
  int GetChangeCount() override;
  Core::IConstBuffer* GetData(const char* format) override;
  Containers::IConstValueIterator<const char*>* CreateFormatsIterator() override;

private:
  Platform::CPasteboard* m_pasteboard;
};
} // namespace Korva::System
