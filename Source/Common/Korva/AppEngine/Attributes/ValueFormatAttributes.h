#pragma once

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::DataModel::Objects {
class CParamValueToText;
} // namespace Korva::DataModel::Objects

namespace Korva::AppEngine {
// Reads the number format of a value under prefix: "<prefix>value_format"
// and the options "<prefix>value_suffix", "<prefix>drop_trailing_zeros",
// "<prefix>significant_digits" (default -1, off) and
// "<prefix>add_space_after_value". An absent option switches it off.
//
// A value format is the flags, width and precision of a fixed-point printf
// conversion and nothing else ("+08.3", "#.2", "", ...): the converter
// writes "%" F "f", so any other text (a second conversion, "%n", a length
// modifier) would be a printf format a skin could inject. Such a format gets
// the warning "<element>, '<format>' : Invalid value format. Using default."
// in log (may be null) and leaves the converter's format as it was.
void ReadValueFormatAttributes(DataModel::Objects::CParamValueToText& converter,
                               const Containers::IConstNamedAttributes& attributes, const char* prefix,
                               Core::IMessageLog* log, const char* element);
} // namespace Korva::AppEngine
