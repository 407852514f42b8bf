#pragma once

#include <string>

namespace Korva::Audio::DSP {
class IConstFilterProductInfo;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {

// The maker's web site: the skins page and the product page hang under it,
// and the about text's footer names it.
inline constexpr const char kMakerSiteAddress[] = "https://www.vantrel-audio.com";

// What the loaded skin says about itself.
struct SkinInformation
{
  std::string name;
  std::string author;
  std::string comment;
  std::string engineVersion;
};

struct AboutText
{
  std::string title;
  std::string text;
};

// The plain about box: the product's name, version and maker, the skin's
// lines when the user may choose skins, the copyright line when the product
// has a legal text, and the footer. product may be null.
AboutText BuildAboutText(const DSP::IConstFilterProductInfo* product, const SkinInformation& skin,
                         bool skinChoiceEnabled);

// The pages the editor opens: the site address followed by "/Skins/?plugin"
// and by "/?plugin".
std::string GetSkinsPageAddress();
std::string GetProductPageAddress();

} // namespace Korva::Audio::Plugin
