#include "platform/settings/TRegistrySettingsStore.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace {

// Each test works under a key of its own below HKEY_CURRENT_USER\Software,
// removed before and after, so tests may run side by side.
class RegistrySettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        subKey_ = std::string("Software\\PieceCountTest_") + info->name();
        Remove();
    }
    void TearDown() override { Remove(); }

    void Remove() { RegDeleteTreeA(HKEY_CURRENT_USER, subKey_.c_str()); }

    // The key as the program names it: "\Software\<name>".
    std::string Key() const { return "\\" + subKey_; }

    // A value as the registry itself holds it.
    struct RawValue {
        LONG rc = ERROR_FILE_NOT_FOUND;
        DWORD type = REG_NONE;
        std::string data;
    };
    RawValue Raw(const char* name) const
    {
        RawValue v;
        char buf[256] = {};
        DWORD size = sizeof buf;
        v.rc = RegGetValueA(HKEY_CURRENT_USER, subKey_.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &v.type, buf, &size);
        if (v.rc == ERROR_SUCCESS)
            v.data.assign(buf, size);
        return v;
    }
    void WriteRaw(const char* name, DWORD type, const void* data, DWORD size) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, subKey_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    std::string subKey_;
};

TEST_F(RegistrySettingsStoreTest, IntegersAreDwordsAndTextsAreStrings)
{
    {
        TRegistrySettingsStore store;
        ASSERT_TRUE(store.OpenKey(Key(), true));
        EXPECT_TRUE(store.WriteInteger("Count", 123456));
        EXPECT_TRUE(store.WriteInteger("Negative", -2));
        EXPECT_TRUE(store.WriteString("ComPort", "COM3"));
        EXPECT_TRUE(store.WriteString("Empty", ""));
        EXPECT_TRUE(store.CloseKey());
    }

    const RawValue count = Raw("Count");
    ASSERT_EQ(count.rc, ERROR_SUCCESS);
    EXPECT_EQ(count.type, static_cast<DWORD>(REG_DWORD));
    ASSERT_EQ(count.data.size(), sizeof(DWORD));
    DWORD dword = 0;
    std::memcpy(&dword, count.data.data(), sizeof dword);
    EXPECT_EQ(dword, 123456u);

    const RawValue negative = Raw("Negative");
    ASSERT_EQ(negative.data.size(), sizeof(DWORD));
    std::memcpy(&dword, negative.data.data(), sizeof dword);
    EXPECT_EQ(dword, 0xFFFFFFFEu);

    const RawValue port = Raw("ComPort");
    ASSERT_EQ(port.rc, ERROR_SUCCESS);
    EXPECT_EQ(port.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(port.data, std::string("COM3", 5)); // stored with its terminating zero

    TRegistrySettingsStore reader;
    ASSERT_TRUE(reader.OpenKey(Key(), false));
    const auto readCount = reader.ReadInteger("Count");
    EXPECT_EQ(readCount.Status, TSettingStatus::Ok);
    EXPECT_EQ(readCount.Value, 123456);
    EXPECT_EQ(reader.ReadInteger("Negative").Value, -2);
    const auto readPort = reader.ReadString("ComPort");
    EXPECT_EQ(readPort.Status, TSettingStatus::Ok);
    EXPECT_EQ(readPort.Value, "COM3");
    const auto readEmpty = reader.ReadString("Empty");
    EXPECT_EQ(readEmpty.Status, TSettingStatus::Ok);
    EXPECT_EQ(readEmpty.Value, "");
}

TEST_F(RegistrySettingsStoreTest, AMissingKeyIsNotMadeAndReadsAsMissing)
{
    TRegistrySettingsStore store;
    EXPECT_FALSE(store.OpenKey(Key(), false));
    EXPECT_EQ(store.ReadInteger("Count").Status, TSettingStatus::Missing);
    EXPECT_EQ(store.ReadString("ComPort").Status, TSettingStatus::Missing);
    EXPECT_FALSE(store.WriteInteger("Count", 1));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, subKey_.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistrySettingsStoreTest, MissingAndMistypedValuesAreToldApart)
{
    const char text[] = "12";
    const DWORD number = 12;
    WriteRaw("Text", REG_SZ, text, sizeof text);
    WriteRaw("Number", REG_DWORD, &number, sizeof number);
    const unsigned char bytes[] = {1, 2, 3, 4};
    WriteRaw("Binary", REG_BINARY, bytes, sizeof bytes);

    TRegistrySettingsStore store;
    ASSERT_TRUE(store.OpenKey(Key(), false));
    EXPECT_EQ(store.ReadInteger("Nothing").Status, TSettingStatus::Missing);
    EXPECT_EQ(store.ReadString("Nothing").Status, TSettingStatus::Missing);
    EXPECT_EQ(store.ReadInteger("Text").Status, TSettingStatus::WrongType);
    EXPECT_EQ(store.ReadString("Number").Status, TSettingStatus::WrongType);
    EXPECT_EQ(store.ReadInteger("Binary").Status, TSettingStatus::WrongType);
    EXPECT_EQ(store.ReadString("Binary").Status, TSettingStatus::WrongType);
}

TEST_F(RegistrySettingsStoreTest, TheSystemsStoreIsTheRegistry)
{
    std::unique_ptr<ISettingsStore> store = CreateSettingsStore();
    ASSERT_TRUE(store->OpenKey(Key(), true));
    EXPECT_TRUE(store->WriteInteger("Left", 40));
    EXPECT_TRUE(store->CloseKey());
    EXPECT_EQ(Raw("Left").type, static_cast<DWORD>(REG_DWORD));
}

} // namespace
