#pragma once
// What the platform knows of the running host application: its name and
// version (from the host's settings) and its resource folder, to which
// platform paths beginning with "/Res/" refer.

#include <string>

#include "vuna/base/String.h"

namespace Osp { namespace Hooks {
class AppHooks;
}}  // namespace Osp::Hooks

namespace Osp { namespace App {

class AppInfo {
public:
    // Until the device installs the app (vuna/hooks/AppHooks.h) the name and
    // version are empty and the resource folder is the default one.
    static Osp::Base::String GetName();
    static Osp::Base::String GetVersion();
    static std::string GetResourceDir();

    // Maps a platform path to a file path: "/Res/x" names x in the resource
    // folder; any other path is used as it stands. A path that is not valid
    // UTF-16 gives an empty text with E_INVALID_ENCODING as the last result.
    static std::string ToFilePath(const Osp::Base::String& platformPath);

    AppInfo() = delete;

private:
    friend class Osp::Hooks::AppHooks;
    // An empty resourceDir selects the default folder: the environment
    // variable VUNA_APP_RES_DIR when set, else "./Res".
    static void Set(const Osp::Base::String& name, const Osp::Base::String& version, const std::string& resourceDir);
};

}}  // namespace Osp::App
