/*
 * Answers SystemInfo lookups from one process-wide map of device values, recording the outcome as
 * the last result as well as returning it.
 */
#include "vuna/system/SystemInfo.h"

#include "system/DeviceValues.h"

#include <map>
#include <memory>

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"

namespace Osp { namespace System {

using Osp::Base::String;

std::map<String, String>& DeviceValues()
{
    static std::map<String, String> values;
    return values;
}

result SystemInfo::GetValue(const String& key, String& value)
{
    const std::map<String, String>& values = DeviceValues();
    const auto found = values.find(key);
    if (found == values.end()) {
        // The key is converted to UTF-8 only for the log line; when the conversion yields nothing
        // a placeholder is logged instead.
        const std::unique_ptr<Osp::Base::ByteBuffer> keyUtf8(Osp::Base::Utility::StringUtil::StringToUtf8N(key));
        AppLogDebug("The device has no value \"%s\".",
                    keyUtf8 ? reinterpret_cast<const char*>(keyUtf8->GetPointer()) : "(unreadable key)");
        SetLastResult(E_OBJ_NOT_FOUND);
        return E_OBJ_NOT_FOUND;
    }
    value = found->second;
    SetLastResult(E_SUCCESS);
    return E_SUCCESS;
}

}}  // namespace Osp::System
