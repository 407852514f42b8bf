#include "Korva/Serialization/DataObjects/LevelCopy.h"

#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Streams/ValueBytes.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Xml/CXmlBaseDataObject.h"
#include "Korva/Serialization/Xml/XmlCodec.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Korva::Serialization {

namespace {

constexpr int kAttributeLayout = 0;

// Reads a nested level into a copy of its own.
class CLevelCopier : public virtual IDeSerialize
{
public:
  bool DeSerializeFrom(const IReadDataStream& stream) override { return CopyLevel(stream, copy); }

  CMemDataObject copy;
};

// The value of type under name, copied through the level's own reads.
void CopyTypedValue(const IReadDataStream& level, const char* name, int type, CMemDataObject& copy)
{
  using namespace ValueBytes;
  switch (type)
  {
  case kTypeBool:
    if (bool value = false; level.ReadBool(name, value))
      (void)copy.WriteBool(name, value);
    break;
  case kTypeInt32:
    if (int value = 0; level.ReadInt(name, value))
      (void)copy.WriteInt(name, value);
    break;
  case kTypeInt64:
    if (int64_t value = 0; level.ReadInt64(name, value))
      (void)copy.WriteInt64(name, value);
    break;
  case kTypeFloat32:
    if (float value = 0.0f; level.ReadFloat(name, value))
      (void)copy.WriteFloat(name, value);
    break;
  case kTypeFloat64:
    if (double value = 0.0; level.ReadDouble(name, value))
      (void)copy.WriteDouble(name, value);
    break;
  case kTypeString:
    if (char* text = nullptr; level.ReadString(name, text))
    {
      const std::unique_ptr<char[]> owned(text);
      (void)copy.WriteString(name, text);
    }
    break;
  case kTypeBytes:
  {
    void* bytes = nullptr;
    uint64_t size = 0;
    if (level.ReadData(name, bytes, size))
    {
      const std::unique_ptr<char[]> owned(static_cast<char*>(bytes));
      (void)copy.WriteData(name, bytes, size);
    }
    break;
  }
  case kTypeObject:
    if (CLevelCopier nested; level.ReadObject(name, nested))
      (void)copy.WriteObject(name, CMemDataObjectWriter(nested.copy));
    break;
  default: break;
  }
}

bool CopyXmlLevel(const CXmlBaseDataObject& level, CMemDataObject& copy)
{
  const CXmlTree* tree = level.GetTree();
  const CXmlTree::NodeId element = level.GetElement();
  if (tree == nullptr || element == CXmlTree::kNoNode || level.GetLayout() != kAttributeLayout)
    return false;
  // The level's own reads decode the texts (and find the encoded names).
  for (CXmlTree::NodeId attribute = tree->GetFirstAttribute(element); attribute != CXmlTree::kNoNode;
       attribute = tree->GetNext(attribute))
  {
    const std::string name = XmlCodec::DecodeName(tree->GetName(attribute));
    char* text = nullptr;
    if (!level.ReadString(name.c_str(), text))
      continue;
    const std::unique_ptr<char[]> owned(text);
    (void)copy.WriteString(name.c_str(), text != nullptr ? text : "");
  }
  for (CXmlTree::NodeId child = tree->GetFirstChild(element); child != CXmlTree::kNoNode; child = tree->GetNext(child))
  {
    if (tree->GetKind(child) != CXmlTree::EKind::kElement)
      continue;
    const std::string name = XmlCodec::DecodeName(tree->GetName(child));
    CLevelCopier nested;
    if (level.ReadObject(name.c_str(), nested))
      (void)copy.WriteObject(name.c_str(), CMemDataObjectWriter(nested.copy));
  }
  return true;
}

} // namespace

bool CopyLevel(const IReadDataStream& level, CMemDataObject& copy)
{
  if (const auto* memory = dynamic_cast<const CMemDataObject*>(&level))
    return memory->WriteTo(copy);
  if (const auto* snapshot = dynamic_cast<const CIncrementalMemDataObject*>(&level))
  {
    snapshot->ForEachValue(
        [&](const std::string& name, int type) { CopyTypedValue(level, name.c_str(), type, copy); });
    return true;
  }
  if (const auto* xml = dynamic_cast<const CXmlBaseDataObject*>(&level))
    return CopyXmlLevel(*xml, copy);
  return false;
}

} // namespace Korva::Serialization
