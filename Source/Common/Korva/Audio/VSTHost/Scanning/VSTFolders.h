#pragma once

#include <memory>
#include <string>

namespace Korva::Runtime {
class INamedObjectsFactory;
}

namespace Korva::DataModel {
template <typename T, class IConstXInfo>
class TIConstCaptureObject;
namespace Objects {
class IConstStringInfo;
}
} // namespace Korva::DataModel

namespace Korva::Audio::VSTHost {

// The VST2 folders of this system, ";"-separated, in search order: those of
// VST_PATH and LXVST_PATH (":"-separated), then ~/.vst, ~/.lxvst,
// /usr/lib/vst, /usr/lib/lxvst, /usr/local/lib/vst, /usr/local/lib/lxvst.
// Worked out once per process.
const std::string& GetDefaultVSTFolders();
// The folder the load action's file dialog opens first: the first of the
// default folders that exists ("/usr/lib/vst" when none does).
const std::string& GetDefaultVSTFolder();
// The file extension of a VST2 module on this system, without the dot.
const char* GetVSTFileExtension();

// The preferences' list of VST2 folders ("vst_plugins_paths_x64", else
// "vst_plugins_path": ";"-separated folders), or null. Shared by the
// values that read it; the object is handed back to the preferences when
// the last holder lets go.
using CVSTFoldersPreference = DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
std::shared_ptr<CVSTFoldersPreference> GetVSTFoldersPreference(Runtime::INamedObjectsFactory* preferences);

} // namespace Korva::Audio::VSTHost
