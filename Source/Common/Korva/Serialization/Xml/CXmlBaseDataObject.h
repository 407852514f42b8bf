#pragma once

#include <Korva/Serialization/Xml/CXmlTree.h>
#include <Korva/Serialization/Streams/IReadWriteDataStream.h>

#include <cstdint>
#include <string_view>

namespace Korva::Serialization {

// One level of a data stream over an element of an XML document (both
// borrowed). The layout says how a value is stored:
//   0: attribute N of the element; an object is a child element named N;
//   1: child element named N whose text is the value;
//   2: child element named by the kind ("BOOL", "INTEGER", "INTEGER64",
//      "FLOAT", "DOUBLE", "STRING", "DATA", "OBJECT") with the attribute
//      "name" = N and the value as text.
// Numbers are written in the "C" form (floats with 9, doubles with 17
// significant digits), byte blocks in standard base64. Names that are not XML
// names are escaped and texts carry control characters in a reversible form
// (XmlCodec.h), so every document written reads back. A level without an
// element fails every operation.
//
// Writing or reading a value looks its name up in the document's indexes
// (CXmlTree), so a level of n values costs n lookups, not n * n steps, and a
// document with one huge level does not stall its reader. Const reads change
// nothing and are safe from several threads at once.
class CXmlBaseDataObject : public virtual IReadWriteDataStream
{
public:
  // The deepest element that a document read back may hold (the root is at
  // depth 1); writing an element below it (an object, or outside layout 0
  // a value) fails.
  static constexpr int kMaxElementDepth = 98;
  // The most attributes one element may hold. tinyxml2 checks each attribute
  // it parses against the ones before it, so parsing costs the square of this
  // per element; the limit keeps the parse of any document linear in its
  // size. Documents holding more are refused on loading, and layout 0 refuses
  // to write more, so that every document written reads back.
  static constexpr int kMaxAttributesPerElement = 8192;

  // The key by which a document of layout finds child elements.
  static CXmlTree::EChildKey ChildKeyOf(int layout);

  // A level over element of tree, whose key must be ChildKeyOf(layout); a
  // null tree or kNoNode makes a level without element.
  CXmlBaseDataObject(CXmlTree* tree, CXmlTree::NodeId element, int layout, const void* context, bool incremental);
  CXmlBaseDataObject(const CXmlBaseDataObject&) = delete;
  CXmlBaseDataObject& operator=(const CXmlBaseDataObject&) = delete;
  ~CXmlBaseDataObject() override;

  bool IsIncremental() const override;
  bool ReadBool(const char* name, bool& value) const override;
  bool ReadInt(const char* name, int& value) const override;
  bool ReadInt64(const char* name, int64_t& value) const override;
  bool ReadFloat(const char* name, float& value) const override;
  bool ReadDouble(const char* name, double& value) const override;
  bool ReadString(const char* name, char*& value) const override;
  bool ReadData(const char* name, void*& data, int& size) const override;
  bool ReadData(const char* name, void*& data, uint64_t& size) const override;
  bool ReadObject(const char* name, IDeSerialize& object) const override;
  bool ReadData(const char* name, void* const& buffer, uint64_t& size) const override;
  const void* GetContext() const override;

  virtual bool HasValue(const char* name) const;

  bool WriteBool(const char* name, const bool& value) override;
  bool WriteInt(const char* name, const int& value) override;
  bool WriteInt64(const char* name, const int64_t& value) override;
  bool WriteFloat(const char* name, const float& value) override;
  bool WriteDouble(const char* name, const double& value) override;
  // Any byte string reads back as written; a null text is stored empty.
  bool WriteString(const char* name, const char* value) override;
  bool WriteData(const char* name, const void* data, uint64_t size) override;
  bool WriteObject(const char* name, const ISerialize& object) override;

  virtual bool RemoveValue(const char* name);
  virtual void Clear();

  void SetContext(const void* context) { m_context = context; }
  void SetIncremental(bool incremental) { m_incremental = incremental; }
  // The document and element of the level, to look at (null and kNoNode
  // for a level without element).
  const CXmlTree* GetTree() const
  {
    if (m_tree != nullptr)
      m_tree->Settle();
    return m_tree;
  }
  CXmlTree::NodeId GetElement() const { return m_element; }
  int GetLayout() const { return static_cast<int>(m_layout); }

protected:
  void SetElement(CXmlTree* tree, CXmlTree::NodeId element)
  {
    m_tree = tree;
    m_element = element;
  }

private:
  class CKey;

  bool HasElement() const { return m_tree != nullptr && m_element != CXmlTree::kNoNode; }
  // Whether the name is stored (as a value or an object), and its text (null
  // when there is none, as for an object).
  bool FindValue(const char* name, const char*& text) const;
  // The stored text of value N, or null when there is none.
  const char* FindText(const char* name) const;
  bool CanWrite(const char* name) const { return HasElement() && name != nullptr && name[0] != '\0'; }
  void RemoveKey(const CKey& key);
  // A value of the level: an attribute (layout 0) or a child element.
  bool WriteText(const char* name, const char* kind, std::string_view text);
  bool WriteAttribute(const char* name, std::string_view text);
  bool WriteTextElement(const char* name, const char* kind, std::string_view text);

  // The three layouts of the class comment, by the number callers give.
  enum class ELayout
  {
    kAttributes = 0,
    kTextElements = 1,
    kTypedElements = 2
  };
  static ELayout ToLayout(int layout);

  CXmlTree* m_tree;
  CXmlTree::NodeId m_element;
  ELayout m_layout;
  const void* m_context;
  bool m_incremental;
};

} // namespace Korva::Serialization
