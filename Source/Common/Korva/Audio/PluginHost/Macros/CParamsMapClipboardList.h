#pragma once

#include "Korva/Serialization/Serializers/ISerializable.h"

#include <vector>

namespace Korva::Audio::PluginHost {

class CParamsMappingTable;

// The mappings of one cell as the load-plug-in action copies them: the
// hosted parameter indexes of every mapping of that cell, in table order
// (list 0's entries first). "Paste with Map" hands each index to a free
// macro. Clipboard data is outside input: "itemCount" is capped to
// kMaxItems and items are appended only as they are found.
class CParamsMapClipboardList : public virtual Serialization::ISerializable
{
public:
  static const char* GetDataType() { return "PluginParamsMap"; }
  static constexpr int kMaxItems = 65536;

  CParamsMapClipboardList() = default;
  CParamsMapClipboardList(const CParamsMapClipboardList&) = default;
  CParamsMapClipboardList& operator=(const CParamsMapClipboardList&) = default;
  ~CParamsMapClipboardList() override = default;

  // The parameter indexes (0 or more) that the table maps in cell.
  static CParamsMapClipboardList FromTable(const CParamsMappingTable& table, int cell);

  // "itemCount", then "item0"..; true when all were written.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // A missing "itemCount" fails unless the stream is incremental; reading
  // stops at the first item that is not there.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  std::vector<int> items;
};

} // namespace Korva::Audio::PluginHost
