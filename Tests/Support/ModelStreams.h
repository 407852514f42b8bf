#pragma once

#include "Support/IncrementalStreamView.h"
#include "Support/TestFolder.h"

#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Writing values into one of the system's streams and reading them back from
// a reloaded copy: an XML document saved to text and parsed again, or a
// memory object packed into its binary blob and unpacked again.
namespace Korva::Testing {
enum class EStreamForm
{
  kXml,
  kBinary
};

inline const char* FormName(EStreamForm form)
{
  return form == EStreamForm::kXml ? "xml" : "binary";
}

using CWrite = std::function<bool(Serialization::IWriteDataStream&)>;
using CRead = std::function<bool(const Serialization::IReadDataStream&)>;

// A written stream in its saved form, read back as many times as asked.
class CSavedStream
{
public:
  // context (borrowed, may be null) is the context of both sides.
  CSavedStream(EStreamForm form, const CWrite& write, const void* context = nullptr) : m_form(form), m_context(context)
  {
    if (form == EStreamForm::kXml)
    {
      Serialization::CXmlDataObject document("Preset");
      document.SetContext(context);
      m_written = write(document);
      char* text = nullptr;
      EXPECT_TRUE(document.SaveToString(text));
      m_xml = text != nullptr ? text : "";
      delete[] text;
      return;
    }
    Serialization::CMemDataObject object(context);
    m_written = write(object);
    m_blob.resize(object.GetBinarySize());
    uint64_t size = m_blob.size();
    EXPECT_TRUE(object.WriteBinary(m_blob.data(), size));
  }

  bool WasWritten() const { return m_written; }
  const std::string& GetXml() const { return m_xml; }

  // The result of read over the reloaded stream; incremental makes every
  // level of it say so.
  bool Read(const CRead& read, bool incremental = false) const
  {
    if (m_form == EStreamForm::kXml)
    {
      Serialization::CXmlDataObject document("Preset");
      EXPECT_TRUE(document.LoadFromString(m_xml.c_str(), m_xml.size()));
      document.SetContext(m_context);
      return incremental ? read(CIncrementalStreamView(document)) : read(document);
    }
    Serialization::CMemDataObject object(m_context);
    uint64_t size = m_blob.size();
    EXPECT_TRUE(object.ReadBinary(m_blob.data(), size));
    return incremental ? read(CIncrementalStreamView(object)) : read(object);
  }

private:
  EStreamForm m_form;
  const void* m_context;
  bool m_written = false;
  std::string m_xml;
  std::vector<uint8_t> m_blob;
};

// xmllint's verdict on a document's text: "" when it is well formed,
// otherwise what xmllint printed.
inline std::string XmlLintErrors(const std::string& xml)
{
  const CTestFolder folder;
  const std::string path = folder.Join("document.xml");
  const std::string report = folder.Join("report.txt");
  std::ofstream(path) << xml;
  const std::string command = "xmllint --noout '" + path + "' > '" + report + "' 2>&1";
  if (std::system(command.c_str()) == 0)
    return "";
  std::ifstream in(report);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.empty() ? "xmllint failed" : text;
}

// What xmllint finds at an XPath expression of the document (its --xpath
// output), or "<none>".
inline std::string XmlLintXPath(const std::string& xml, const std::string& expression)
{
  const CTestFolder folder;
  const std::string path = folder.Join("document.xml");
  const std::string output = folder.Join("xpath.txt");
  std::ofstream(path) << xml;
  const std::string command = "xmllint --xpath '" + expression + "' '" + path + "' > '" + output + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0)
    return "<none>";
  std::ifstream in(output);
  std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Newer versions end the output with a line break.
  if (!found.empty() && found.back() == '\n')
    found.pop_back();
  return found;
}
} // namespace Korva::Testing
