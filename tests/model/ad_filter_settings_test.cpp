#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/ad_filter_settings.hpp"

namespace quenlith {
namespace {

// A host of exactly `bytes` bytes made of 63-byte labels and a shorter last one.
std::string hostOfLength(std::size_t bytes) {
    std::string host;
    while (host.size() + 64 < bytes) host += std::string(63, 'a') + ".";
    return host + std::string(bytes - host.size(), 'b');
}

TEST(AdFilterSettingsDomain, GivesTheLowerCaseHostOrNothingByTheLabelRules) {
    const std::string label63(63, 'a'), host253 = hostOfLength(253);
    const std::pair<std::string, std::string> accepted[] = {
        {"  WWW.Example.COM/Path/To?q=1&x=Y  ", "www.example.com"},
        {"http://Example.com:8080/", "example.com"}, {"HTTPS://Sub.Example.org", "sub.example.org"},
        {"example.com.", "example.com"}, {"https://example.com./page", "example.com"},
        {"\n\texample.net\r\n", "example.net"}, {"example.com#fragment", "example.com"},
        {"127.0.0.2", "127.0.0.2"}, {"xn--bcher-kva.example", "xn--bcher-kva.example"},
        {"https://B\xc3\x9c" "CHER.example/x", "xn--bcher-kva.example"},  // international names in ASCII form
        {"example.org\xc2\xa0", "example.org"},                            // a no-break space is trimmed too
        {"a-b.c-d.example", "a-b.c-d.example"}, {host253, host253},
        {host253 + ".", host253},  // the final dot is removed before the length is checked
        {label63 + ".example", label63 + ".example"}};
    for (const auto& [input, expected] : accepted)
        EXPECT_EQ(AdFilterSettings::normalizedDomain(input), expected) << "input: " << input;
    const std::string refused[] = {
        "ftp://example.com", "file:///etc/passwd", "https://user@example.com",
        "https://user:secret@example.com", "https://:secret@example.com", "localhost", "https://intranet/",
        "exam ple.com", "example.com\tx", "-bad.example.com", "bad-.example.com", "example..com",
        ".example.com", "example.com..", "under_score.example.com", "", "   \n ", "://example.com",
        "https://[::1]/", "exa\xff" "mple.com", hostOfLength(254), label63 + "a.example"};
    for (const auto& input : refused)
        EXPECT_EQ(AdFilterSettings::normalizedDomain(input), std::nullopt) << input;

    using Labels = std::vector<std::string>;
    for (const std::string& good : Labels{"a", "0", "a-b", "abc123", "x--y", std::string(63, 'a')})
        EXPECT_TRUE(AdFilterSettings::isValidLabel(good)) << good;
    for (const std::string& bad :
         Labels{"", "-a", "a-", "-", "A", "a_b", "a.b", "\xc3\xa9", std::string(64, 'a')})
        EXPECT_FALSE(AdFilterSettings::isValidLabel(bad)) << bad;
}

TEST(AdFilterSettingsNormalized, CleansBothListsKeepsFlagsAndAHundredEntries) {
    const AdFilterSettings settings{true, false, {"Example.com", "example.com", "not a host", "b.example",
                                                  "https://a.example/x"},
                                    {"Ads.Test", "ads.test", "ftp://x.test"}};
    const AdFilterSettings expected{true, false, {"a.example", "b.example", "example.com"}, {"ads.test"}};
    EXPECT_EQ(settings.normalized(), expected);
    EXPECT_EQ(expected.normalized(), expected);

    AdFilterSettings many;  // the first hundred in sorted order are kept
    for (int i = 149; i >= 0; --i) many.blockedDomains.push_back("host" + std::to_string(i) + ".example");
    auto firstHundred = many.blockedDomains;
    std::sort(firstHundred.begin(), firstHundred.end());
    firstHundred.resize(100);
    EXPECT_EQ(many.normalized(), (AdFilterSettings{false, true, {}, firstHundred}));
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

TEST(AdFilterSettingsExceptions, AllowingAndStoppingUpToAFullList) {
    AdFilterSettings settings;
    settings.setAllowed(true, "https://News.Example.com/article");
    EXPECT_EQ(settings.allowedSites, (std::vector<std::string>{"news.example.com"}));
    settings.setAllowed(true, "example.com");
    settings.setAllowed(true, "alpha.test");
    EXPECT_EQ(settings.allowedSites, (std::vector<std::string>{"alpha.test", "example.com", "news.example.com"}));

    // A subdomain of an allowed site is already covered.
    AdFilterSettings covered{false, true, {"example.com"}, {}};
    covered.setAllowed(true, "shop.example.com");
    EXPECT_EQ(covered.allowedSites, (std::vector<std::string>{"example.com"}));

    // Stopping on a subdomain removes the parent's exception and the subdomain's own.
    settings.setAllowed(false, "news.example.com");
    EXPECT_EQ(settings.allowedSites, (std::vector<std::string>{"alpha.test"}));
    // Stopping on a parent leaves its subdomains' entries alone.
    AdFilterSettings parent{false, true, {"example.com", "shop.example.com"}, {}};
    parent.setAllowed(false, "example.com");
    EXPECT_EQ(parent.allowedSites, (std::vector<std::string>{"shop.example.com"}));

    // Unusable text changes nothing either way.
    settings.setAllowed(true, "not a host");
    settings.setAllowed(false, "ftp://alpha.test");
    EXPECT_EQ(settings.allowedSites, (std::vector<std::string>{"alpha.test"}));

    // A full list refuses new hosts but still removes.
    AdFilterSettings full;
    for (int i = 0; i < 100; ++i) full.allowedSites.push_back("site" + std::to_string(i) + ".example");
    std::sort(full.allowedSites.begin(), full.allowedSites.end());
    auto before = full.allowedSites;
    full.setAllowed(true, "another.example");
    EXPECT_EQ(full.allowedSites, before);
    full.setAllowed(false, "site5.example");
    EXPECT_EQ(full.allowedSites.size(), 99u);
    full.setAllowed(true, "another.example");
    EXPECT_EQ(full.allowedSites.size(), 100u);
    EXPECT_TRUE(std::is_sorted(full.allowedSites.begin(), full.allowedSites.end()));
}

constexpr const char* kPlaceholderRuleText =
    R"json({"action":{"selector":"ins.adsbygoogle,[id^='google_ads_iframe_'],[id^='div-gpt-ad'],[data-ad-slot],[data-ad-client],.advertisement,.ad-container,.ad-banner,.ad-slot,.ad-wrapper,#ad-banner,#ad-container","type":"css-display-none"},"trigger":{"url-filter":"^https?:\/\/"}})json";

TEST(AdFilterSettingsRules, NothingToBlockGivesAnEmptyArrayOrThePlaceholderRule) {
    const AdFilterSettings disabled{false, true, {"example.com"}, {"ads.test"}};
    EXPECT_EQ(*disabled.contentRuleListJSON({"tracker.test"}), "[]") << "disabled, whatever the lists";
    AdFilterSettings placeholders{true, true, {}, {}};
    EXPECT_EQ(*placeholders.contentRuleListJSON({}), std::string("[") + kPlaceholderRuleText + "]");
    placeholders.hidePlaceholders = false;
    EXPECT_EQ(*placeholders.contentRuleListJSON({}), "[]");
}

TEST(AdFilterSettingsRules, BlockRulesAreThirdPartyEscapedAndSorted) {
    const AdFilterSettings settings{true, false, {}, {"Zeta.Test", "ads.example"}};
    auto text = settings.contentRuleListJSON({"ads.example", "beta.test"});
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text,
              R"json([{"action":{"type":"block"},"trigger":{"load-type":["third-party"],"url-filter":"^https?:\/\/([a-z0-9-]+\\.)*ads\\.example\\.?(:[0-9]+)?\/"}},)json"
              R"json({"action":{"type":"block"},"trigger":{"load-type":["third-party"],"url-filter":"^https?:\/\/([a-z0-9-]+\\.)*beta\\.test\\.?(:[0-9]+)?\/"}},)json"
              R"json({"action":{"type":"block"},"trigger":{"load-type":["third-party"],"url-filter":"^https?:\/\/([a-z0-9-]+\\.)*zeta\\.test\\.?(:[0-9]+)?\/"}}])json");
}

TEST(AdFilterSettingsRules, EveryRuleCarriesTheSameUnlessList) {
    const AdFilterSettings settings{true, true, {"News.Example.com"}, {}};
    auto text = settings.contentRuleListJSON({"ads.test"});
    ASSERT_TRUE(text.ok());
    const std::string unless = R"json("unless-top-url":["^https?:\/\/([a-z0-9-]+\\.)*news\\.example\\.com\\.?(:[0-9]+)?\/"])json";
    EXPECT_EQ(*text,
              std::string(R"json([{"action":{"selector":"ins.adsbygoogle,[id^='google_ads_iframe_'],[id^='div-gpt-ad'],[data-ad-slot],[data-ad-client],.advertisement,.ad-container,.ad-banner,.ad-slot,.ad-wrapper,#ad-banner,#ad-container","type":"css-display-none"},"trigger":{)json") +
                  unless + R"json(,"url-filter":"^https?:\/\/"}},{"action":{"type":"block"},"trigger":{"load-type":["third-party"],)json" +
                  unless + R"json(,"url-filter":"^https?:\/\/([a-z0-9-]+\\.)*ads\\.test\\.?(:[0-9]+)?\/"}}])json");
}

TEST(AdFilterSettingsRules, SameSettingsGiveTheSameTextAndInvalidTextFails) {
    const AdFilterSettings a{true, true, {"b.example", "A.example"}, {}};
    const AdFilterSettings b{true, true, {"a.example", "b.example", "a.example"}, {}};
    EXPECT_EQ(*a.contentRuleListJSON({"h.test"}), *b.contentRuleListJSON({"h.test"}));
    EXPECT_FALSE(a.contentRuleListJSON({std::string("bad\xff.test")}).ok());
}

TEST(AdFilterSettingsValue, HashFollowsTheValue) {
    const AdFilterSettings changed{false, true, {}, {"a.example"}};
    EXPECT_NE(std::hash<AdFilterSettings>()(changed), std::hash<AdFilterSettings>()(AdFilterSettings()));
    EXPECT_EQ(std::hash<AdFilterSettings>()(changed), std::hash<AdFilterSettings>()(AdFilterSettings(changed)));
}

}  // namespace
}  // namespace quenlith
