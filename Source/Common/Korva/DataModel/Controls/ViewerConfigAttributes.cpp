/*
 * Reads a viewer's settings from named text attributes and pushes them one by one into a viewer
 * configuration. A small private reader joins the prefix to each name and turns the text into a
 * number, whole number or flag, with a fallback for absent or unparsable text. The positions count
 * and the response curve are written just when given; the other settings are written even when
 * absent, so applying a second set of attributes puts them back to their defaults.
 */
#include "Korva/DataModel/Controls/ViewerConfigAttributes.h"

#include "Korva/DataModel/Objects/Text/ParamValueText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"

#include <cstring>
#include <string>

namespace Korva::DataModel::Controls {
namespace {
class CPrefixedAttributes
{
public:
  CPrefixedAttributes(const Containers::IConstNamedAttributes& attributes, const char* prefix)
      : m_attributes(attributes), m_prefix(prefix != nullptr ? prefix : "")
  {}

  // With prefix "x_", the name "zoom" is looked up as "x_zoom". The callers take null as absent.
  const char* Text(const char* name) const { return m_attributes.GetValue((m_prefix + name).c_str()); }
  double Number(const char* name, double fallback) const
  {
    double value = fallback;
    const char* text = Text(name);
    // A failed parse may have touched value, so the fallback is put back.
    if (text != nullptr && !Objects::ParseParamValue(text, value, Objects::kReal))
      value = fallback;
    return value;
  }
  int Integer(const char* name, int fallback) const
  {
    double value = fallback;
    const char* text = Text(name);
    if (text != nullptr && !Objects::ParseParamValue(text, value, Objects::kInteger))
      value = fallback;
    return static_cast<int>(value);
  }
  bool Flag(const char* name) const { return IsTrueAttribute(Text(name)); }

private:
  const Containers::IConstNamedAttributes& m_attributes;
  std::string m_prefix;
};
} // namespace

bool IsTrueAttribute(const char* text)
{
  // The match is exact: "True" or "yes" counts as false, and so does null.
  return text != nullptr && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

void ApplyViewerConfigAttributes(IParamViewerConfig& config, const Containers::IConstNamedAttributes& attributes,
                                 const char* prefix)
{
  const CPrefixedAttributes read(attributes, prefix);
  if (read.Text("positions_count") != nullptr)
  {
    int count = read.Integer("positions_count", -1);
    // Text that does not parse gives -1 and so ends as 0, like "0" or "-5"; "12" stays 12.
    if (count < 1)
      count = 0;
    config.SetPositionsCount(count);
    config.SetDefaultPositionsCount(count);
  }
  config.SetFixedPositionsCount(read.Flag("fixed_positions_count"));
  if (const char* curve = read.Text("response_curve"))
    config.SetResponseCurve(Objects::GetResponseKind(curve));
  config.SetReverse(read.Flag("reverse"));
  config.SetZoom(read.Number("zoom", 1.0));
  config.SetOffset(read.Number("offset", 0.0));
  config.SetPositionsZoomEnabled(read.Flag("enable_positions_zoom"));
  config.SetPositionsZoomBaseFactor(read.Integer("positions_zoom_base_factor", 1));
  config.SetMaxPositionsZoom(read.Integer("max_positions_zoom", -1));
  const char* scale = read.Text("scale");
  config.SetLogScale(scale != nullptr && std::strcmp(scale, "log") == 0);
  const char* useCurve = read.Text("use_parameter_curve");
  // Absent means on, unlike the flags above; just the exact texts "false" and "0" turn it off.
  config.SetUseParameterCurve(useCurve == nullptr ||
                              (std::strcmp(useCurve, "false") != 0 && std::strcmp(useCurve, "0") != 0));
}
} // namespace Korva::DataModel::Controls
