#pragma once

namespace Korva::Containers {
class IConstNamedAttributes;
}

namespace Korva::Audio::Plugin {

// The attribute that tells the state writer and reader what a document is.
constexpr const char* kApplicativeContextKey = "ApplicativeContext";
constexpr const char* kPresetContext = "Preset";
constexpr const char* kInitContext = "Init";
constexpr const char* kUndoContext = "Undo";

// True when the attributes exist and their applicative context is the one named.
bool IsInitContext(const Containers::IConstNamedAttributes* context);
bool IsPresetContext(const Containers::IConstNamedAttributes* context);
bool IsUndoContext(const Containers::IConstNamedAttributes* context);
// Equal applicative contexts; missing attributes count as a null value.
bool SameApplicativeContext(const Containers::IConstNamedAttributes* a, const Containers::IConstNamedAttributes* b);

} // namespace Korva::Audio::Plugin
