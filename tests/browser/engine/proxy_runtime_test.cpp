#include "browser/engine/proxy_runtime.hpp"

#include <gtest/gtest.h>

#include "browser/engine/proxy_fixture.hpp"

namespace quenlith {
namespace {

using test::kKeyringText;
using test::proxyAt;

BrowserProxySettings authenticationOff(BrowserProxySettings settings) {
    settings.usesAuthentication = false;
    return settings;
}

const std::string kBlocked = "quenlith-blocked://127.0.0.1:0";

TEST(ProxyRuntimeTest, SettingsBecomeTheStoresProxy) {
    struct Case {
        BrowserProxySettings settings;
        std::optional<std::string> address;               // what the store is given; nothing: left alone
        std::optional<std::string> error = std::nullopt;  // the runtime's message
        std::optional<ProxyCredential> challenge = std::nullopt;  // answered to the proxy's challenge
    };
    using enum BrowserProxyKind;
    const Case cases[] = {
        {proxyAt(BrowserProxyKind::system, 0, "", std::nullopt, ""), std::nullopt},
        {proxyAt(httpConnect, 3128, "", std::nullopt, " proxy.test "), "http://proxy.test:3128"},
        // An http proxy's credential is never part of its address: it is answered to the challenge.
        {proxyAt(httpConnect, 3128, "user", "ID-2"), "http://127.0.0.1:3128", std::nullopt,
         ProxyCredential{"user", "secret"}},
        {proxyAt(httpsConnect, 8443, "us:er", "ID-1"), "https://us%3Aer:p%40ss%3Aw%2Frd@127.0.0.1:8443"},
        {proxyAt(socks5, 1080, "user", "ID-1"), "socks5://user:p%40ss%3Aw%2Frd@127.0.0.1:1080"},
        // A stored credential is not sent while authentication is off, by any route.
        {authenticationOff(proxyAt(httpConnect, 3128, "user", "ID-2")), "http://127.0.0.1:3128"},
        {authenticationOff(proxyAt(socks5, 1080, "user", "ID-1")), "socks5://127.0.0.1:1080"},
        {proxyAt(socks5, 1080, "", std::nullopt, " [::1] "), "socks5://[::1]:1080"},
        {proxyAt(httpConnect, 3128, "", std::nullopt, "http://proxy"), kBlocked,
         "Enter a proxy hostname or IP address without a scheme, path or port."},
        {proxyAt(socks5, 70000), kBlocked, "Proxy port must be between 1 and 65535."},
        {proxyAt(socks5, 1080, "user"), kBlocked, kKeyringText},  // no credential id
        {proxyAt(httpConnect, 3128, "user", "ID-GONE"), kBlocked, kKeyringText}};
    test::TemporaryEnvironment environment;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.host + ":" + std::to_string(c.settings.port) + " " + c.settings.username);
        test::FakeCredentials credentials({{"ID-1", "p@ss:w/rd"}, {"ID-2", "secret"}});
        ProxyRuntime runtime(credentials.reader());
        runtime.load(c.settings);
        EXPECT_EQ(runtime.errorMessage(), c.error);
        EXPECT_TRUE(c.settings.usesAuthentication || credentials.asked.empty()) << "read only for a login";

        auto store = WebsiteDataStore::nonPersistent();
        runtime.configure(store);
        EXPECT_EQ(store->proxyAddress(), c.address);
        EXPECT_EQ(store->proxyChallengeCredential(), c.challenge);
        // A proxy that cannot be used cuts the store off; `system` leaves it alone.
        EXPECT_EQ(store->networkBlocked(), c.error.has_value() && c.settings.kind != system);
        // Sessions exist exactly when pages may load, and take the store's proxy with no fall-back.
        auto session = runtime.makeSession();
        EXPECT_EQ(static_cast<bool>(session), !c.error.has_value());
        if (!session || !c.address) continue;
        gchar** proxies = g_proxy_resolver_lookup(soup_session_get_proxy_resolver(session.get()),
                                                  "http://127.0.0.1:9/", nullptr, nullptr);
        ASSERT_TRUE(proxies && proxies[0]);
        EXPECT_EQ(proxies[0], *c.address);
        EXPECT_EQ(proxies[1], nullptr);
        g_strfreev(proxies);
    }
}

TEST(ProxyRuntimeTest, AStoreHoldsItsNetworkUntilThePasswordArrives) {
    test::TemporaryEnvironment environment;
    test::FakeCredentials credentials{{{"ID-1", "pw"}}, true};
    for (const char* id : {"ID-1", "ID-GONE"}) {
        ProxyRuntime runtime(credentials.reader());
        runtime.load(proxyAt(BrowserProxyKind::socks5, 1080, "user", id));
        auto store = WebsiteDataStore::nonPersistent();
        runtime.configure(store);
        bool released = false;
        store->whenNetworkReady([&] { released = true; });
        // Nothing may pass meanwhile: the store is cut off and no session is made.
        EXPECT_TRUE(runtime.pending() && store->networkHeld() && store->networkBlocked() && !released) << id;
        EXPECT_FALSE(runtime.makeSession() || runtime.errorMessage());

        credentials.answer();
        EXPECT_TRUE(!runtime.pending() && !store->networkHeld());
        // Pages go on once the engine has the proxy the answer decided.
        EXPECT_TRUE(test::spinUntil([&] { return released; }));
        bool found = std::string(id) == "ID-1";
        EXPECT_EQ(store->proxyAddress(), found ? "socks5://user:pw@127.0.0.1:1080" : kBlocked);
        EXPECT_EQ(runtime.errorMessage(), found ? std::nullopt : std::optional(kKeyringText));
        EXPECT_EQ(static_cast<bool>(runtime.makeSession()), found);
    }
    // A runtime gone before its answer leaves its store held and is not called back.
    auto store = WebsiteDataStore::nonPersistent();
    {
        ProxyRuntime runtime(credentials.reader());
        runtime.load(proxyAt(BrowserProxyKind::socks5, 1080, "user", "ID-1"));
        runtime.configure(store);
    }
    credentials.answer();
    EXPECT_TRUE(store->networkHeld() && store->networkBlocked());
}

// A held runtime keeps every store it configures off the network, as while a password is read, and
// so does each runtime loaded from it meanwhile (an own session without a proxy of its own); the
// release hands each store the proxy its runtime decided, a runtime still reading its password
// once the password is there.
TEST(ProxyRuntimeTest, AHeldRuntimeAndThoseLoadedFromItHoldTheirStoresUntilReleased) {
    test::TemporaryEnvironment environment;
    struct Case {
        BrowserProxySettings settings;
        std::optional<std::string> released;  // the stores' proxy once released
    };
    const Case cases[] = {
        {proxyAt(BrowserProxyKind::system, 0), std::nullopt},
        {proxyAt(BrowserProxyKind::httpConnect, 3128), "http://127.0.0.1:3128"},
        {proxyAt(BrowserProxyKind::socks5, 1080, "user", "ID-1"), "socks5://user:pw@127.0.0.1:1080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.released.value_or("system"));
        test::FakeCredentials credentials{{{"ID-1", "pw"}}, true};
        ProxyRuntime global(credentials.reader());
        global.hold();
        global.load(c.settings);
        auto shared = WebsiteDataStore::nonPersistent(), own = WebsiteDataStore::nonPersistent();
        global.configure(shared);
        ProxyRuntime follower(credentials.reader());
        follower.loadFrom(global);
        follower.configure(own);
        credentials.answer();
        for (const auto* runtime : {&global, &follower}) EXPECT_TRUE(runtime->pending() && !runtime->makeSession());
        for (const auto& store : {shared, own}) EXPECT_TRUE(store->networkHeld() && store->networkBlocked());

        global.release();
        EXPECT_FALSE(global.pending() || follower.held());
        for (const auto& store : {shared, own}) {
            EXPECT_FALSE(store->networkHeld() || store->networkBlocked());
            EXPECT_EQ(store->proxyAddress(), c.released);
        }
        EXPECT_TRUE(global.makeSession() && follower.makeSession());
    }
    // Released before a follower's password arrives, the follower waits for the password.
    test::FakeCredentials credentials{{{"ID-1", "pw"}}, true};
    ProxyRuntime global(credentials.reader());
    global.load(proxyAt(BrowserProxyKind::socks5, 1080, "user", "ID-1"));
    global.hold();
    ProxyRuntime follower(credentials.reader());
    follower.loadFrom(global);
    auto store = WebsiteDataStore::nonPersistent();
    follower.configure(store);
    global.release();
    EXPECT_TRUE(follower.pending() && store->networkHeld());
    credentials.answer();
    EXPECT_FALSE(follower.pending() || store->networkHeld());
    EXPECT_EQ(store->proxyAddress(), "socks5://user:pw@127.0.0.1:1080");
    // A runtime loaded from one that is not held is not held either.
    ProxyRuntime later(credentials.reader());
    later.loadFrom(global);
    EXPECT_FALSE(later.held());
}

TEST(ProxyRuntimeTest, ConfiguresEachStoreOnceAndForgetsReleasedStores) {
    test::TemporaryEnvironment environment;
    test::FakeCredentials credentials{{{"ID-1", "pw"}}};
    ProxyRuntime runtime(credentials.reader());
    runtime.load(proxyAt(BrowserProxyKind::httpConnect, 3128, "user", "ID-1"));
    auto first = WebsiteDataStore::forIdentifier(Uuid::random());
    const Uuid identifier = *first->identifier();
    runtime.configure(first);
    // Another setting later does not reach a store already configured, but does reach a new one;
    // the old password does not survive a failed read.
    runtime.load(proxyAt(BrowserProxyKind::socks5, 1080, "user", "ID-GONE"));
    EXPECT_EQ(runtime.password(), std::nullopt);
    auto second = WebsiteDataStore::nonPersistent();
    runtime.configure(first);
    runtime.configure(second);
    EXPECT_EQ(first->proxyAddress(), "http://127.0.0.1:3128");
    EXPECT_TRUE(second->networkBlocked());
    // A new store object on a released store's folder is one the runtime has not configured yet
    // (a store is kept until the engine has taken its proxy).
    ASSERT_TRUE(test::spinUntil([&] { return first->networkReady(); }));
    first.reset();
    auto again = WebsiteDataStore::forIdentifier(identifier);
    EXPECT_EQ(again->proxyAddress(), std::nullopt);
    runtime.configure(again);
    EXPECT_TRUE(again->networkBlocked());
    // A system runtime hands a store back to the desktop's proxy.
    ProxyRuntime(credentials.reader()).configure(again);
    EXPECT_EQ(again->proxyAddress(), std::nullopt);
    EXPECT_FALSE(again->networkBlocked());
}

}  // namespace
}  // namespace quenlith
