#include "vuna/system/SystemInfo.h"

#include <gtest/gtest.h>

using Osp::Base::String;
using Osp::System::DeviceSettings;
using Osp::System::SystemInfo;

namespace {

class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override { DeviceSettings::Reset(); }
    void TearDown() override { DeviceSettings::Reset(); }
};

TEST_F(SystemInfoTest, ReturnsWhatTheDeviceWasGiven)
{
    DeviceSettings::SetValue(L"IMEI", L"356938035643809");
    DeviceSettings::SetValue(L"ScreenHeight", L"800");
    DeviceSettings::SetValue(L"IMEI", L"490154203237518");  // the last setting wins

    String value;
    EXPECT_EQ(E_SUCCESS, SystemInfo::GetValue(L"IMEI", value));
    EXPECT_EQ(E_SUCCESS, GetLastResult());
    EXPECT_EQ(String(L"490154203237518"), value);
    EXPECT_EQ(E_SUCCESS, SystemInfo::GetValue(L"ScreenHeight", value));
    EXPECT_EQ(String(L"800"), value);
}

TEST_F(SystemInfoTest, AnAbsentValueIsNotFoundAndLeavesTheOutputAlone)
{
    DeviceSettings::SetValue(L"IMEI", L"356938035643809");
    DeviceSettings::SetValue(L"ScreenHeight", L"800");
    DeviceSettings::RemoveValue(L"ScreenHeight");

    for (const wchar_t* key : {L"ScreenHeight", L"imei", L"", L"ScreenWidth"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(key)));
        String value(L"untouched");
        EXPECT_EQ(E_OBJ_NOT_FOUND, SystemInfo::GetValue(key, value));
        EXPECT_EQ(E_OBJ_NOT_FOUND, GetLastResult());
        EXPECT_EQ(String(L"untouched"), value);
    }
}

TEST_F(SystemInfoTest, ResetLeavesTheDeviceWithoutValues)
{
    DeviceSettings::SetValue(L"IMEI", L"356938035643809");
    DeviceSettings::Reset();

    String value;
    EXPECT_EQ(E_OBJ_NOT_FOUND, SystemInfo::GetValue(L"IMEI", value));
}

}  // namespace
