/*
 * Holds the application's name, version and resource folder, set through AppInfo::Set and read
 * back by the getters. It also maps platform paths to file paths: a path starting with "/Res/" is
 * moved under the resource folder, and any other path is returned as UTF-8 unchanged.
 */
#include "vuna/app/AppInfo.h"

#include <cstdlib>
#include <memory>

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"

namespace Osp { namespace App {

using Osp::Base::String;

namespace {

struct AppSettings {
    String name;
    String version;
    std::string resourceDir;  // empty: the default folder
};

AppSettings& Settings()
{
    static AppSettings settings;
    return settings;
}

const char RES_PREFIX[] = "/Res/";

}  // namespace

void AppInfo::Set(const String& name, const String& version, const std::string& resourceDir)
{
    AppSettings& settings = Settings();
    settings.name = name;
    settings.version = version;
    settings.resourceDir = resourceDir;
}

String AppInfo::GetName()
{
    return Settings().name;
}

String AppInfo::GetVersion()
{
    return Settings().version;
}

std::string AppInfo::GetResourceDir()
{
    const std::string& configured = Settings().resourceDir;
    // A folder given to Set wins over the environment; an empty one falls through to
    // VUNA_APP_RES_DIR and then to "./Res".
    if (!configured.empty()) {
        return configured;
    }
    // Read on every call, so that a launcher or a test can point it elsewhere
    // after start-up.
    const char* fromEnvironment = std::getenv("VUNA_APP_RES_DIR");
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "./Res";
}

std::string AppInfo::ToFilePath(const String& platformPath)
{
    const std::unique_ptr<Osp::Base::ByteBuffer> utf8(Osp::Base::Utility::StringUtil::StringToUtf8N(platformPath));
    if (!utf8) {
        AppLogException("A path with an unpaired surrogate names no file.");
        SetLastResult(E_INVALID_ENCODING);
        return std::string();
    }
    // Read up to the first zero byte of the UTF-8 buffer.
    const std::string path(reinterpret_cast<const char*>(utf8->GetPointer()));
    SetLastResult(E_SUCCESS);
    // Only "/Res/" with its slash matches, so "/Res" alone or "/Resources/x" stays as it is.
    if (path.compare(0, sizeof(RES_PREFIX) - 1, RES_PREFIX) != 0) {
        return path;
    }
    std::string dir = GetResourceDir();
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    // With the folder "./Res", "/Res/img/a.png" becomes "./Res/img/a.png"; a folder already ending
    // in '/' gets no second one.
    return dir + path.substr(sizeof(RES_PREFIX) - 1);
}

}}  // namespace Osp::App
