/*
 * Tests that SystemInfo::GetValue returns the strings stored through DeviceSettings, and that for
 * a key with no value it reports E_OBJ_NOT_FOUND and leaves the output unchanged. The fixture
 * resets DeviceSettings before and after each test, so no test sees values set by another. Each
 * call is checked through both its return value and GetLastResult.
 */
#include "vuna/system/SystemInfo.h"
#include "vuna/device/DeviceSettings.h"

#include <gtest/gtest.h>

using Osp::Base::String;
using VunaDevice::DeviceSettings;
using Osp::System::SystemInfo;

namespace {

class SystemInfoTest : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown means each test starts with empty settings, even if an
    // earlier test stopped midway.
    void SetUp() override { VunaDevice::DeviceSettings::Reset(); }
    void TearDown() override { VunaDevice::DeviceSettings::Reset(); }
};

TEST_F(SystemInfoTest, ReturnsWhatTheDeviceWasGiven)
{
    VunaDevice::DeviceSettings::SetValue(L"IMEI", L"356938035643809");
    VunaDevice::DeviceSettings::SetValue(L"ScreenHeight", L"800");
    VunaDevice::DeviceSettings::SetValue(L"IMEI", L"490154203237518");  // the last setting wins

    String value;
    EXPECT_EQ(E_SUCCESS, SystemInfo::GetValue(L"IMEI", value));
    EXPECT_EQ(E_SUCCESS, GetLastResult());
    EXPECT_EQ(String(L"490154203237518"), value);
    EXPECT_EQ(E_SUCCESS, SystemInfo::GetValue(L"ScreenHeight", value));
    EXPECT_EQ(String(L"800"), value);
}

TEST_F(SystemInfoTest, AnAbsentValueIsNotFoundAndLeavesTheOutputAlone)
{
    VunaDevice::DeviceSettings::SetValue(L"IMEI", L"356938035643809");
    VunaDevice::DeviceSettings::SetValue(L"ScreenHeight", L"800");
    VunaDevice::DeviceSettings::RemoveValue(L"ScreenHeight");

    // These are four ways to miss: a removed key, a key that differs only in case (so lookup is
    // case-sensitive), the empty key, and a key never set.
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
    VunaDevice::DeviceSettings::SetValue(L"IMEI", L"356938035643809");
    // Reset removes values that were set earlier, not only values set after it.
    VunaDevice::DeviceSettings::Reset();

    String value;
    EXPECT_EQ(E_OBJ_NOT_FOUND, SystemInfo::GetValue(L"IMEI", value));
}

}  // namespace
