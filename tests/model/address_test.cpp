#include <gtest/gtest.h>

#include <glib.h>

#include <optional>
#include <string>

#include "model/address.hpp"
#include "model/deduplication.hpp"
#include "model/search_engine.hpp"
#include "model/suggested_website.hpp"
#include "model/uri_flags.hpp"

namespace quenlith {
namespace {

struct NormalizationCase {
    const char* input;
    std::optional<std::string> expected;
};

void PrintTo(const NormalizationCase& c, std::ostream* out) {
    *out << '"' << c.input << '"';
}

class Normalization : public ::testing::TestWithParam<NormalizationCase> {};

TEST_P(Normalization, TurnsTypedTextIntoAWebsiteAddress) {
    const auto& c = GetParam();
    auto address = normalizedWebsiteURL(c.input);
    EXPECT_EQ(address, c.expected);
    if (address) {
        // Every result is a valid address and already in its normal form.
        EXPECT_TRUE(g_uri_is_valid(address->c_str(), kUriFlags, nullptr)) << *address;
        EXPECT_EQ(normalizedWebsiteURL(*address), address);
    }
}

const std::optional<std::string> none;

INSTANTIATE_TEST_SUITE_P(
    Accepted, Normalization,
    ::testing::Values(
        NormalizationCase{"example.com", "https://example.com"},
        NormalizationCase{"  example.com/path?q=1#top \n", "https://example.com/path?q=1#top"},
        NormalizationCase{"\u00A0\u3000example.com\t", "https://example.com"},
        NormalizationCase{"http://example.com", "http://example.com"},
        NormalizationCase{"HTTPS://Example.COM/A/../B?X=%41", "HTTPS://Example.COM/A/../B?X=%41"},
        NormalizationCase{"localhost", "https://localhost"},
        NormalizationCase{"localhost:8080/app", "https://localhost:8080/app"},
        NormalizationCase{"localhost.", "https://localhost."}, NormalizationCase{"[::1]:8080", "https://[::1]:8080"},
        NormalizationCase{"http://[::1]/", "http://[::1]/"},
        NormalizationCase{"[2001:db8::7]", "https://[2001:db8::7]"},
        NormalizationCase{"127.0.0.1:3000", "https://127.0.0.1:3000"},
        NormalizationCase{"bücher.de/straße?q=ü", "https://xn--bcher-kva.de/stra%C3%9Fe?q=%C3%BC"},
        NormalizationCase{"例子。测试", "https://xn--fsqu00a.xn--0zwm56d"},
        NormalizationCase{"https://BÜCHER.de", "https://xn--bcher-kva.de"},
        NormalizationCase{"\u2603.net", "https://xn--n3h.net"},
        NormalizationCase{"example.com/a\"b<c>{d}|e^f`g\\h",
                          "https://example.com/a%22b%3Cc%3E%7Bd%7D%7Ce%5Ef%60g%5Ch"},
        NormalizationCase{"example.com/100%", "https://example.com/100%25"},
        NormalizationCase{"example.com/%7euser", "https://example.com/%7euser"},
        NormalizationCase{"example.com/search?q=a+b&x=%20", "https://example.com/search?q=a+b&x=%20"},
        NormalizationCase{"intranet.corp:8443", "https://intranet.corp:8443"}));

INSTANTIATE_TEST_SUITE_P(
    Refused, Normalization,
    ::testing::Values(
        NormalizationCase{"", none}, NormalizationCase{" \n\t ", none},
        NormalizationCase{"exam ple.com", none}, NormalizationCase{"example.com/a b", none},
        NormalizationCase{"example.com/\u00A0x", none}, NormalizationCase{"example.com\nevil.com", none},
        NormalizationCase{"LOCALHOST", none}, NormalizationCase{"intranet", none},
        NormalizationCase{"intranet:8080", none}, NormalizationCase{"ftp://example.com", none},
        NormalizationCase{"file:///etc/passwd", none}, NormalizationCase{"javascript:alert(1)", none},
        NormalizationCase{"mailto:someone@example.com", none}, NormalizationCase{"user@example.com", none},
        NormalizationCase{"https://user:secret@example.com", none},
        NormalizationCase{"https://:secret@example.com", none},
        NormalizationCase{"https://@example.com", none},
        NormalizationCase{"example.com/?next=https://other.com", none}, NormalizationCase{"https://", none},
        NormalizationCase{"https:///path", none}, NormalizationCase{"https:example.com", none},
        NormalizationCase{"https://example.com:99999", none}, NormalizationCase{"https://[::1", none},
        NormalizationCase{"https://exa%20mple.com", none}, NormalizationCase{"https://a%40b.com", none},
        NormalizationCase{"https://example.com\\@evil.com", none},
        NormalizationCase{"https://example.com%5C.evil.com", none},
        NormalizationCase{"a.com%3a%2fb", none}, NormalizationCase{"https://a.com%3A8080", none},
        NormalizationCase{"\u4F8B\u5B50", none},
        NormalizationCase{"://example.com", none}));

TEST(Normalization, RefusesInvalidUtf8AndEmbeddedNul) {
    EXPECT_FALSE(normalizedWebsiteURL(std::string("example.com/\xFF", 13)));
    EXPECT_FALSE(normalizedWebsiteURL(std::string("example.com/\xC3", 13))) << "a sequence cut off at the end";
    EXPECT_FALSE(normalizedWebsiteURL(std::string("example.com/\xE4\xB8", 14)));
    EXPECT_FALSE(normalizedWebsiteURL(std::string("example.com\0.evil", 17)));
    EXPECT_FALSE(normalizedWebsiteURL(std::string("example.com/a\0b", 15)));
    // Other control characters travel escaped.
    EXPECT_EQ(normalizedWebsiteURL("example.com/a\x01"
                                   "b"),
              "https://example.com/a%01b");
}

struct ResolveCase {
    const char* input;
    SearchEngine engine;
    std::optional<std::string> expected;
};

void PrintTo(const ResolveCase& c, std::ostream* out) {
    *out << '"' << c.input << '"';
}

class ResolveInput : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveInput, OpensAddressesAndSearchesEverythingElse) {
    const auto& c = GetParam();
    EXPECT_EQ(resolveAddressInput(c.input, c.engine), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveInput,
    ::testing::Values(
        ResolveCase{" example.com ", SearchEngine::google, "https://example.com"},
        ResolveCase{"localhost:3000", SearchEngine::bing, "https://localhost:3000"},
        ResolveCase{"intranet", SearchEngine::google, "https://www.google.com/search?q=intranet"},
        ResolveCase{"  c++ & q  ", SearchEngine::duckDuckGo, "https://duckduckgo.com/?q=c%2B%2B%20%26%20q"},
        ResolveCase{"ftp://files.example.com", SearchEngine::bing,
                    "https://www.bing.com/search?q=ftp%3A%2F%2Ffiles.example.com"},
        ResolveCase{"file:///tmp/a", SearchEngine::google,
                    "https://www.google.com/search?q=file%3A%2F%2F%2Ftmp%2Fa"},
        ResolveCase{"me@example.com", SearchEngine::google,
                    "https://www.google.com/search?q=me%40example.com"},
        ResolveCase{"how to 1+1=2 #math", SearchEngine::google,
                    "https://www.google.com/search?q=how%20to%201%2B1%3D2%20%23math"},
        ResolveCase{"天气", SearchEngine::bing, "https://www.bing.com/search?q=%E5%A4%A9%E6%B0%94"},
        ResolveCase{"", SearchEngine::google, std::nullopt},
        ResolveCase{" \n ", SearchEngine::bing, std::nullopt}));

// --- Credential-free addresses ---

TEST(CredentialFree, AcceptsOrdinaryPages) {
    for (const char* address :
         {"https://example.com", "https://example.com/path?q=search&page=2#section",
          "http://localhost:8080/?codes=1", "https://example.com/?codex=1&tokens=2#/route?x=1",
          "https://example.com/#section-code", "https://example.com/?=code", "https://[::1]/auth/"})
        EXPECT_TRUE(isCredentialFreeURL(address)) << address;
}

TEST(CredentialFree, RefusesEveryCredentialParameterInQueryAndFragment) {
    for (auto name : kCredentialParameterNames) {
        std::string n(name);
        std::string upper = n;
        for (char& c : upper) c = g_ascii_toupper(c);
        for (const std::string& address :
             {"https://example.com/?" + n + "=x", "https://example.com/?a=1&" + upper + "=x",
              "https://example.com/?" + n, "https://example.com/#" + n + "=x",
              "https://example.com/#/callback?" + upper + "=x", "https://example.com/?a=%ZZ&" + n + "=1",
              "https://example.com/?a=1&&" + n + "=1", "https://example.com/#" + n})
            EXPECT_FALSE(isCredentialFreeURL(address)) << address;
    }
}

TEST(CredentialFree, ComparesDecodedWholeNames) {
    EXPECT_FALSE(isCredentialFreeURL("https://example.com/?c%6Fde=1"));
    EXPECT_FALSE(isCredentialFreeURL("https://example.com/?tic\u212Aet=1"));  // Kelvin sign lower-cases to k
    EXPECT_TRUE(isCredentialFreeURL("https://example.com/?x=code&y=token"));  // values are not names
    EXPECT_TRUE(isCredentialFreeURL("https://example.com/?codeword=1"));
}

TEST(CredentialFree, RefusesWhatIsNoWebsiteAddress) {
    for (const char* address : {"", "ftp://example.com/", "https://user:pw@example.com/", "https://intranet/",
                                "about:blank", "file:///home/user/secret.txt", "not an address"})
        EXPECT_FALSE(isCredentialFreeURL(address)) << address;
}

TEST(SignIn, RecognisesIdentityProvidersAndOAuthPaths) {
    for (auto host : kSignInHosts) {
        std::string address = "https://" + std::string(host) + "/signin";
        EXPECT_TRUE(isSignInURL(address)) << address;
        EXPECT_FALSE(isCredentialFreeURL(address)) << address;
        std::string upper = "https://" + std::string(host);
        for (char& c : upper) c = g_ascii_toupper(c);
        EXPECT_TRUE(isSignInURL(upper)) << upper;
    }
    for (const char* address : {"https://example.com/OAuth/authorize", "https://example.com/api/oauth/",
                                "https://example.com/%6Fauth/cb"}) {
        EXPECT_TRUE(isSignInURL(address)) << address;
        EXPECT_FALSE(isCredentialFreeURL(address)) << address;
    }
    for (const char* address : {"https://google.com/", "https://mail.accounts.google.com.example/",
                                "https://example.com/oauth", "https://example.com/oauth2/x"})
        EXPECT_FALSE(isSignInURL(address)) << address;
}

// --- Suggestions and comparison forms ---

TEST(SuggestedWebsite, TableRowsAreWellFormed) {
    const auto& rows = SuggestedWebsite::all();
    ASSERT_EQ(rows.size(), 12u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        GUri* uri = g_uri_parse(row.address.c_str(), kUriFlags, nullptr);
        ASSERT_NE(uri, nullptr) << row.address;
        EXPECT_STREQ(g_uri_get_scheme(uri), "https");
        EXPECT_TRUE(g_uri_get_host(uri) && *g_uri_get_host(uri)) << row.address;
        g_uri_unref(uri);
        EXPECT_LE(row.color, 0xFFFFFFu);
        EXPECT_FALSE(row.name.empty());
        EXPECT_FALSE(row.symbol.empty());
        // Each row is found for its own address, so no two rows share a host.
        ASSERT_TRUE(SuggestedWebsite::matching(row.address)) << row.id;
        EXPECT_EQ(SuggestedWebsite::matching(row.address)->id, row.id);
        for (std::size_t j = i + 1; j < rows.size(); ++j) EXPECT_NE(row.id, rows[j].id);
    }
}

TEST(SuggestedWebsite, MatchesAnyPageOnTheHostButNoSubdomain) {
    struct Case {
        const char* address;
        const char* expectedId;  // nullptr: no suggestion
    };
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=1", "youtube"}, {"https://YOUTUBE.com", "youtube"},
        {"http://youtube.com/feed", "youtube"}, {"https://mail.google.com/mail/u/0/", "gmail"},
        {"https://google.com/maps", "google"}, {"https://www.www.google.com/", nullptr},
        {"https://m.youtube.com/", nullptr}, {"https://news.google.com/", nullptr}, {"https://example.com/", nullptr},
        {"not an address", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        auto row = SuggestedWebsite::matching(c.address);
        if (c.expectedId) {
            ASSERT_TRUE(row) << c.address;
            EXPECT_EQ(row->id, c.expectedId) << c.address;
        } else {
            EXPECT_FALSE(row) << c.address;
        }
    }
}

TEST(SuggestedWebsite, CanonicalAddressIgnoresHostCaseWwwAndRootPath) {
    struct Case {
        const char* address;
        const char* expected;
    };
    const Case cases[] = {
        {"https://WWW.Example.COM/", "https://example.com"}, {"https://example.com", "https://example.com"},
        {"https://www.example.com/path/", "https://example.com/path/"},
        {"http://www.example.com/", "http://example.com"},
        {"https://www.example.com:8443/?q=Mixed#Frag", "https://example.com:8443?q=Mixed#Frag"},
        {"HTTPS://www.example.com/", "HTTPS://example.com"},
        {"https://www.www.example.com/", "https://www.example.com"},
        {"https://[2001:DB8::1]/", "https://[2001:db8::1]"}, {"not an address %zz", "not an address %zz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestedWebsite::canonicalAddress(c.address), c.expected) << c.address;
}

TEST(SuggestedWebsite, HostMatchesIsOneDirectional) {
    struct Case {
        const char* page;
        const char* website;
        bool expected;
    };
    const Case cases[] = {
        {"https://example.com/a", "https://example.com", true},
        {"https://www.example.com/a", "https://EXAMPLE.com", true},
        {"https://docs.example.com/a", "https://www.example.com", true},
        {"https://a.b.example.com", "https://example.com", true},
        {"https://example.com", "https://docs.example.com", false},
        {"https://notexample.com", "https://example.com", false},
        {"https://example.com.evil.net", "https://example.com", false},
        {"https://example.com", "not an address", false}, {"https://example.com", "", false},
        {"", "https://example.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestedWebsite::hostMatches(c.page, c.website), c.expected)
            << c.page << " on " << c.website;
}

// --- Deduplication keys ---

TEST(DeduplicationKey, ComparesSchemeAndHostWithoutCaseAndAnEmptyPathAsRoot) {
    struct Case {
        const char* address;
        const char* expected;
    };
    const Case cases[] = {
        {"HTTPS://Example.COM", "https://example.com/"}, {"https://example.com/", "https://example.com/"},
        {"https://example.com/Path?Q=A#F", "https://example.com/Path?Q=A#F"},
        {"https://example.com?q=1", "https://example.com/?q=1"},
        {"https://example.com:8080", "https://example.com:8080/"}, {"http://[::1]:8080", "http://[::1]:8080/"},
        {"https://www.example.com", "https://www.example.com/"},
        {"https://exa%20mple.com/", "https://exa%20mple.com/"}, {"about:blank", "about:blank"},
        {"https://example.com/%zz", "https://example.com/%zz"}, {"", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(deduplicationKey(c.address), c.expected) << c.address;
}

}  // namespace
}  // namespace quenlith
