#include "platform/settings/TRegistrySettingsStore.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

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

    void Remove() const
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, subKey_.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, WideNamed().c_str());
        RegDeleteTreeA(HKEY_CURRENT_USER, Named().c_str()); // as earlier builds named it
    }

    // The key as the program names it: "\Software\<name>".
    std::string Key() const { return "\\" + subKey_; }
    // A key beside it for a program whose name is not plain ASCII, as the
    // program names it (UTF-8) and as Windows does (UTF-16).
    std::string Named() const { return subKey_ + "_Zähler"; }
    std::wstring WideNamed() const { return std::wstring(subKey_.begin(), subKey_.end()) + L"_Zähler"; }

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
        WriteRawBelow(subKey_, name, type, data, size);
    }
    // Through the ANSI calls, as a program of the ANSI kind (or an earlier
    // build of this one) stores a value; the key's name is taken as bytes too.
    static void WriteRawBelow(const std::string& subKey, const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // A text value as Windows keeps it, in UTF-16; below another key (whose
    // name is given in UTF-16 too) if `subKey` is given.
    std::wstring WideText(const wchar_t* name, const std::wstring& subKey = {}) const
    {
        const std::wstring path = subKey.empty() ? std::wstring(subKey_.begin(), subKey_.end()) : subKey;
        wchar_t buf[256] = {};
        DWORD size = sizeof buf;
        if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
            return L"<missing>";
        return buf;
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

// Texts are UTF-8 in the program and UTF-16 in the registry, the key's name
// too: what regedit and other programs show is what the user typed.
TEST_F(RegistrySettingsStoreTest, TextsAndTheKeysNameAreKeptAsWindowsKeepsThem)
{
    {
        TRegistrySettingsStore store;
        ASSERT_TRUE(store.OpenKey(Key(), true));
        EXPECT_TRUE(store.WriteString("Title", "Stück/h"));
        EXPECT_TRUE(store.WriteString("Plain", "COM3"));
        ASSERT_TRUE(store.OpenKey("\\" + Named(), true));
        EXPECT_TRUE(store.WriteString("Title", "Zähler"));
        EXPECT_TRUE(store.CloseKey());
    }
    EXPECT_EQ(WideText(L"Title"), L"Stück/h");
    EXPECT_EQ(WideText(L"Plain"), L"COM3");
    EXPECT_EQ(WideText(L"Title", WideNamed()), L"Zähler");

    TRegistrySettingsStore reader;
    ASSERT_TRUE(reader.OpenKey(Key(), false));
    EXPECT_EQ(reader.ReadString("Title").Value, "Stück/h");
    ASSERT_TRUE(reader.OpenKey("\\" + Named(), false));
    EXPECT_EQ(reader.ReadString("Title").Value, "Zähler");
}

// A plain REG_SZ that another program stored reads as it shows in regedit:
// one from reg.exe (a Unicode program), one from a program of the ANSI kind
// in the ANSI code page. Neither is taken for an earlier build's UTF-8.
TEST_F(RegistrySettingsStoreTest, PlainTextsOfOtherProgramsReadAsTheyShow)
{
    std::wstring command = L"reg.exe add \"HKCU\\" + std::wstring(subKey_.begin(), subKey_.end()) +
                           L"\" /v Title /t REG_SZ /d \"Stück/h\" /f";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &process));
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(exitCode, 0u) << "reg.exe add failed";

    // "Stück/h" and "°C, 25 €" in the ANSI code page, as such a program has them.
    for (const wchar_t* text : {L"Stück/h", L"°C, 25 €", L"Ärger"}) {
        BOOL lossy = FALSE;
        char ansi[64] = {};
        const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, &lossy);
        if (n <= 0 || lossy)
            GTEST_SKIP() << "the ANSI code page " << GetACP() << " has no such characters";
        WriteRaw("Ansi", REG_SZ, ansi, static_cast<DWORD>(n));

        TRegistrySettingsStore store;
        ASSERT_TRUE(store.OpenKey(Key(), false));
        EXPECT_EQ(store.ReadString("Title").Value, "Stück/h");
        const std::string read = store.ReadString("Ansi").Value;
        std::wstring wide(read.size(), L'\0');
        wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, read.data(), static_cast<int>(read.size()),
                                                                 wide.data(), static_cast<int>(wide.size()))));
        EXPECT_EQ(wide, text);
        store.CloseKey();
        EXPECT_EQ(WideText(L"Ansi"), text) << "changed by reading";
    }
}

// Earlier builds stored UTF-8 bytes through the ANSI calls ("Zähler" became
// "ZÃ¤hler" in the registry, the key of a program "Zähler.exe" likewise).
// Such a value reads right and is stored as it should be at once; such a key
// is found until the program stores its settings under its right name.
TEST_F(RegistrySettingsStoreTest, TextsOfEarlierBuildsReadRightAndAreStoredAgain)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "written for the ANSI code page 1252, not " << GetACP();
    const char old[] = "Z\xc3\xa4hler \xe2\x82\xac/h";
    WriteRaw("Title", REG_SZ, old, sizeof old);
    // As regedit showed it: "ZÃ¤hler â‚¬/h".
    EXPECT_EQ(WideText(L"Title"), L"Z\u00c3\u00a4hler \u00e2\u201a\u00ac/h");

    TRegistrySettingsStore store;
    ASSERT_TRUE(store.OpenKey(Key(), false));
    EXPECT_EQ(store.ReadString("Title").Value, "Zähler €/h");
    EXPECT_EQ(WideText(L"Title"), L"Zähler €/h");
    EXPECT_EQ(store.ReadString("Title").Value, "Zähler €/h");

    // The key of a program named "Zähler", named through the ANSI calls.
    const DWORD left = 40;
    WriteRawBelow(Named(), "Left", REG_DWORD, &left, sizeof left);
    ASSERT_TRUE(store.OpenKey("\\" + Named(), false));
    EXPECT_EQ(store.ReadInteger("Left").Value, 40);
    ASSERT_TRUE(store.OpenKey("\\" + Named(), true));
    EXPECT_TRUE(store.WriteInteger("Left", 41));
    ASSERT_TRUE(store.OpenKey("\\" + Named(), false));
    EXPECT_EQ(store.ReadInteger("Left").Value, 41);
    store.CloseKey();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WideNamed().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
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
