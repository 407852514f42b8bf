/*
 * Puts blocks of bytes on a pasteboard and reads them back, under format names that are translated
 * to pasteboard types on every access. Listing the formats translates the types back. The
 * clipboard holds a reference to its pasteboard from construction to destruction. Buffers and
 * iterators are handed out as new objects that it keeps no pointer to, so the caller has to delete
 * them.
 */
#include "Korva/System/Clipboard/CClipboard.h"

#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "Platform/AppKit/CPasteboard.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::System {
namespace {
// The pasteboard's bytes of one type, shared and never changed.
class CNSDataBuffer : public virtual Core::IConstBuffer
{
public:
  explicit CNSDataBuffer(Platform::CPasteboard::CData data) : m_data(std::move(data)) {}

  const void* GetData() const override { return m_data && !m_data->empty() ? m_data->data() : nullptr; }
  int GetSize() const override { return m_data ? static_cast<int>(m_data->size()) : 0; }

private:
  Platform::CPasteboard::CData m_data;
};

// The formats on the pasteboard when the iterator was made, each under the
// name its data was stored with.
class COSXClipboardFormatsIter : public virtual Containers::IConstValueIterator<const char*>
{
public:
  explicit COSXClipboardFormatsIter(std::vector<std::string> types) : m_types(std::move(types)) {}

  bool IsDone() const override { return m_index < 0; }
  void Close() override { SetIndex(-1); }
  void Start() override { SetIndex(0); }
  void Next() override
  {
    if (!IsDone())
      SetIndex(m_index + 1);
  }
  const char* GetCurrent() const override { return m_current.c_str(); }

private:
  // Every move goes through here, so index and name stay in step. With three types, Next from
  // index 2 asks for 3, which is out of range and becomes -1, the done state with an empty name.
  // The name is kept in a member because GetCurrent returns a pointer into it, valid only until
  // the next move.
  void SetIndex(int index)
  {
    m_index = index >= 0 && index < static_cast<int>(m_types.size()) ? index : -1;
    m_current = m_index < 0 ? std::string() : FormatName(m_types[static_cast<size_t>(m_index)]);
  }

  static std::string FormatName(const std::string& type)
  {
    std::unique_ptr<char[]> name(FromPasteboardType(type.c_str()));
    // A type without a format name is listed under its own.
    return name ? std::string(name.get()) : type;
  }

  std::vector<std::string> m_types;
  std::string m_current;
  int m_index = -1;
};

std::string PasteboardType(const char* format)
{
  std::unique_ptr<char[]> type(ToPasteboardType(format));
  return type.get();
}
} // namespace

CClipboard::CClipboard(Platform::CPasteboard* pasteboard)
    : m_pasteboard(pasteboard ? pasteboard : Platform::CPasteboard::GetGeneral())
{
  // Retained whether passed in or general, so the destructor can release without telling them
  // apart.
  m_pasteboard->Retain();
}

CClipboard::~CClipboard()
{
  m_pasteboard->Release();
}

CClipboard& CClipboard::GetInstance()
{
  static CClipboard instance;
  return instance;
}

bool CClipboard::Clear()
{
  m_pasteboard->ClearContents();
  return true;
}

bool CClipboard::SetData(const void* data, int size, const char* format)
{
  // Null data is fine for size 0. A negative size would become a huge size_t below.
  if (!format || size < 0 || (size > 0 && !data))
    return false;
  const std::string type = PasteboardType(format);
  m_pasteboard->AddType(type);
  return m_pasteboard->SetData(type, data, static_cast<size_t>(size));
}

bool CClipboard::IsFormatAvailable(const char* format)
{
  return format && m_pasteboard->HasType(PasteboardType(format));
}

int CClipboard::GetChangeCount()
{
  return m_pasteboard->GetChangeCount();
}

Core::IConstBuffer* CClipboard::GetData(const char* format)
{
  if (!format)
    return nullptr;
  Platform::CPasteboard::CData data = m_pasteboard->GetData(PasteboardType(format));
  // An empty block still yields a buffer, of size 0; null means there was no data.
  return data ? new CNSDataBuffer(std::move(data)) : nullptr;
}

Containers::IConstValueIterator<const char*>* CClipboard::CreateFormatsIterator()
{
  return new COSXClipboardFormatsIter(m_pasteboard->GetTypes());
}
} // namespace Korva::System
