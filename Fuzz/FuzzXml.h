#pragma once

#include "FuzzCheck.h"

#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <string>

// What an object that read a fuzz input writes back, as the text of an XML
// document with the given root; a write that fails breaks the property.
template <class T>
std::string SaveAsXml(const T& object, const char* root)
{
  Korva::Serialization::CXmlDataObject document(root);
  KORVA_FUZZ_CHECK(object.SerializeTo(document));
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::string saved(text);
  delete[] text;
  return saved;
}
