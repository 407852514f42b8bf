/*
 * Maps a blend mode's name to its operator number by a linear search through a fixed table.
 */
#include "Korva/AppEngine/SkinUI/BlendModeFromName.h"

#include <cstring>
#include <iterator>

namespace Korva::AppEngine {
namespace {
// Doubles as the result for unknown names, so it must equal the table's "src_over" entry.
constexpr int kSourceOver = 2;

// The number is stored beside the name because position does not give it: "multiply" is entry 13
// counted from zero, but its mode is 14.
struct SBlendMode
{
  const char* name;
  int mode;
};

// Cairo's saturate operator (13) has no name here.
constexpr SBlendMode kBlendModes[] = {
    {"clear", 0},         {"src", 1},         {"src_over", 2},     {"src_in", 3},       {"src_out", 4},
    {"src_atop", 5},      {"dst", 6},         {"dst_over", 7},     {"dst_in", 8},       {"dst_out", 9},
    {"dst_atop", 10},     {"xor", 11},        {"plus", 12},        {"multiply", 14},    {"screen", 15},
    {"overlay", 16},      {"darken", 17},     {"lighten", 18},     {"color_dodge", 19}, {"color_burn", 20},
    {"hard_light", 21},   {"soft_light", 22}, {"difference", 23},  {"exclusion", 24},   {"hue", 25},
    {"saturation", 26},   {"color", 27},      {"value", 28},
};
} // namespace

int BlendModeFromName(const char* name, bool* found)
{
  if (found != nullptr)
    *found = false;
  if (name == nullptr)
    return kSourceOver;
  // The match is exact and case-sensitive: "src_over" gives 2 with found true, "Src_Over" gives 2
  // with found false.
  for (const SBlendMode& entry : kBlendModes)
    if (std::strcmp(entry.name, name) == 0)
    {
      if (found != nullptr)
        *found = true;
      return entry.mode;
    }
  return kSourceOver;
}
} // namespace Korva::AppEngine
