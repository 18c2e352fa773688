#include "browser/engine/proxy_runtime.hpp"

#include <map>

#include <gtest/gtest.h>

#include "browser/engine/proxy_passwords.hpp"
#include "model/app_paths.hpp"
#include "model/localization_testing.hpp"
#include "support/temp_environment.hpp"

namespace quenlith {
namespace {

const std::string kKeychainMessage =
    "Proxy password could not be accessed in Keychain. Enter it again in Network settings.";

// A password reader over a fixed table that counts its calls.
struct FakeCredentials {
    std::map<std::string, std::string> passwords;
    std::vector<std::string> asked;
    ProxyRuntime::CredentialReader reader() {
        return [this](const std::string& id) -> Result<std::string> {
            asked.push_back(id);
            auto it = passwords.find(id);
            if (it == passwords.end()) return keychainError("secret.missing");
            return it->second;
        };
    }
};

BrowserProxySettings proxy(BrowserProxyKind kind, const std::string& host, std::int64_t port,
                           const std::string& username = "", std::optional<std::string> credentialID = std::nullopt) {
    BrowserProxySettings settings;
    settings.kind = kind;
    settings.host = host;
    settings.port = port;
    settings.username = username;
    settings.credentialID = credentialID;
    settings.usesAuthentication = !username.empty();
    return settings;
}

struct AddressCase {
    const char* name;
    BrowserProxySettings settings;
    std::optional<std::string> address;        // what the store is given; nothing: left alone
    std::optional<std::string> error;          // the runtime's message
    std::optional<ProxyCredential> challenge;  // answered to the proxy's challenge
    friend void PrintTo(const AddressCase& address, std::ostream* out) { *out << address.name; }
};

class ProxyAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ProxyAddressTest, SettingsBecomeTheStoresProxy) {
    const auto& param = GetParam();
    test::TemporaryEnvironment environment;
    FakeCredentials credentials;
    credentials.passwords["ID-1"] = "p@ss:w/rd";
    credentials.passwords["ID-2"] = "secret";
    ProxyRuntime runtime(credentials.reader());
    runtime.load(param.settings);
    EXPECT_EQ(runtime.errorMessage(), param.error);

    auto store = WebsiteDataStore::nonPersistent();
    runtime.configure(store);
    EXPECT_EQ(store->proxyAddress(), param.address);
    EXPECT_EQ(store->proxyChallengeCredential(), param.challenge);
    // A proxy that cannot be used cuts the store off; `system` leaves it alone.
    EXPECT_EQ(store->networkBlocked(), param.error.has_value() && param.settings.kind != BrowserProxyKind::system);
    // Sessions exist exactly when pages may load.
    EXPECT_EQ(static_cast<bool>(runtime.makeSession()), !param.error.has_value());
}

const std::string kBlocked = "quenlith-blocked://127.0.0.1:0";

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProxyAddressTest,
    ::testing::Values(
        AddressCase{"system", proxy(BrowserProxyKind::system, "", 0), std::nullopt, std::nullopt, std::nullopt},
        AddressCase{"httpPlain", proxy(BrowserProxyKind::httpConnect, " proxy.test ", 3128),
                    "http://proxy.test:3128", std::nullopt, std::nullopt},
        // An http proxy's credential is never part of its address: it is answered to the challenge.
        AddressCase{"httpAuthenticated", proxy(BrowserProxyKind::httpConnect, "127.0.0.1", 3128, "user", "ID-2"),
                    "http://127.0.0.1:3128", std::nullopt, ProxyCredential{"user", "secret"}},
        AddressCase{"httpsAuthenticated", proxy(BrowserProxyKind::httpsConnect, "127.0.0.1", 8443, "us:er", "ID-1"),
                    "https://us%3Aer:p%40ss%3Aw%2Frd@127.0.0.1:8443", std::nullopt, std::nullopt},
        AddressCase{"socksAuthenticated", proxy(BrowserProxyKind::socks5, "127.0.0.1", 1080, "user", "ID-1"),
                    "socks5://user:p%40ss%3Aw%2Frd@127.0.0.1:1080", std::nullopt, std::nullopt},
        AddressCase{"ipv6InBrackets", proxy(BrowserProxyKind::socks5, " [::1] ", 1080), "socks5://[::1]:1080",
                    std::nullopt, std::nullopt},
        AddressCase{"invalidHost", proxy(BrowserProxyKind::httpConnect, "http://proxy", 3128), kBlocked,
                    "Enter a proxy hostname or IP address without a scheme, path or port.", std::nullopt},
        AddressCase{"invalidPort", proxy(BrowserProxyKind::socks5, "127.0.0.1", 70000), kBlocked,
                    "Proxy port must be between 1 and 65535.", std::nullopt},
        AddressCase{"noCredentialID", proxy(BrowserProxyKind::socks5, "127.0.0.1", 1080, "user"), kBlocked,
                    kKeychainMessage, std::nullopt},
        AddressCase{"passwordMissing", proxy(BrowserProxyKind::httpConnect, "127.0.0.1", 3128, "user", "ID-GONE"),
                    kBlocked, kKeychainMessage, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProxyRuntimeTest, ReadsThePasswordOnlyWhenAuthenticating) {
    FakeCredentials credentials;
    credentials.passwords["ID-1"] = "pw";
    ProxyRuntime runtime(credentials.reader());
    auto settings = proxy(BrowserProxyKind::socks5, "127.0.0.1", 1080, "user", "ID-1");
    settings.usesAuthentication = false;
    runtime.load(settings);
    EXPECT_TRUE(credentials.asked.empty());
    EXPECT_EQ(runtime.password(), std::nullopt);
    ASSERT_TRUE(runtime.makeConfiguration());
    EXPECT_EQ(runtime.makeConfiguration()->credential, std::nullopt);

    settings.usesAuthentication = true;
    runtime.load(settings);
    EXPECT_EQ(credentials.asked, std::vector<std::string>{"ID-1"});
    EXPECT_EQ(runtime.password(), "pw");

    // Loading again starts from scratch: the old password does not survive a failed read.
    settings.credentialID = "ID-GONE";
    runtime.load(settings);
    EXPECT_EQ(runtime.password(), std::nullopt);
    EXPECT_EQ(runtime.errorMessage(), kKeychainMessage);
    EXPECT_EQ(runtime.makeConfiguration(), std::nullopt);
}

TEST(ProxyRuntimeTest, ConfiguresEachStoreOnce) {
    test::TemporaryEnvironment environment;
    FakeCredentials credentials;
    ProxyRuntime runtime(credentials.reader());
    runtime.load(proxy(BrowserProxyKind::httpConnect, "127.0.0.1", 3128));
    auto first = WebsiteDataStore::nonPersistent();
    auto second = WebsiteDataStore::nonPersistent();
    runtime.configure(first);
    EXPECT_EQ(first->proxyAddress(), "http://127.0.0.1:3128");

    // Another setting later does not reach a store already configured, but does reach a new one.
    runtime.load(proxy(BrowserProxyKind::socks5, "127.0.0.1", 1080));
    runtime.configure(first);
    runtime.configure(second);
    EXPECT_EQ(first->proxyAddress(), "http://127.0.0.1:3128");
    EXPECT_EQ(second->proxyAddress(), "socks5://127.0.0.1:1080");
}

TEST(ProxyRuntimeTest, ASystemRuntimeHandsAStoreBackToTheDesktopProxy) {
    test::TemporaryEnvironment environment;
    FakeCredentials credentials;
    credentials.passwords["ID-1"] = "pw";
    auto store = WebsiteDataStore::nonPersistent();
    ProxyRuntime proxied(credentials.reader());
    proxied.load(proxy(BrowserProxyKind::httpConnect, "127.0.0.1", 3128, "user", "ID-1"));
    proxied.configure(store);
    ASSERT_EQ(store->proxyAddress(), "http://127.0.0.1:3128");
    ASSERT_TRUE(store->proxyChallengeCredential());

    ProxyRuntime system(credentials.reader());
    system.configure(store);
    EXPECT_EQ(store->proxyAddress(), std::nullopt);
    EXPECT_EQ(store->proxyChallengeCredential(), std::nullopt);
    EXPECT_FALSE(store->networkBlocked());

    auto blocked = WebsiteDataStore::nonPersistent();
    ProxyRuntime broken(credentials.reader());
    broken.load(proxy(BrowserProxyKind::socks5, "127.0.0.1", 1080, "user", "ID-GONE"));
    broken.configure(blocked);
    ASSERT_TRUE(blocked->networkBlocked());
    system.configure(blocked);
    EXPECT_FALSE(blocked->networkBlocked());
    EXPECT_EQ(blocked->proxyAddress(), std::nullopt);
}

TEST(ProxyRuntimeTest, ForgetsReleasedStores) {
    test::TemporaryEnvironment environment;
    FakeCredentials credentials;
    ProxyRuntime runtime(credentials.reader());
    runtime.load(proxy(BrowserProxyKind::httpConnect, "127.0.0.1", 3128));
    auto store = WebsiteDataStore::forIdentifier(Uuid::random());
    const Uuid identifier = *store->identifier();
    runtime.configure(store);
    store.reset();
    // A new store object on the same folder is a store the runtime has not configured yet.
    auto again = WebsiteDataStore::forIdentifier(identifier);
    EXPECT_EQ(again->proxyAddress(), std::nullopt);
    runtime.configure(again);
    EXPECT_EQ(again->proxyAddress(), "http://127.0.0.1:3128");
}

TEST(ProxyRuntimeTest, DefaultsToTheSystemProxy) {
    ProxyRuntime runtime(nullptr);
    EXPECT_EQ(runtime.settings(), BrowserProxySettings());
    EXPECT_EQ(runtime.settings().kind, BrowserProxyKind::system);
    EXPECT_EQ(runtime.settings().port, 7890);
    EXPECT_EQ(runtime.errorMessage(), std::nullopt);
    EXPECT_EQ(runtime.makeConfiguration(), std::nullopt);
    EXPECT_TRUE(runtime.makeSession());
}

TEST(ProxyRuntimeTest, SessionsTakeTheProxy) {
    FakeCredentials credentials;
    credentials.passwords["ID-1"] = "pw";
    ProxyRuntime runtime(credentials.reader());
    runtime.load(proxy(BrowserProxyKind::socks5, "127.0.0.1", 1080, "user", "ID-1"));
    auto session = runtime.makeSession();
    ASSERT_TRUE(session);
    GProxyResolver* resolver = soup_session_get_proxy_resolver(session.get());
    ASSERT_NE(resolver, nullptr);
    gchar** proxies = g_proxy_resolver_lookup(resolver, "http://127.0.0.1:9/", nullptr, nullptr);
    ASSERT_NE(proxies, nullptr);
    EXPECT_STREQ(proxies[0], "socks5://user:pw@127.0.0.1:1080");
    EXPECT_EQ(proxies[1], nullptr);  // no fall-back to a direct connection
    g_strfreev(proxies);
}

TEST(ProxyRuntimeTest, TheKeychainMessageIsLookedUpInTheInterfaceLanguage) {
    {
        test::TemporaryEnvironment environment;
        test::writeFile(settingsFilePath(), R"({"interfaceLanguage": "zh-Hans"})");
        localization_testing::reset();
        const std::string chinese = "无法从钥匙串读取代理密码。请在网络设置中重新输入。";
        EXPECT_EQ(keychainError("secret.missing").message, chinese);
        ProxyRuntime runtime(nullptr);
        runtime.load(proxy(BrowserProxyKind::socks5, "127.0.0.1", 1080, "user"));
        EXPECT_EQ(runtime.errorMessage(), chinese);
    }
    localization_testing::reset();
}

}  // namespace
}  // namespace quenlith
