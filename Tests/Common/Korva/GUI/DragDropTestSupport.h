#pragma once

// A text drag source and a text drop target over the toolkit's bases, for
// the drag and drop tests: the source offers one text and records how its
// drags ended; the target takes text (checking that it is there and not
// over a size) with the operations it is given.
#include "Korva/Containers/TStdConstValueIterator.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/CDragDropSourceBase.h"
#include "Korva/GUI/CDragDropTargetBase.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::GUI::Testing {
using CFormatNames = std::vector<const char*>;

inline CFormatsIterator* IterateFormatNames(const CFormatNames& names)
{
  return new Containers::TStdConstValueIterator<const char*, CFormatNames>(&names);
}

class CTextProvider : public IClipboardDataProvider
{
public:
  explicit CTextProvider(std::string text) : m_text(std::move(text)) {}
  CFormatsIterator* CreateFormatsIterator() override { return IterateFormatNames(m_formats); }
  bool WriteData(System::IClipboard& clipboard, const char*) override
  {
    return System::SetClipboardText(clipboard, m_text.c_str());
  }

private:
  std::string m_text;
  CFormatNames m_formats{System::GetTextClipboardFormat()};
};

class CTextReceiver : public IClipboardDataReceiver
{
public:
  static constexpr int kMaxBytes = 4096;
  CFormatsIterator* CreateFormatsIterator() override { return IterateFormatNames(m_formats); }
  bool CanReceive(System::IClipboard& clipboard) override { return System::HasClipboardText(clipboard); }
  bool Receive(System::IClipboard& clipboard) override
  {
    std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData(System::GetTextClipboardFormat()));
    if (!data || data->GetSize() > kMaxBytes)
      return false;
    received.emplace_back(static_cast<const char*>(data->GetData()), static_cast<size_t>(data->GetSize()));
    return true;
  }
  std::vector<std::string> received;

private:
  CFormatNames m_formats{System::GetTextClipboardFormat()};
};

// Takes dropped files, keeping each one's path as the clipboard reads it.
class CFileReceiver : public IClipboardDataReceiver
{
public:
  CFormatsIterator* CreateFormatsIterator() override { return IterateFormatNames(m_formats); }
  bool CanReceive(System::IClipboard& clipboard) override { return System::HasClipboardFileURL(clipboard); }
  bool Receive(System::IClipboard& clipboard) override
  {
    char* path = nullptr;
    if (!System::GetClipboardFileURL(clipboard, path) || path == nullptr)
      return false;
    received.emplace_back(path);
    delete[] path;
    return true;
  }
  std::vector<std::string> received;

private:
  CFormatNames m_formats{System::GetFileURLClipboardFormat()};
};

// A source of one text whose drags end are logged ("end:<operation>"),
// moves included ("moved").
class CTextSource : public CDragDropSourceBase
{
public:
  CTextSource(std::string text, int allowed) : m_provider(std::move(text))
  {
    AddDataProvider(&m_provider);
    SetAllowedOperations(allowed);
    AddMoveListener(&m_moved);
  }
  void EndDrag(int operation) override
  {
    log.push_back("end:" + std::to_string(operation));
    CDragDropSourceBase::EndDrag(operation);
  }
  std::vector<std::string> log;

private:
  void OnMoved() { log.push_back("moved"); }
  CTextProvider m_provider;
  Core::TCommand<CTextSource> m_moved{this, &CTextSource::OnMoved};
};

// A red 40 x 20 picture for the drags.
class CDragPicture : public Graphics::C2DGraphicsBase
{
public:
  CDragPicture() { SetSize(Core::C2DSize(40, 20)); }
  void Draw(Graphics::IDrawSurface& surface) override
  {
    surface.GetSource().SetRGB(0.8, 0.1, 0.1);
    surface.GetPath().Rectangle(0, 0, 40, 20);
    surface.FillPath();
  }
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return false; }
};

class CTextTarget : public CDragDropTargetBase
{
public:
  explicit CTextTarget(int operations) { AddReceiver(&receiver, operations); }
  CTextReceiver receiver;
};

class CFileTarget : public CDragDropTargetBase
{
public:
  explicit CFileTarget(int operations) { AddReceiver(&receiver, operations); }
  CFileReceiver receiver;
};
} // namespace Korva::GUI::Testing
