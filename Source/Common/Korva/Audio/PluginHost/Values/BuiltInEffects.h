#pragma once

namespace Korva::Audio::PluginHost {

// The catalogue of the built-in effects: registers each effect's factory
// under its class id (the id saved documents store, so the ids never change)
// for IAudioPlugin, with the package info ("Vantrel Audio", productTitle,
// the entry's name). channels is the channel count of every effect that
// takes one. Each entry registers once per process, on the first call; true
// when every entry holds its factory. An entry whose key another factory
// holds already stays out, and the rest still register.
bool RegisterBuiltInEffects(const char* productTitle, int channels);

} // namespace Korva::Audio::PluginHost
