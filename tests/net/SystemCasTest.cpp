// TLS without a CA file trusts what the system trusts. On Windows that is
// Windows' certificate store, which OpenSSL does not read by itself.

#include "net/TMqttClient.h"
#include "tests/net/Broker.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <wincrypt.h>

using namespace testbroker;

namespace {

std::size_t CertificatesIn(const wchar_t* storeName)
{
    std::size_t n = 0;
    HCERTSTORE store = CertOpenSystemStoreW(0, storeName);
    if (store == nullptr)
        return 0;
    for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(store, nullptr); c != nullptr;
         c = CertEnumCertificatesInStore(store, c))
        ++n;
    CertCloseStore(store, 0);
    return n;
}

// With TLS and no CA file, the client checks the broker against what Windows
// trusts: the certificates of Windows' store, every one, as a PEM file that
// OpenSSL reads; a broker signed by none of them is refused as not trusted.
TEST(SystemCasTest, WindowsTrustedCertificatesAreTheSystemsCas)
{
    SKIP_WITHOUT_BROKER();
    TTempFolder dir;
    TCertificates certs(dir.Path());
    TBroker broker(dir.Path(), {"", "", &certs});
    ASSERT_TRUE(broker.Start());
    const std::filesystem::path pem = std::filesystem::temp_directory_path() / "piececount-system-ca.pem";
    std::error_code ignored;
    std::filesystem::remove(pem, ignored);

    TMqttOptions o;
    o.Host = "127.0.0.1";
    o.Port = broker.Port();
    o.Prefix = "piececount/test/system-cas";
    o.FirstRetry = std::chrono::milliseconds(100);
    o.MaxRetry = std::chrono::milliseconds(400);
    o.Tls = true;
    TMqttClient client(o, dir.Path() / "outbox");
    client.Start();
    EXPECT_TRUE(WaitUntil([&] { return client.Status().State == TMqttState::TlsFailure; })) << client.Status().Detail;

    const std::string text = ReadWholeFile(pem);
    std::size_t inFile = 0;
    for (auto at = text.find("-----BEGIN CERTIFICATE-----"); at != std::string::npos;
         at = text.find("-----BEGIN CERTIFICATE-----", at + 1))
        ++inFile;
    const std::size_t inStore = CertificatesIn(L"ROOT") + CertificatesIn(L"CA");
    EXPECT_GT(inStore, 0u);
    EXPECT_EQ(inFile, inStore);
}

} // namespace
#endif
