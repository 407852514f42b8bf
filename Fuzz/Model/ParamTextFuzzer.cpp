// Text typed into a parameter's text field, and the content templates of
// skins. The input's first line is the template, the rest the typed text.
// Properties: the shown text is the template expanded by an independent
// reference expander; typing never leaves the parameter outside its range,
// and a text the converter refuses leaves it unchanged; typing the shown
// value back is a fixed point after one round.

#include "FuzzCheck.h"

#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace Korva::DataModel;

namespace {
std::string ConverterText(const Objects::IParamValueToText& converter, double value)
{
  char* text = nullptr;
  converter.ValueToText(value, text);
  const std::unique_ptr<char[]> owner(text);
  return text != nullptr ? text : "";
}

std::string Number(double value)
{
  const Objects::CParamValueToText numbers("%.1f", false, "{value}");
  return ConverterText(numbers, value);
}

// The template rules written out once more, on standard strings.
std::string Expected(const std::string& content, const Objects::CCaptureParam& param)
{
  const Objects::IConstParamInfo& info = param.GetInfo();
  const std::string textValue = ConverterText(*info.GetValueToText(), param.GetValue());
  std::string out;
  for (size_t i = 0; i < content.size();)
  {
    if (content[i] != '{')
      out += content[i++];
    else if (i + 1 < content.size() && content[i + 1] == '{')
    {
      out += '{';
      i += 2;
    }
    else
    {
      const size_t close = content.find('}', i);
      if (close == std::string::npos)
      {
        out += content.substr(i);
        break;
      }
      const std::string token = content.substr(i, close - i + 1);
      if (token == "{value}")
        out += Number(param.GetValue());
      else if (token == "{min}")
        out += Number(info.GetMin());
      else if (token == "{max}")
        out += Number(info.GetMax());
      else if (token == "{default}")
        out += Number(info.GetDefault());
      else if (token == "{unit}")
        out += info.GetUnit();
      else if (token == "{name}" || token == "{display_name}")
        out += info.GetName();
      else if (token == "{comment}")
        out += info.GetDescription();
      else if (token == "{text_value}")
        out += textValue;
      else if (token == "{as_string}")
        out += textValue + " " + info.GetUnit();
      else
        out += token;
      i = close + 1;
    }
  }
  return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') != std::string::npos || size > 4096)
    return 0;
  const size_t newline = input.find('\n');
  const std::string content = input.substr(0, newline);
  const std::string typed = newline == std::string::npos ? std::string() : input.substr(newline + 1);

  Objects::CCaptureParam param;
  Objects::CParamInfo& info = param.GetWritableInfo();
  info.SetName("Cutoff");
  info.SetDescription("Filter cutoff");
  info.SetUnit("Hz");
  info.SetMin(-100);
  info.SetMax(20000);
  info.SetDefault(1000);
  info.SetValueToText(new Objects::CParamValueToText("%.2f", true, "{value}"), true);
  param.SetValue(440);
  Controls::CParamTextControl control(&param);
  control.GetDataToText().SetContent(content.c_str());
  KORVA_FUZZ_CHECK(control.GetValue() == Expected(content, param));

  const double before = param.GetValue();
  double parsed = 0.0;
  const bool parses = info.GetValueToText()->TextToValue(typed.c_str(), parsed) && std::isfinite(parsed);
  control.BeginCapture();
  control.SetValue(typed.c_str());
  control.EndCapture();
  KORVA_FUZZ_CHECK(!param.IsCapturing());
  const double value = param.GetValue();
  KORVA_FUZZ_CHECK(value >= info.GetMin() && value <= info.GetMax());
  if (!parses)
    KORVA_FUZZ_CHECK(value == before);
  KORVA_FUZZ_CHECK(control.GetValue() == Expected(content, param));

  // The value's own text typed back twice ends where it started.
  control.SetValue(ConverterText(*info.GetValueToText(), value).c_str());
  const double once = param.GetValue();
  control.SetValue(ConverterText(*info.GetValueToText(), once).c_str());
  KORVA_FUZZ_CHECK(param.GetValue() == once);
  return 0;
}
