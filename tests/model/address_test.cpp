#include <gtest/gtest.h>

#include <glib.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "model/address.hpp"
#include "model/address_text.hpp"
#include "model/deduplication.hpp"
#include "model/logging.hpp"
#include "model/search_engine.hpp"
#include "model/suggested_website.hpp"
#include "model/uri_components.hpp"
#include "model/uri_flags.hpp"

namespace quenlith {
namespace {

// Every accepted result is a valid address and already in its normal form.
void expectNormalized(const std::string& input, const std::optional<std::string>& expected) {
    auto address = normalizedWebsiteURL(input);
    EXPECT_EQ(address, expected) << '"' << input << '"';
    if (!address) return;
    EXPECT_TRUE(g_uri_is_valid(address->c_str(), kUriFlags, nullptr)) << *address;
    EXPECT_EQ(normalizedWebsiteURL(*address), address);
}

TEST(Normalization, TurnsTypedTextIntoAWebsiteAddress) {
    const std::pair<const char*, const char*> accepted[] = {
        {"example.com", "https://example.com"},
        {"  example.com/path?q=1#top \n", "https://example.com/path?q=1#top"},
        {"\u00A0\u3000example.com\t", "https://example.com"}, {"http://example.com", "http://example.com"},
        {"HTTPS://Example.COM/A/../B?X=%41", "HTTPS://Example.COM/A/../B?X=%41"},
        {"localhost", "https://localhost"}, {"localhost:8080/app", "https://localhost:8080/app"},
        {"localhost.", "https://localhost."}, {"[::1]:8080", "https://[::1]:8080"},
        {"http://[::1]/", "http://[::1]/"}, {"[2001:db8::7]", "https://[2001:db8::7]"},
        {"127.0.0.1:3000", "https://127.0.0.1:3000"},
        {"bücher.de/straße?q=ü", "https://xn--bcher-kva.de/stra%C3%9Fe?q=%C3%BC"},
        {"例子。测试", "https://xn--fsqu00a.xn--0zwm56d"}, {"https://BÜCHER.de", "https://xn--bcher-kva.de"},
        {"\u2603.net", "https://xn--n3h.net"},
        {"example.com/a\"b<c>{d}|e^f`g\\h", "https://example.com/a%22b%3Cc%3E%7Bd%7D%7Ce%5Ef%60g%5Ch"},
        {"example.com/100%", "https://example.com/100%25"},
        {"example.com/%7euser", "https://example.com/%7euser"},
        {"example.com/search?q=a+b&x=%20", "https://example.com/search?q=a+b&x=%20"},
        {"intranet.corp:8443", "https://intranet.corp:8443"},
        // Other control characters travel escaped.
        {"example.com/a\x01" "b", "https://example.com/a%01b"},
    };
    for (const auto& [input, expected] : accepted) expectNormalized(input, expected);
}

TEST(Normalization, RefusesWhatIsNoWebsiteAddress) {
    const std::string refused[] = {
        "", " \n\t ", "exam ple.com", "example.com/a b", "example.com/\u00A0x",
        "example.com\nevil.com", "LOCALHOST", "intranet", "intranet:8080", "ftp://example.com",
        "file:///etc/passwd", "javascript:alert(1)", "mailto:someone@example.com", "user@example.com",
        "https://user:secret@example.com", "https://:secret@example.com", "https://@example.com",
        "example.com/?next=https://other.com", "https://", "https:///path", "https:example.com",
        "https://example.com:99999", "https://[::1", "https://exa%20mple.com", "https://a%40b.com",
        "https://example.com\\@evil.com", "https://example.com%5C.evil.com", "a.com%3a%2fb",
        "https://a.com%3A8080", "\u4F8B\u5B50", "://example.com",
        // Invalid UTF-8 (a sequence cut off at the end among it) and embedded NUL.
        std::string("example.com/\xFF", 13), std::string("example.com/\xC3", 13),
        std::string("example.com/\xE4\xB8", 14), std::string("example.com\0.evil", 17),
        std::string("example.com/a\0b", 15)};
    for (const auto& input : refused) expectNormalized(input, std::nullopt);
}

// What typed text comes to: the address opened, or the code it is refused with.
std::string outcome(std::string_view text, SearchEngine engine) {
    auto resolved = resolveAddressInput(text, engine);
    return resolved ? *resolved : "refused " + resolved.error().code;
}

TEST(ResolveInput, OpensAddressesSearchesOtherTextAndNeverSearchesForAnAddress) {
    const std::string credentials = "refused " + std::string(kAddressWithCredentials);
    const std::string scheme = "refused " + std::string(kAddressOfOtherScheme);
    const std::string unusable = "refused " + std::string(kUnusableAddress);
    const std::string empty = "refused " + std::string(kEmptyAddressInput);
    const std::tuple<std::string, SearchEngine, std::string> cases[] = {
        {" example.com ", SearchEngine::google, "https://example.com"},
        {"localhost:3000", SearchEngine::bing, "https://localhost:3000"},
        {"intranet", SearchEngine::google, "https://www.google.com/search?q=intranet"},
        {"  c++ & q  ", SearchEngine::duckDuckGo, "https://duckduckgo.com/?q=c%2B%2B%20%26%20q"},
        {"me@example.com", SearchEngine::google, "https://www.google.com/search?q=me%40example.com"},
        {"write to me@example.com/x", SearchEngine::google,
         "https://www.google.com/search?q=write%20to%20me%40example.com%2Fx"},
        {"define:serendipity", SearchEngine::bing, "https://www.bing.com/search?q=define%3Aserendipity"},
        {"how to 1+1=2 #math", SearchEngine::google,
         "https://www.google.com/search?q=how%20to%201%2B1%3D2%20%23math"},
        {"天气", SearchEngine::bing, "https://www.bing.com/search?q=%E5%A4%A9%E6%B0%94"},
        // Addresses with a user name or password, written with a scheme or without, or standing
        // among other words, reach no search engine.
        {"http://user:secretpw@127.0.0.1:8000/x", SearchEngine::google, credentials},
        {"HTTPS://user@example.com", SearchEngine::google, credentials},
        {"https://user:pw@intranet", SearchEngine::google, credentials},
        {"user:secretpw@127.0.0.1:8000/x", SearchEngine::duckDuckGo, credentials},
        {"user:secretpw@example.com", SearchEngine::google, credentials},
        {"me@example.com:8443", SearchEngine::google, credentials},
        {"me@example.com/inbox", SearchEngine::google, credentials},
        {"me@example.com?folder=inbox", SearchEngine::google, credentials},
        {"me@example.com#inbox", SearchEngine::google, credentials},
        {"ftp://anonymous:guest@files.example.com", SearchEngine::bing, credentials},
        {"why does http://user:secretpw@example.com fail", SearchEngine::google, credentials},
        // However the user name and password are spelled.
        {"//user:secretpw@host.example", SearchEngine::google, credentials},
        {"//user:pw@host.com/path", SearchEngine::bing, credentials},
        {"x //user:pw@host.com", SearchEngine::google, credentials},
        {"<http://user:pw@x.com>", SearchEngine::google, credentials},
        {"(user:pw@x.com)", SearchEngine::google, credentials},
        {"http//user:pw@x.com", SearchEngine::google, credentials},
        {"http:user:pw@x.com", SearchEngine::google, credentials},
        {"HTTPS:user@x.com", SearchEngine::google, credentials},
        {"HTTP://USER:PW@HOST.COM", SearchEngine::duckDuckGo, credentials},
        {"user%3Apw@host.com", SearchEngine::google, credentials},
        {"user:pw%40host.com", SearchEngine::google, credentials},
        {"user%3apw%40host.com/x", SearchEngine::google, credentials},
        {"https://user:pw%40host.com", SearchEngine::google, credentials},
        {"user\uFF1Apw\uFF20host.com", SearchEngine::google, credentials},
        {"see user:pw\uFE6Bhost.com", SearchEngine::google, credentials},
        {"login=user:pw@host.com", SearchEngine::google, credentials},
        {":pw@host.com", SearchEngine::google, credentials},
        {"user:@host.com", SearchEngine::google, credentials},
        {"a:b@c@host.com", SearchEngine::google, credentials},
        {"\t //user:pw@host.com \u00A0", SearchEngine::google, credentials},
        {"try\u00A0user:pw@host.com", SearchEngine::google, credentials},
        {"user:pw@b\u00FCcher.de", SearchEngine::google, credentials},
        {"//user:pw@\u4F8B\u5B50.\u6D4B\u8BD5", SearchEngine::google, credentials},
        {"user:pw@[::1]:8080", SearchEngine::google, credentials},
        {"//me@example.com", SearchEngine::google, credentials},
        // An e-mail address, or a user name without a password among other words, is searched for.
        {"x //me@example.com", SearchEngine::google, "https://www.google.com/search?q=x%20%2F%2Fme%40example.com"},
        {"m\u00FCller@b\u00FCcher.de", SearchEngine::google,
         "https://www.google.com/search?q=m%C3%BCller%40b%C3%BCcher.de"},
        {"mail me@example.com or you@example.org", SearchEngine::bing,
         "https://www.bing.com/search?q=mail%20me%40example.com%20or%20you%40example.org"},
        {"@alice:matrix.org", SearchEngine::google, "https://www.google.com/search?q=%40alice%3Amatrix.org"},
        {"price: 5@ shop", SearchEngine::google, "https://www.google.com/search?q=price%3A%205%40%20shop"},
        {"/me@example.com", SearchEngine::google, "https://www.google.com/search?q=%2Fme%40example.com"},
        {"/?me@example.com", SearchEngine::google, "https://www.google.com/search?q=%2F%3Fme%40example.com"},
        // Other schemes are addresses too, and not opened.
        {"file:///etc/passwd", SearchEngine::google, scheme},
        {"FILE:/home/user/notes.txt", SearchEngine::google, scheme},
        {"ftp://files.example.com", SearchEngine::bing, scheme},
        {"javascript:alert(1)", SearchEngine::google, scheme},
        {"about:blank", SearchEngine::google, scheme},
        {"data:text/html,<b>x</b>", SearchEngine::google, scheme},
        {"mailto:someone@example.com", SearchEngine::google, scheme},
        {"chrome://settings", SearchEngine::google, scheme},
        // So are web addresses that are no website address.
        {"https://intranet", SearchEngine::google, unusable},
        {"https://", SearchEngine::google, unusable},
        {"https://@example.com", SearchEngine::google, unusable},
        {"http:example.com", SearchEngine::google, unusable},
        {"https://example.com:99999", SearchEngine::google, unusable},
        {"", SearchEngine::google, empty},
        {" \n ", SearchEngine::bing, empty},
        {std::string("example.com/\xFF", 13), SearchEngine::bing, empty}};
    for (const auto& [input, engine, expected] : cases)
        EXPECT_EQ(outcome(input, engine), expected) << '"' << input << '"';
}

TEST(ResolveInput, ARefusalNamesTheAddressWithoutItsCredentials) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://user:secretpw@127.0.0.1:8000/x",
         "Addresses with a user name or password are not opened: http://127.0.0.1:8000/x"},
        {"user:secretpw@127.0.0.1:8000/x",
         "Addresses with a user name or password are not opened: https://127.0.0.1:8000/x"},
        {"see ftp://a:b@files.example.com/ü now",
         "Addresses with a user name or password are not opened: ftp://files.example.com/%C3%BC"},
        {"file:///home/user/notes.txt",
         "Only http and https addresses are opened: file:///home/user/notes.txt"},
        {"https://intranet/a", "This address cannot be opened: https://intranet/a"},
        {"//user:secretpw@host.example",
         "Addresses with a user name or password are not opened: https://host.example"},
        {"x //user:pw@host.com/path", "Addresses with a user name or password are not opened: https://host.com/path"},
        {"<http://user:pw@x.com>", "Addresses with a user name or password are not opened: http://x.com"},
        {"user%3Apw%40host.com", "Addresses with a user name or password are not opened: https://host.com"},
        {"user\uFF1Apw\uFF20host.com", "Addresses with a user name or password are not opened: https://host.com"}};
    for (const auto& [input, message] : cases) {
        auto resolved = resolveAddressInput(input, SearchEngine::google);
        ASSERT_FALSE(resolved) << input;
        EXPECT_EQ(resolved.error().message, message);
    }
    // A long address is cut short.
    auto resolved = resolveAddressInput("data:text/plain," + std::string(500, 'a'), SearchEngine::google);
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().message, "Only http and https addresses are opened: data:text/plain," +
                                            std::string(104, 'a') + "\u2026");
}

TEST(WithoutCredentials, CutsTheUserNameAndPasswordAndKeepsTheRestAsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://user:secretpw@127.0.0.1:8000/x", "http://127.0.0.1:8000/x"},
        {"HTTPS://User@Example.COM/A?b=%41#c", "HTTPS://Example.COM/A?b=%41#c"},
        {"https://:pw@example.com", "https://example.com"},
        {"https://@example.com/", "https://example.com/"},
        {"https://us%40er:p%3Aw@[::1]:8443/", "https://[::1]:8443/"},
        {"ftp://anonymous:guest@files.example.com/pub", "ftp://files.example.com/pub"},
        {"https://example.com/@user?next=a:b@c", "https://example.com/@user?next=a:b@c"},
        {"https://example.com/#user:pw@x", "https://example.com/#user:pw@x"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"https://example.com", "https://example.com"},
        {"user:secretpw@example.com", "user:secretpw@example.com"},  // the scheme "user" and no host
        {"not an address", "not an address"},
        {"", ""}};
    for (const auto& [address, expected] : cases) EXPECT_EQ(withoutCredentials(address), expected) << address;
}

// A log line names where an address leads and nothing a person or page handed over with it.
TEST(AddressForLog, KeepsSchemeHostPortAndPathOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://user:secretpw@127.0.0.1:8000/x", "\"http://127.0.0.1:8000/x\""},
        {"https://us%40er:p%3Aw@[::1]:8443/a?b#c", "\"https://[::1]:8443/a\""},
        {"https://www.google.com/search?q=%2F%2Fuser%3Asecretpw%40host.example", "\"https://www.google.com/search\""},
        {"https://example.com/callback#access_token=abc", "\"https://example.com/callback\""},
        {"HTTPS://Example.COM/A", "\"https://Example.COM/A\""},
        {"https://example.com/@alice/a:b@c", "\"https://example.com/@alice/c\""},
        {"about:blank", "\"about:blank\""},
        {"//user:pw@host.example/x", "(no address, 24 bytes)"},
        {"user:pw@host", "\"host\""},  // read as the scheme "user" and a path: still cut
        {"not an address", "(no address, 14 bytes)"},
        {"https://example.com/" + std::string(100, 'a'), "\"https://example.com/" + std::string(44, 'a') + "\"… (120 bytes)"},
        {"", "\"\""}};
    for (const auto& [address, logged] : cases) EXPECT_EQ(addressForLog(address), logged) << address;
}

TEST(UriCredentialsOfAnAddress, AreDecodedAndNameTheirHost) {
    const std::optional<UriCredentials> none;
    const std::pair<const char*, std::optional<UriCredentials>> cases[] = {
        {"http://user:secretpw@127.0.0.1:8000/x", UriCredentials{"user", "secretpw", "127.0.0.1"}},
        {"https://us%40er:p%3Aw%20d@[::1]:8443/", UriCredentials{"us@er", "p:w d", "::1"}},
        {"https://a:b:c@Example.com", UriCredentials{"a", "b:c", "Example.com"}},
        {"https://user@example.com", UriCredentials{"user", "", "example.com"}},
        {"https://:pw@example.com", UriCredentials{"", "pw", "example.com"}},
        {"https://@example.com/", none},
        {"https://example.com/?u=a:b@c", none},
        {"mailto:someone@example.com", none},
        {"not an address", none}};
    for (const auto& [address, expected] : cases) EXPECT_EQ(uriCredentials(address), expected) << address;
}

// --- Credential-free addresses ---

TEST(CredentialFree, DecodesEveryEscapeOfParameterNamesAndPaths) {
    const std::pair<std::string, std::string> cases[] = {
        {"%40%20%7E", "@ ~"}, {"%4a%4A", "JJ"}, {"%00x", std::string("\0x", 2)}, {"%%41", "%A"},
        {"100%", "100%"},     {"%4", "%4"},     {"%zz%4g", "%zz%4g"},             {"", ""},
    };
    for (const auto& [text, decoded] : cases) EXPECT_EQ(percentDecoded(text), decoded) << text;
}

TEST(CredentialFree, AcceptsOrdinaryPagesAndComparesDecodedWholeNames) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com", true}, {"https://example.com/path?q=search&page=2#section", true},
        {"http://localhost:8080/?codes=1", true}, {"https://example.com/?codex=1&tokens=2#/route?x=1", true},
        {"https://example.com/#section-code", true}, {"https://example.com/?=code", true},
        {"https://[::1]/auth/", true}, {"https://example.com/?codeword=1", true},
        {"https://example.com/?x=code&y=token", true},  // values are not names
        {"https://example.com/?c%6Fde=1", false},
        {"https://example.com/?tic\u212Aet=1", false},  // the Kelvin sign lower-cases to k
        // What is no website address at all.
        {"", false}, {"ftp://example.com/", false}, {"https://user:pw@example.com/", false},
        {"https://intranet/", false}, {"about:blank", false}, {"file:///home/user/secret.txt", false},
        {"not an address", false}};
    for (const auto& [address, free] : cases) EXPECT_EQ(isCredentialFreeURL(address), free) << address;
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

TEST(SuggestedWebsite, EachRowIsFoundForItsOwnSecureAddress) {
    const auto& rows = SuggestedWebsite::all();
    ASSERT_EQ(rows.size(), 12u);
    std::set<std::string> ids;
    for (const auto& row : rows) {
        EXPECT_EQ(row.address.rfind("https://", 0), 0u) << row.address;
        auto found = SuggestedWebsite::matching(row.address);
        EXPECT_EQ(found ? found->id : "", row.id) << "so no two rows share a host";
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    }
}

TEST(SuggestedWebsite, MatchesAnyPageOnTheHostButNoSubdomain) {
    const std::optional<std::string> none;
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://www.youtube.com/watch?v=1", "youtube"}, {"https://YOUTUBE.com", "youtube"},
        {"http://youtube.com/feed", "youtube"}, {"https://mail.google.com/mail/u/0/", "gmail"},
        {"https://google.com/maps", "google"}, {"https://www.www.google.com/", none},
        {"https://m.youtube.com/", none}, {"https://news.google.com/", none}, {"https://example.com/", none},
        {"not an address", none}, {"", none},
    };
    for (const auto& [address, id] : cases) {
        auto row = SuggestedWebsite::matching(address);
        EXPECT_EQ(row ? std::optional(row->id) : none, id) << address;
    }
}

TEST(SuggestedWebsite, CanonicalAddressIgnoresHostCaseWwwAndRootPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://WWW.Example.COM/", "https://example.com"}, {"https://example.com", "https://example.com"},
        {"https://www.example.com/path/", "https://example.com/path/"},
        {"http://www.example.com/", "http://example.com"},
        {"https://www.example.com:8443/?q=Mixed#Frag", "https://example.com:8443?q=Mixed#Frag"},
        {"HTTPS://www.example.com/", "HTTPS://example.com"},
        {"https://www.www.example.com/", "https://www.example.com"},
        {"https://[2001:DB8::1]/", "https://[2001:db8::1]"}, {"not an address %zz", "not an address %zz"},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(SuggestedWebsite::canonicalAddress(address), expected) << address;
}

TEST(SuggestedWebsite, HostMatchesIsOneDirectional) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"https://example.com/a", "https://example.com", true},
        {"https://www.example.com/a", "https://EXAMPLE.com", true},
        {"https://docs.example.com/a", "https://www.example.com", true},
        {"https://a.b.example.com", "https://example.com", true},
        {"https://example.com", "https://docs.example.com", false},
        {"https://notexample.com", "https://example.com", false},
        {"https://example.com.evil.net", "https://example.com", false},
        {"https://example.com", "not an address", false}, {"https://example.com", "", false},
        {"", "https://example.com", false}, {"about:blank", "https://example.com", false},
        {"https://example.com/", "http://example.com:8080/path", true},  // the host alone names a website
    };
    for (const auto& [page, website, expected] : cases)
        EXPECT_EQ(SuggestedWebsite::hostMatches(page, website), expected) << page << " on " << website;
}

// --- Deduplication keys ---

TEST(DeduplicationKey, ComparesSchemeAndHostWithoutCaseAndAnEmptyPathAsRoot) {
    const std::pair<const char*, const char*> cases[] = {
        {"HTTPS://Example.COM", "https://example.com/"}, {"https://example.com/", "https://example.com/"},
        {"https://example.com/Path?Q=A#F", "https://example.com/Path?Q=A#F"},
        {"https://example.com?q=1", "https://example.com/?q=1"},
        {"https://example.com:8080", "https://example.com:8080/"}, {"http://[::1]:8080", "http://[::1]:8080/"},
        {"https://www.example.com", "https://www.example.com/"},
        {"https://exa%20mple.com/", "https://exa%20mple.com/"}, {"about:blank", "about:blank"},
        {"https://example.com/%zz", "https://example.com/%zz"}, {"", "/"},
    };
    for (const auto& [address, expected] : cases) EXPECT_EQ(deduplicationKey(address), expected) << address;
}

}  // namespace
}  // namespace quenlith
