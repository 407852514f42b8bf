#pragma once

// The skin data of one loaded skin, under its former name.
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinData.h"

namespace Korva::AppEngine {
using CSkinUI = CGUISkinData;
} // namespace Korva::AppEngine
