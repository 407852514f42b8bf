#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Korva::Serialization {

// Prints the nodes of an XML document into one growing buffer, each call
// giving the bytes tinyxml2's XMLPrinter gives for the same call: saved
// presets and states keep the text they have always had, and the tests hold
// the two printers to the same output. The library's printer appends piece
// by piece through a call per fragment and looks at every byte of every
// name; here a name is one copy and a value one scan for the five bytes that
// need a reference, so printing costs about what copying the text costs.
//
// compact prints the whole document on one line; otherwise each element
// starts a line indented by four spaces a level, and an element holding text
// stays on its line. Texts are printed up to their end (the writer encodes
// NUL, so none holds one).
class CXmlPrinter
{
public:
  // expectedSize is the room taken at once (the document's text bytes are
  // a fair guess); the buffer grows past it as needed.
  CXmlPrinter(bool compact, size_t expectedSize);
  CXmlPrinter(const CXmlPrinter&) = delete;
  CXmlPrinter& operator=(const CXmlPrinter&) = delete;

  void PushByteOrderMark();
  void OpenElement(std::string_view name);
  void PushAttribute(std::string_view name, std::string_view value);
  void CloseElement();
  void PushText(std::string_view text, bool cdata);
  void PushComment(std::string_view comment);
  void PushDeclaration(std::string_view declaration);
  void PushUnknown(std::string_view markup);
  // Text printed beforehand on one line (CXmlWriteAhead), for compact
  // printing only: attributes right after OpenElement, then content.
  void PushPrintedAttributes(std::string_view printed);
  void PushPrintedContent(std::string_view printed);
  bool IsCompact() const { return m_compact; }

  // Whether text holds a byte printed as a reference (in an attribute's
  // value, or in a text).
  static bool HoldsReferencedByte(std::string_view text, bool attribute);
  // " name=\"value\"" as PushAttribute prints it, appended to out.
  static void PrintAttribute(std::string& out, std::string_view name, std::string_view value);

  // What was printed so far.
  std::string_view GetText() const { return {m_buffer.get(), m_size}; }
  // Hands the printed text over as a new[] array, NUL-terminated; the
  // printer is empty afterwards.
  std::unique_ptr<char[]> Release();

private:
  void PrepareForNewNode();
  void SealElementIfJustOpened();
  void PrintIndent(int depth);
  // text with '&', '<' and '>' (and in attributes also '"' and '\'') as
  // references.
  void PrintEscaped(std::string_view text, bool attribute);
  void Reserve(size_t more)
  {
    if (m_capacity - m_size < more)
      Grow(more);
  }
  void Grow(size_t more);
  void Append(std::string_view text)
  {
    // An empty text may have no bytes at all (a level written ahead with
    // nothing in it yet).
    if (text.empty())
      return;
    Reserve(text.size());
    std::memcpy(m_buffer.get() + m_size, text.data(), text.size());
    m_size += text.size();
  }
  void Append(char c)
  {
    Reserve(1);
    m_buffer[m_size++] = c;
  }

  // Always one byte longer than m_size, for Release's NUL.
  std::unique_ptr<char[]> m_buffer;
  size_t m_size = 0;
  size_t m_capacity = 0;
  // The names of the open elements, for their end tags.
  std::vector<std::string_view> m_open;
  int m_depth = 0;
  // The depth of the element whose text is being printed, or -1: its end tag
  // follows the text on the same line.
  int m_textDepth = -1;
  bool m_compact;
  bool m_elementJustOpened = false;
  bool m_firstElement = true;
};

} // namespace Korva::Serialization
