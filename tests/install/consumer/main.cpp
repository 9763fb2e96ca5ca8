/*
 * Builds a check-in response by hand, converts its address to a platform string and prints that
 * string's length beside the UTF-8 address; it returns 1 if conversion fails.
 */
#include <cstdio>

#include "QEXResponse.h"
#include "vuna/base/StringUtil.h"

int main()
{
    Tavro::QEXEndUserCheckinResponse ad;
    ad.m_address1 = "1 Main St";
    ad.m_addressCity = "Springfield";

    Osp::Base::String text;
    if (Osp::Base::Utility::StringUtil::Utf8ToString(ad.GetAddress(), text) != E_SUCCESS) {
        return 1;
    }
    std::printf("%d|%s\n", text.GetLength(), ad.GetAddress().c_str());
    return 0;
}
