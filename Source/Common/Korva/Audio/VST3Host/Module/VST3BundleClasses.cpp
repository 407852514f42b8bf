/*
 * Deals in 16-byte class ids: one function looks for an id among the classes a bundle's factory
 * lists, the other turns an id's text form into the bytes that search compares.
 */
#include "Korva/Audio/VST3Host/Module/VST3BundleClasses.h"

#include "Korva/Audio/VST3Host/Module/CVST3Module.h"

#include <cctype>
#include <cstring>

namespace Korva::Audio::VST3Host {
bool VST3BundleHasClass(const char* path, const Steinberg::TUID classId)
{
  std::unique_ptr<CVST3Module> module = CVST3Module::Open(path);
  if (!module)
    return false;
  Steinberg::IPluginFactory* factory = module->GetFactory();
  for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
  {
    Steinberg::PClassInfo info{};
    if (factory->getClassInfo(i, &info) == Steinberg::kResultOk &&
        Steinberg::FUnknownPrivate::iidEqual(info.cid, classId))
      return true;
  }
  return false;
}

bool ClassIdFromText(const std::string& text, Steinberg::TUID classId)
{
  if (text.size() != 32)
    return false;
  for (char digit : text)
    if (std::isxdigit(static_cast<unsigned char>(digit)) == 0)
      return false;
  // Two digits make one byte: a text starting "1F" gives classId[0] = 0x1F. The loop above has
  // checked every digit, so stoi cannot throw with classId half written.
  for (size_t i = 0; i < 16; ++i)
    classId[i] = static_cast<Steinberg::char8>(std::stoi(text.substr(2 * i, 2), nullptr, 16));
  return true;
}
} // namespace Korva::Audio::VST3Host
