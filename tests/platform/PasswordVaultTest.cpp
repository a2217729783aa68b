/*
 * Tests the base64 helpers and the system password vault. Every padding length must round-trip and
 * malformed text must be rejected. Protect must store text with a scheme prefix that Reveal turns
 * back into the password, and Reveal must handle empty, unprefixed, "plain:" and damaged texts. On
 * non-Windows builds a further test writes a key through the file settings store and checks that
 * the file ends up readable and writable by its owner only.
 */
#include "platform/desktop/PasswordVault.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordVaultTest, Base64RoundTripsEveryLengthAndRejectsMalformedText)
{
    // Lengths 0 to 4 cover every padding case: one byte left over gives two "=", two bytes give
    // one, three give none. For example, "f" is 0x66, split as 011001 and 10 padded to 100000,
    // which gives "Zg" and then "==". The NUL and 0xff pair checks that arbitrary bytes survive.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff", 2), "AP8="},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        EXPECT_EQ(Base64Decode(encoded), plain);
    }
    // Each of these must decode to the empty string: too little padding, more padding than a group
    // allows, a character outside the alphabet, and padding at the start.
    for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "=Zm9"})
        EXPECT_EQ(Base64Decode(bad), "") << bad;
}

TEST(PasswordVaultTest, AStoredPasswordIsNeverTheClearTextExceptWhereMarkedPlain)
{
    TSystemPasswordVault vault;
    const std::string password = "s3cr\xc3\xa9t p\"w";
    const std::string stored = vault.Protect("\\Software\\piececount-test", password);
    const TStoredPassword parts = SplitStoredPassword(stored);
#ifdef _WIN32
    EXPECT_EQ(parts.Scheme, "dpapi");
#else
    EXPECT_TRUE(parts.Scheme == "secret-service" || parts.Scheme == "plain") << parts.Scheme;
#endif
    // Only the "plain" scheme may leave the password readable inside the stored text.
    if (parts.Scheme != "plain") {
        EXPECT_EQ(stored.find(password), std::string::npos);
    }
    EXPECT_EQ(vault.Reveal("\\Software\\piececount-test", stored), password);
}

TEST(PasswordVaultTest, BareAndEmptyStoredTextsAndDamagedCiphers)
{
    TSystemPasswordVault vault;
    EXPECT_EQ(vault.Protect("k", ""), "");
    EXPECT_EQ(vault.Reveal("k", ""), "");
    // Text without a scheme prefix comes back as it stands, and "plain:" only loses its prefix.
    EXPECT_EQ(vault.Reveal("k", "typed-by-hand"), "typed-by-hand");
    EXPECT_EQ(vault.Reveal("k", "plain:pw"), "pw");
    EXPECT_EQ(vault.Reveal("k", "dpapi:bm90IGEgY2lwaGVy"), ""); // not something DPAPI made here
}

} // namespace

#ifndef _WIN32
#include "platform/settings/TFileSettingsStore.h"
#include "tests/platform/TempFolder.h"

#include <sys/stat.h>

namespace {

// Where no Secret Service answers the password stays in the settings file,
// so the file is the owner's alone, also after it was readable by others.
TEST(PasswordVaultTest, SettingsFilesAreReadableByTheirOwnerAlone)
{
    TTempFolder dir;
    TFileSettingsStore store(dir.Path());
    const auto file = store.FileOfKey("\\Software\\count");
    WriteWholeFile(file, "Counter=1\n");
    // The file is made readable by others first, so the test shows that writing tightens
    // permissions the file already had.
    chmod(file.c_str(), 0644);
    ASSERT_TRUE(store.OpenKey("\\Software\\count", true));
    ASSERT_TRUE(store.WriteString("MqttPassword", "plain:pw"));
    ASSERT_TRUE(store.CloseKey());
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // Only the owner's read and write bits may remain.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
#endif
