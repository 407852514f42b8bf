#pragma once

#include "Common/Korva/Serialization/StreamTestSupport.h"

#include <string>

namespace Korva::Serialization::Testing {

// Runs xmllint --noout over the document text; empty when it is well-formed,
// otherwise what xmllint reported.
inline std::string XmlLintProblems(const std::string& document)
{
  int status = 0;
  std::string output = RunOnTemporaryFile(document, "xmllint --noout ", " 2>&1", status);
  if (status != 0 && output.empty())
    output = "xmllint failed";
  return output;
}

} // namespace Korva::Serialization::Testing
