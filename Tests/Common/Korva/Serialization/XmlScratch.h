#pragma once

#include <Korva/Serialization/CXmlBaseDataObject.h>
#include <Korva/Serialization/CXmlDataObject.h>

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <memory>
#include <string>

namespace Korva::Serialization::Testing {

// A scratch XML document whose root is a stream level, complete or
// incremental: the simplest stream that can carry either flag.
class CXmlScratch
{
public:
  explicit CXmlScratch(bool incremental = false, const char* text = "<Root/>")
      : m_document(true, tinyxml2::PRESERVE_WHITESPACE)
  {
    m_document.Parse(text);
    m_level = std::make_unique<CXmlBaseDataObject>(m_document.RootElement(), 0, nullptr, incremental);
  }
  CXmlBaseDataObject& Level() { return *m_level; }

private:
  tinyxml2::XMLDocument m_document;
  std::unique_ptr<CXmlBaseDataObject> m_level;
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
