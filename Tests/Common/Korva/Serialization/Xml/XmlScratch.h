#pragma once

#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace Korva::Serialization::Testing {

// A scratch XML document whose root is a stream level, complete or
// incremental: the simplest stream that can carry either flag.
class CXmlScratch
{
public:
  explicit CXmlScratch(bool incremental = false, const char* text = "<Root/>")
  {
    EXPECT_TRUE(m_document.LoadFromString(text, std::strlen(text)));
    m_document.SetIncremental(incremental);
  }
  CXmlBaseDataObject& Level() { return m_document; }

private:
  CXmlDataObject m_document{"Root", 0};
};

// The document's one-line text.
inline std::string Save(const CXmlDataObject& document)
{
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  std::unique_ptr<char[]> owner(text);
  return text != nullptr ? std::string(text) : std::string();
}

} // namespace Korva::Serialization::Testing
