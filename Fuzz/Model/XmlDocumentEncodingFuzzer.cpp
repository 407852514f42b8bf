// A document file's bytes brought to UTF-8 before they are parsed, as made
// by editors on other machines (UTF-16 with or without a byte order mark,
// Latin-1 and the other encodings a declaration may name). A refusal gives
// a reason and leaves the bytes as they were; a conversion gives valid UTF-8
// whose declaration names UTF-8, and converting that again changes nothing.

#include "FuzzCheck.h"

#include <Korva/Serialization/Xml/XmlDocumentEncoding.h>

#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Encoding = Korva::Serialization::XmlDocumentEncoding;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string document = input;
  std::string problem;
  if (!Encoding::ConvertToUtf8(document, problem))
  {
    KORVA_FUZZ_CHECK(!problem.empty());
    KORVA_FUZZ_CHECK(document == input);
    return 0;
  }
  KORVA_FUZZ_CHECK(problem.empty());
  if (document == input)
    return 0;
  KORVA_FUZZ_CHECK(utf8::is_valid(document.begin(), document.end()));
  const std::string_view declared = Encoding::DeclaredEncoding(document);
  KORVA_FUZZ_CHECK(declared.empty() || declared == "UTF-8");
  std::string again = document;
  KORVA_FUZZ_CHECK(Encoding::ConvertToUtf8(again, problem) && again == document);
  return 0;
}
