/*
 * Builds the about box's title and text by appending optional pieces to a string, and forms two
 * web addresses by adding a suffix to one site constant.
 */
#include "Korva/AppEngine/PluginEditor/AboutText.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"

namespace Korva::Audio::Plugin {
namespace {

constexpr const char kNoProductName[] = "This Plug-in";

std::string Text(const char* text)
{
  // Constructing a std::string from a null pointer is undefined, so null becomes empty here and
  // callers need only test for empty.
  return text != nullptr ? std::string(text) : std::string();
}

void AppendLine(std::string& text, const char* label, const std::string& value)
{
  if (!value.empty())
    text += label + value;
}

// Name "Echo", version "1.2" and maker "M" give "Echo (v1.2), by M"; an empty version or maker
// drops out with its punctuation.
std::string ProductLine(const DSP::IConstFilterProductInfo* product)
{
  if (product == nullptr)
    return kNoProductName;
  std::string line = Text(product->GetName());
  const std::string version = Text(product->GetVersion());
  if (!version.empty())
    line += " (v" + version + ")";
  AppendLine(line, ", by ", Text(product->GetMaker()));
  return line;
}

// Each piece brings its own leading newline, so a skipped one leaves no blank line.
std::string SkinLines(const SkinInformation& skin)
{
  std::string lines;
  AppendLine(lines, "\nSkin: ", skin.name);
  AppendLine(lines, "\nSkin design: ", skin.author);
  AppendLine(lines, "\nSkin comment: ", skin.comment);
  // Unlike the pieces above, this line is written even when its value is empty.
  lines += "\nTESSL engine version: " + skin.engineVersion;
  return lines;
}

std::string SiteAddressWith(const char* page)
{
  std::string address(kMakerSiteAddress);
  address.append(page);
  return address;
}

} // namespace

AboutText BuildAboutText(const DSP::IConstFilterProductInfo* product, const SkinInformation& skin,
                         bool skinChoiceEnabled)
{
  AboutText about;
  about.title = std::string("About ") + (product != nullptr ? Text(product->GetName()) : kNoProductName);
  about.text = ProductLine(product);
  if (skinChoiceEnabled)
    about.text += SkinLines(skin);
  // A product without a legal text gets no empty "Copyright " line.
  const std::string copyright = product != nullptr ? Text(product->GetCopyright()) : std::string();
  if (!copyright.empty())
    about.text += "\n\nCopyright " + copyright;
  // The std::string wrapper is needed because + cannot join two character arrays.
  about.text += std::string("\n\nPowered by Vantrel Audio\n") + kMakerSiteAddress;
  return about;
}

std::string GetSkinsPageAddress()
{
  return SiteAddressWith("/Skins/?plugin");
}

std::string GetProductPageAddress()
{
  return SiteAddressWith("/?plugin");
}

} // namespace Korva::Audio::Plugin
