#pragma once

namespace Korva::Audio::DSP {

// What a driver tells a filter when it initialises it.
struct FilterInitRecord
{
  // Start from the default values of every input.
  bool applyDefaults = false;
  // The largest sample count a processing call will carry.
  int maxBlockSize = 0;
  // Variation entries per group the properties variations record prepares.
  int variationReserve = 0;
  // Index into the process information's configuration list; -1 the main one.
  int ioConfigurationIndex = -1;
  // Channels to use; negative means as many as the configuration offers.
  int inputsCount = -1;
  int outputsCount = -1;
  bool offline = false;
};

} // namespace Korva::Audio::DSP
