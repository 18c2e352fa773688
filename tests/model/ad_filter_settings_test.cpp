#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/ad_filter_settings.hpp"
#include "model/json_coding.hpp"
#include "model/json_text.hpp"

namespace quenlith {
namespace {

std::string repeated(char c, std::size_t count) { return std::string(count, c); }

// A host of exactly `bytes` bytes made of 63-byte labels and a shorter last one.
std::string hostOfLength(std::size_t bytes) {
    std::string host;
    while (host.size() + 64 < bytes) host += repeated('a', 63) + ".";
    host += repeated('b', bytes - host.size());
    return host;
}

struct DomainCase {
    std::string input;
    std::optional<std::string> expected;
};

class NormalizedDomainTest : public ::testing::TestWithParam<DomainCase> {};

TEST_P(NormalizedDomainTest, GivesTheLowerCaseHostOrNothing) {
    EXPECT_EQ(AdFilterSettings::normalizedDomain(GetParam().input), GetParam().expected) << "input: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NormalizedDomainTest,
    ::testing::Values(
        DomainCase{"  WWW.Example.COM/Path/To?q=1&x=Y  ", "www.example.com"},
        DomainCase{"http://Example.com:8080/", "example.com"},
        DomainCase{"HTTPS://Sub.Example.org", "sub.example.org"}, DomainCase{"example.com.", "example.com"},
        DomainCase{"https://example.com./page", "example.com"},
        DomainCase{"\n\texample.net\r\n", "example.net"}, DomainCase{"example.com#fragment", "example.com"},
        DomainCase{"127.0.0.2", "127.0.0.2"}, DomainCase{"xn--bcher-kva.example", "xn--bcher-kva.example"},
        DomainCase{"https://B\xc3\x9c" "CHER.example/x", "xn--bcher-kva.example"},  // international names in ASCII form
        DomainCase{"example.org\xc2\xa0", "example.org"},                            // a no-break space is trimmed too
        DomainCase{"a-b.c-d.example", "a-b.c-d.example"}, DomainCase{"ftp://example.com", std::nullopt},
        DomainCase{"file:///etc/passwd", std::nullopt}, DomainCase{"https://user@example.com", std::nullopt},
        DomainCase{"https://user:secret@example.com", std::nullopt},
        DomainCase{"https://:secret@example.com", std::nullopt}, DomainCase{"localhost", std::nullopt},
        DomainCase{"https://intranet/", std::nullopt},
        DomainCase{"exam ple.com", std::nullopt}, DomainCase{"example.com\tx", std::nullopt},
        DomainCase{"-bad.example.com", std::nullopt}, DomainCase{"bad-.example.com", std::nullopt},
        DomainCase{"example..com", std::nullopt}, DomainCase{".example.com", std::nullopt},
        DomainCase{"example.com..", std::nullopt}, DomainCase{"under_score.example.com", std::nullopt},
        DomainCase{"", std::nullopt}, DomainCase{"   \n ", std::nullopt}, DomainCase{"://example.com", std::nullopt},
        DomainCase{"https://[::1]/", std::nullopt},
        DomainCase{std::string("exa\xff" "mple.com"), std::nullopt}));

TEST(AdFilterSettingsDomain, HostAndLabelLengthLimits) {
    std::string host253 = hostOfLength(253);
    ASSERT_EQ(host253.size(), 253u);
    EXPECT_EQ(AdFilterSettings::normalizedDomain(host253), host253);
    // The final dot is removed before the length is checked.
    EXPECT_EQ(AdFilterSettings::normalizedDomain(host253 + "."), host253);
    EXPECT_EQ(AdFilterSettings::normalizedDomain(hostOfLength(254)), std::nullopt);

    EXPECT_TRUE(AdFilterSettings::isValidLabel(repeated('a', 63)));
    EXPECT_FALSE(AdFilterSettings::isValidLabel(repeated('a', 64)));
    EXPECT_EQ(AdFilterSettings::normalizedDomain(repeated('a', 63) + ".example"), repeated('a', 63) + ".example");
    EXPECT_EQ(AdFilterSettings::normalizedDomain(repeated('a', 64) + ".example"), std::nullopt);
}

TEST(AdFilterSettingsDomain, LabelRules) {
    for (const char* good : {"a", "0", "a-b", "abc123", "x--y"}) EXPECT_TRUE(AdFilterSettings::isValidLabel(good)) << good;
    for (const char* bad : {"", "-a", "a-", "-", "A", "a_b", "a.b", "\xc3\xa9"})
        EXPECT_FALSE(AdFilterSettings::isValidLabel(bad)) << bad;
}

TEST(AdFilterSettingsNormalized, CleansBothListsAndKeepsFlags) {
    AdFilterSettings settings;
    settings.enabled = true;
    settings.hidePlaceholders = false;
    settings.allowedSites = {"Example.com", "example.com", "not a host", "b.example", "https://a.example/x"};
    settings.blockedDomains = {"Ads.Test", "ads.test", "ftp://x.test"};
    AdFilterSettings result = settings.normalized();
    EXPECT_TRUE(result.enabled);
    EXPECT_FALSE(result.hidePlaceholders);
    EXPECT_EQ(result.allowedSites, (std::vector<std::string>{"a.example", "b.example", "example.com"}));
    EXPECT_EQ(result.blockedDomains, (std::vector<std::string>{"ads.test"}));
    EXPECT_EQ(result.normalized(), result);
}

TEST(AdFilterSettingsNormalized, KeepsTheFirstHundredInSortedOrder) {
    AdFilterSettings settings;
    std::vector<std::string> expected;
    for (int i = 149; i >= 0; --i) settings.blockedDomains.push_back("host" + std::to_string(i) + ".example");
    expected = settings.blockedDomains;
    std::sort(expected.begin(), expected.end());
    expected.resize(100);
    AdFilterSettings result = settings.normalized();
    EXPECT_EQ(result.blockedDomains, expected);
    EXPECT_TRUE(result.allowedSites.empty());
}

TEST(AdFilterSettingsExceptions, CoveringEntryNeedsADotBoundary) {
    std::vector<std::string> entries{"other.test", "example.com", "www.example.com"};
    EXPECT_EQ(AdFilterSettings::coveringEntry("example.com", entries), "example.com");
    // The first covering entry in list order wins, even when a closer one follows.
    EXPECT_EQ(AdFilterSettings::coveringEntry("www.example.com", entries), "example.com");
    EXPECT_EQ(AdFilterSettings::coveringEntry("a.b.example.com", entries), "example.com");
    EXPECT_EQ(AdFilterSettings::coveringEntry("notexample.com", entries), std::nullopt);
    EXPECT_EQ(AdFilterSettings::coveringEntry("com", entries), std::nullopt);
    EXPECT_EQ(AdFilterSettings::coveringEntry("example.com", {}), std::nullopt);
}

TEST(AdFilterSettingsExceptions, AllowingAndStopping) {
    AdFilterSettings settings;
    settings.setAllowed(true, "https://News.Example.com/article");
    EXPECT_EQ(settings.allowedSites, (std::vector<std::string>{"news.example.com"}));
    settings.setAllowed(true, "example.com");
    settings.setAllowed(true, "alpha.test");
    EXPECT_EQ(settings.allowedSites, (std::vector<std::string>{"alpha.test", "example.com", "news.example.com"}));

    // A subdomain of an allowed site is already covered.
    AdFilterSettings covered;
    covered.allowedSites = {"example.com"};
    covered.setAllowed(true, "shop.example.com");
    EXPECT_EQ(covered.allowedSites, (std::vector<std::string>{"example.com"}));

    // Stopping on a subdomain removes the parent's exception and the subdomain's own.
    settings.setAllowed(false, "news.example.com");
    EXPECT_EQ(settings.allowedSites, (std::vector<std::string>{"alpha.test"}));
    // Stopping on a parent leaves its subdomains' entries alone.
    AdFilterSettings parent;
    parent.allowedSites = {"example.com", "shop.example.com"};
    parent.setAllowed(false, "example.com");
    EXPECT_EQ(parent.allowedSites, (std::vector<std::string>{"shop.example.com"}));

    // Unusable text changes nothing either way.
    settings.setAllowed(true, "not a host");
    settings.setAllowed(false, "ftp://alpha.test");
    EXPECT_EQ(settings.allowedSites, (std::vector<std::string>{"alpha.test"}));
}

TEST(AdFilterSettingsExceptions, FullListRefusesNewHostsButStillRemoves) {
    AdFilterSettings settings;
    for (int i = 0; i < 100; ++i) settings.allowedSites.push_back("site" + std::to_string(i) + ".example");
    std::sort(settings.allowedSites.begin(), settings.allowedSites.end());
    auto before = settings.allowedSites;
    settings.setAllowed(true, "another.example");
    EXPECT_EQ(settings.allowedSites, before);
    settings.setAllowed(false, "site5.example");
    EXPECT_EQ(settings.allowedSites.size(), 99u);
    settings.setAllowed(true, "another.example");
    EXPECT_EQ(settings.allowedSites.size(), 100u);
    EXPECT_TRUE(std::is_sorted(settings.allowedSites.begin(), settings.allowedSites.end()));
}

constexpr const char* kPlaceholderRuleText =
    R"json({"action":{"selector":"ins.adsbygoogle,[id^='google_ads_iframe_'],[id^='div-gpt-ad'],[data-ad-slot],[data-ad-client],.advertisement,.ad-container,.ad-banner,.ad-slot,.ad-wrapper,#ad-banner,#ad-container","type":"css-display-none"},"trigger":{"url-filter":"^https?:\/\/"}})json";

TEST(AdFilterSettingsRules, NothingToBlockGivesAnEmptyArrayOrThePlaceholderRule) {
    AdFilterSettings disabled;
    disabled.allowedSites = {"example.com"};
    disabled.blockedDomains = {"ads.test"};
    EXPECT_EQ(*disabled.contentRuleListJSON({"tracker.test"}), "[]") << "disabled, whatever the lists";
    AdFilterSettings placeholders;
    placeholders.enabled = true;
    EXPECT_EQ(*placeholders.contentRuleListJSON({}), std::string("[") + kPlaceholderRuleText + "]");
    placeholders.hidePlaceholders = false;
    EXPECT_EQ(*placeholders.contentRuleListJSON({}), "[]");
}

TEST(AdFilterSettingsRules, BlockRulesAreThirdPartyEscapedAndSorted) {
    AdFilterSettings settings;
    settings.enabled = true;
    settings.hidePlaceholders = false;
    settings.blockedDomains = {"Zeta.Test", "ads.example"};
    auto text = settings.contentRuleListJSON({"ads.example", "beta.test"});
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text,
              R"json([{"action":{"type":"block"},"trigger":{"load-type":["third-party"],"url-filter":"^https?:\/\/([a-z0-9-]+\\.)*ads\\.example\\.?(:[0-9]+)?\/"}},)json"
              R"json({"action":{"type":"block"},"trigger":{"load-type":["third-party"],"url-filter":"^https?:\/\/([a-z0-9-]+\\.)*beta\\.test\\.?(:[0-9]+)?\/"}},)json"
              R"json({"action":{"type":"block"},"trigger":{"load-type":["third-party"],"url-filter":"^https?:\/\/([a-z0-9-]+\\.)*zeta\\.test\\.?(:[0-9]+)?\/"}}])json");
}

TEST(AdFilterSettingsRules, EveryRuleCarriesTheSameUnlessList) {
    AdFilterSettings settings;
    settings.enabled = true;
    settings.allowedSites = {"News.Example.com"};
    auto text = settings.contentRuleListJSON({"ads.test"});
    ASSERT_TRUE(text.ok());
    const std::string unless = R"json("unless-top-url":["^https?:\/\/([a-z0-9-]+\\.)*news\\.example\\.com\\.?(:[0-9]+)?\/"])json";
    EXPECT_EQ(*text,
              std::string(R"json([{"action":{"selector":"ins.adsbygoogle,[id^='google_ads_iframe_'],[id^='div-gpt-ad'],[data-ad-slot],[data-ad-client],.advertisement,.ad-container,.ad-banner,.ad-slot,.ad-wrapper,#ad-banner,#ad-container","type":"css-display-none"},"trigger":{)json") +
                  unless + R"json(,"url-filter":"^https?:\/\/"}},{"action":{"type":"block"},"trigger":{"load-type":["third-party"],)json" +
                  unless + R"json(,"url-filter":"^https?:\/\/([a-z0-9-]+\\.)*ads\\.test\\.?(:[0-9]+)?\/"}}])json");
}

TEST(AdFilterSettingsRules, SameSettingsGiveTheSameTextAndInvalidTextFails) {
    AdFilterSettings a;
    a.enabled = true;
    a.allowedSites = {"b.example", "A.example"};
    AdFilterSettings b = a;
    b.allowedSites = {"a.example", "b.example", "a.example"};
    EXPECT_EQ(*a.contentRuleListJSON({"h.test"}), *b.contentRuleListJSON({"h.test"}));
    EXPECT_FALSE(a.contentRuleListJSON({std::string("bad\xff.test")}).ok());
}

TEST(AdFilterSettingsValue, DefaultsAreOffWithPlaceholdersHidden) {
    EXPECT_EQ(Json(AdFilterSettings()),
              Json::parse(R"({"enabled":false,"hidePlaceholders":true,"allowedSites":[],"blockedDomains":[]})"));
    AdFilterSettings changed;
    changed.blockedDomains = {"a.example"};
    EXPECT_NE(std::hash<AdFilterSettings>()(changed), std::hash<AdFilterSettings>()(AdFilterSettings()));
    EXPECT_EQ(std::hash<AdFilterSettings>()(changed), std::hash<AdFilterSettings>()(AdFilterSettings(changed)));
}

}  // namespace
}  // namespace quenlith
