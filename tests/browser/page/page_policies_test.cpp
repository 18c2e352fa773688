#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "browser/page/navigation_policy.hpp"
#include "browser/page/page_dialog.hpp"
#include "browser/page/page_error.hpp"
#include "browser/page/permission_request.hpp"
#include "browser/page/popup_routing.hpp"
#include "browser/page/response_policy.hpp"
#include "model/web_app_profile.hpp"

namespace quenlith {
namespace {

TEST(NavigationPolicyTest, JudgesEveryAddressByItsScheme) {
    using enum NavigationVerdict;
    const std::pair<const char*, NavigationVerdict> cases[] = {
        {"https://example.com/", allow}, {"http://127.0.0.1:8080/a?b#c", allow}, {"HTTPS://Example.com/", allow},
        {"about:blank", allow}, {"blob:https://example.com/0f1e", allow}, {"data:text/html,<p>hi</p>", allow},
        // Never navigated to, and never offered to another application either.
        {"file:///etc/passwd", refuse}, {"FILE:///etc/passwd", refuse}, {"javascript:alert(1)", refuse},
        {"JavaScript:alert(1)", refuse}, {"", refuse},
        // Other applications' links are asked about.
        {"mailto:someone@example.com", askToOpenOutside}, {"MailTo:someone@example.com", askToOpenOutside},
        {"tel:+4912345", askToOpenOutside}, {"zoommtg://zoom.us/join?confno=1", askToOpenOutside},
        {"web+custom:thing", askToOpenOutside}, {"com.example.app-1:open", askToOpenOutside},
        // No scheme at all is not another application's link.
        {"/relative/path", allow}, {"1http:odd", allow}};
    for (const auto& [uri, verdict] : cases) EXPECT_EQ(navigationVerdict(uri), verdict) << uri;

    const std::pair<const char*, const char*> schemes[] = {
        {"MailTo:a@b", "MailTo"}, {"web+custom:x", "web+custom"}, {"no scheme here", ""}, {":empty", ""}, {"a b:c", ""}};
    for (const auto& [uri, scheme] : schemes) EXPECT_EQ(uriScheme(uri), scheme) << uri;
    EXPECT_EQ(outsideLinkQuestion("MailTo:someone@example.com").information,
              "This page wants to open a MailTo link outside Quenlith.");

    const std::pair<const char*, bool> web[] = {
        {"https://example.com", true}, {"http://example.com", true}, {"HTTPS://example.com", true},
        {"mailto:a@example.com", false}, {"ftp://example.com", false}, {"httpx://example.com", false},
        {"example.com", false}, {"", false}};
    for (const auto& [uri, isWeb] : web) EXPECT_EQ(isWebAddress(uri), isWeb) << uri;
}

// Which pages of a window belong to its website is the website record's rule (web_app_profile_test).
TEST(NavigationPolicyTest, ReadsHostsAsWritten) {
    EXPECT_EQ(uriHost("https://Example.com:8443/a"), "Example.com");
    EXPECT_EQ(uriHost("http://127.0.0.1:9/"), "127.0.0.1");
    for (const char* hostless : {"about:blank", "file:///tmp/x", "not an address"}) EXPECT_EQ(uriHost(hostless), std::nullopt);
}

TEST(NavigationPolicyTest, VisitTitlesAndReadingPositions) {
    EXPECT_EQ(visitTitle(std::string("Inbox"), "https://mail.example.com/"), "Inbox");
    EXPECT_EQ(visitTitle(std::string(""), "https://mail.example.com/"), "mail.example.com");
    EXPECT_EQ(visitTitle(std::nullopt, "https://mail.example.com/"), "mail.example.com");
    EXPECT_EQ(visitTitle(std::nullopt, "about:blank"), "");

    for (double usable : {0.0, 0.5, 1.0}) EXPECT_TRUE(isUsableReadingPosition(usable)) << usable;
    for (double unusable : {1.2, -0.01, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(isUsableReadingPosition(unusable)) << unusable;
    EXPECT_FALSE(isUsableReadingPosition(std::nullopt));

    EXPECT_TRUE(readingPositionApplies("https://Example.com/article", std::string("https://example.com/article")));
    EXPECT_TRUE(readingPositionApplies("HTTPS://example.com", std::string("https://example.com/")));
    EXPECT_FALSE(readingPositionApplies("https://example.com/article", std::string("https://example.com/other")));
    EXPECT_FALSE(readingPositionApplies("https://example.com/a?page=2", std::string("https://example.com/a")));
    EXPECT_FALSE(readingPositionApplies("https://example.com/a", std::nullopt));
}

TEST(PagePoliciesTest, ResponsesAreShownWhenTheEngineCanUnlessTheyAreAttachments) {
    using enum ResponseVerdict;
    const std::tuple<bool, std::optional<std::string_view>, ResponseVerdict> cases[] = {
        {true, std::nullopt, show}, {false, std::nullopt, download}, {true, "attachment", download},
        {true, "attachment; filename=\"report.html\"", download}, {true, "  ATTACHMENT ;filename=a.txt", download},
        {true, "inline", show}, {true, "inline; filename=\"attachment.txt\"", show}, {false, "inline", download},
        {true, "attachments", show}, {true, "", show}};
    for (const auto& [supported, disposition, verdict] : cases)
        EXPECT_EQ(responseVerdict(supported, disposition), verdict) << supported << " " << disposition.value_or("(none)");
    // A proxy's refusal fails the load whatever its type says.
    EXPECT_EQ(responseVerdict(false, std::nullopt, true), proxyRefusal);
    EXPECT_EQ(responseVerdict(true, "attachment", true), proxyRefusal);
}

TEST(PagePoliciesTest, OnlyAnHttpsErrorWithoutTheWebsitesHeadersIsAProxysRefusal) {
    const std::tuple<std::string_view, unsigned, bool, bool> cases[] = {
        {"https://127.0.0.1:8443/secure", 403, false, true},
        {"HTTPS://example.com/", 407, false, true},
        {"https://example.com/", 502, false, true},
        // The website's own answers carry its headers; plain http goes through the proxy as it is.
        {"https://example.com/", 403, true, false},
        {"http://example.com/", 403, false, false},
        {"https://example.com/", 200, false, false},
        {"https://example.com/", 304, false, false},
        {"https://", 403, false, false},
        {"", 403, false, false}};
    for (const auto& [address, status, headers, refusal] : cases)
        EXPECT_EQ(isTunnelRefusal(address, status, headers), refusal)
            << address << " " << status << " " << headers;

    // The error box names the proxy without its credentials, and the website.
    const std::tuple<std::optional<std::string>, std::string, std::string> texts[] = {
        {"http://127.0.0.1:3128", "https://127.0.0.1:8443/secure",
         "The proxy 127.0.0.1:3128 refused the connection to 127.0.0.1:8443."},
        {"https://user:secret@proxy.localhost:8443", "https://example.com/",
         "The proxy proxy.localhost:8443 refused the connection to example.com:443."},
        {std::nullopt, "https://example.com:444/", "A proxy refused the connection to example.com:444."}};
    for (const auto& [proxy, page, text] : texts)
        EXPECT_EQ(proxyRefusalFailure(proxy, page, 403), (PageFailure{"Proxy", 403, text}));
}

TEST(PagePoliciesTest, NewWindowRequestsAreRouted) {
    using enum LinkBehavior;
    using enum PopupRoute;
    const std::tuple<bool, LinkBehavior, std::optional<std::string_view>, PopupRoute> cases[] = {
        {true, newTab, "https://example.com/", popupTab}, {true, newWindow, "https://example.com/", floatingWindow},
        {true, newWindow, std::nullopt, floatingWindow}, {true, external, "https://example.com/", defaultBrowser},
        {true, external, "http://example.com/", defaultBrowser},
        // The default browser takes only web addresses.
        {true, external, "mailto:someone@example.com", popupTab}, {true, external, "about:blank", popupTab},
        {true, external, "", popupTab}, {true, external, std::nullopt, popupTab},
        // Private windows ignore the preference.
        {false, newTab, "https://example.com/", popupTab}, {false, newWindow, "https://example.com/", popupTab},
        {false, external, "https://example.com/", popupTab}};
    for (const auto& [persistent, behavior, uri, route] : cases)
        EXPECT_EQ(popupRoute(persistent, behavior, uri), route) << persistent << rawValue(behavior) << uri.value_or("-");
}

TEST(PagePoliciesTest, OnlyRealFailuresOfALoadAreShownAndLoggedNamingTheAddress) {
    const std::tuple<GQuark, int, bool> cases[] = {
        // A load replaced by a newer one or stopped, and a navigation that became a download.
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, true},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, true},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, false}, {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, false},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, false},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, false},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, false},
        // The same numbers in other domains are real failures.
        {WEBKIT_POLICY_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, false},
        {WEBKIT_DOWNLOAD_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, false},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, false}};
    for (const auto& [domain, code, silent] : cases) {
        GError* error = g_error_new_literal(domain, code, "Something went wrong");
        PageFailure failure = pageFailure(*error);
        g_error_free(error);
        EXPECT_EQ(isSilentPageFailure(failure), silent) << failure.domain << " " << code;
        EXPECT_EQ(pageErrorText(failure), silent ? std::nullopt : std::optional<std::string>("Something went wrong"));
    }
    EXPECT_EQ(pageErrorText(webProcessEndedFailure()), "The page stopped responding. Try again to reconnect.");
    EXPECT_FALSE(isRoutinePageFailure(webProcessEndedFailure())) << "logged as an error";

    // The log names the address and what happened; the error box names the host with its port.
    const PageFailure failure{"WebKitNetworkError", 300, "Could not connect to 127.0.0.1: Connection refused"};
    EXPECT_TRUE(isRoutinePageFailure(failure));
    EXPECT_EQ(pageFailureLogLine(failure, "http://127.0.0.1:8123/a"),
              "Navigation failed: \"http://127.0.0.1:8123/a\" (\"" + failure.description + "\") WebKitNetworkError code 300");
    EXPECT_EQ(pageFailureLogLine(failure, "https://www.google.com/search?q=%2F%2Fuser%3Asecretpw%40host.example"),
              "Navigation failed: \"https://www.google.com/search\" (\"" + failure.description +
                  "\") WebKitNetworkError code 300")
        << "no typed text, token or password in a log";
    for (const auto& [address, port] : {std::pair{"http://127.0.0.1:8123/a", ":8123"}, {"http://127.0.0.1/a", ""},
                                        {"https://127.0.0.10:9/", ""}, {"", ""}})
        EXPECT_EQ(pageErrorText(failure, address), "Could not connect to 127.0.0.1" + std::string(port) +
                                                       ": Connection refused") << address;
    PageFailure named{"g-io-error-quark", 0, "Error connecting to 127.0.0.1:8123"};
    EXPECT_EQ(pageErrorText(named, "http://127.0.0.1:8123/"), named.description) << "already named";
}

TEST(PagePoliciesTest, ScriptDialogsNameTheMainPagesHostAndAnswerWithTheirButton) {
    auto alertBox = scriptDialogContent(ScriptDialogKind::alert, "https://Mail.Example.com:8443/inbox", "Saved");
    EXPECT_EQ(alertBox.title, "Mail.Example.com");
    EXPECT_EQ(alertBox.buttons, std::vector<std::string>{"OK"});
    auto confirmBox = scriptDialogContent(ScriptDialogKind::confirm, "about:blank", "<b>Delete?</b>");
    EXPECT_EQ(confirmBox.title + confirmBox.message, "<b>Delete?</b>");  // no host, text as given
    EXPECT_EQ(confirmBox.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    auto promptBox = scriptDialogContent(ScriptDialogKind::prompt, "http://127.0.0.1:9/", "Name?", "Ada");
    EXPECT_EQ(promptBox.title, "127.0.0.1");
    EXPECT_TRUE(promptBox.hasTextField && !alertBox.hasTextField);
    EXPECT_EQ(promptBox.defaultText, "Ada");
    EXPECT_FALSE(isScriptDialogShown(ScriptDialogKind::beforeUnload));
    EXPECT_TRUE(isScriptDialogShown(ScriptDialogKind::prompt));

    using enum ScriptDialogKind;
    const std::tuple<ScriptDialogKind, std::optional<std::size_t>, ScriptDialogAnswer> cases[] = {
        {alert, 0, {false, std::nullopt}}, {alert, std::nullopt, {false, std::nullopt}},
        {confirm, 0, {true, std::nullopt}}, {confirm, 1, {false, std::nullopt}},
        // No window: the negative answer at once.
        {confirm, std::nullopt, {false, std::nullopt}}, {prompt, 0, {true, "typed"}}, {prompt, 1, {false, std::nullopt}},
        {prompt, std::nullopt, {false, std::nullopt}}, {beforeUnload, std::nullopt, {true, std::nullopt}}};
    for (const auto& [kind, button, answer] : cases)
        EXPECT_EQ(scriptDialogAnswer(kind, button, "typed"), answer) << static_cast<int>(kind) << " " << button.value_or(9);
}

TEST(PagePoliciesTest, CameraAndMicrophoneQuestionsNameTheHostAndTheDevices) {
    const std::tuple<MediaCaptureRequest, const char*, std::optional<std::string>> cases[] = {
        {{true, false, false}, "https://meet.example.com/room", "Allow meet.example.com to use your camera?"},
        {{false, true, false}, "https://meet.example.com/room", "Allow meet.example.com to use your microphone?"},
        {{true, true, false}, "https://meet.example.com/room", "Allow meet.example.com to use your camera and microphone?"},
        {{true, true, false}, "data:text/html,x", "Allow this page to use your camera and microphone?"},
        {{false, true, false}, "about:blank", "Allow this page to use your microphone?"},
        {{true, false, false}, "about:blank", "Allow this page to use your camera?"},
        // Refused without asking.
        {{false, false, true}, "https://meet.example.com/room", std::nullopt},
        {{true, true, true}, "https://meet.example.com/room", std::nullopt},
        {{false, false, false}, "https://meet.example.com/room", std::nullopt}};
    for (const auto& [request, page, message] : cases) {
        auto question = mediaCaptureQuestion(request, page);
        EXPECT_EQ(question ? std::optional(question->message) : std::nullopt, message) << page;
    }
    auto question = mediaCaptureQuestion({true, false, false}, "about:blank");
    EXPECT_EQ(question->allowButton + "/" + question->denyButton, "Allow/Don't Allow");  // allowing comes first
}

WebAppProfile website(const std::string& home, std::optional<std::string> last, bool remember) {
    WebAppProfile profile;
    profile.homeURL = home;
    profile.lastURL = std::move(last);
    profile.rememberLastURL = remember;
    return profile;
}

TEST(PagePoliciesTest, TheErrorBoxActionsPickTheirAddress) {
    auto profile = website("example.com", std::string("https://example.com/last"), true);
    const std::optional<std::string> none;
    EXPECT_EQ(retryAddress(std::string("https://a.test/tab"), std::string("https://a.test/view"), profile), "https://a.test/tab");
    EXPECT_EQ(retryAddress(none, std::string("https://a.test/view"), profile), "https://a.test/view");
    EXPECT_EQ(retryAddress(none, std::string(""), profile), "https://example.com/last");
    // The remembered address counts only while the website remembers it, and only as a website address.
    EXPECT_EQ(retryAddress(none, none, website("example.com", std::string("https://example.com/last"), false)),
              "https://example.com");
    EXPECT_EQ(retryAddress(none, none, website("example.com", std::string("mailto:x@example.com"), true)), "https://example.com");
    EXPECT_EQ(retryAddress(none, none, website("not a website", std::nullopt, true)), std::nullopt);

    // The default browser takes only web addresses.
    profile = website("example.com", std::nullopt, true);
    EXPECT_EQ(defaultBrowserAddress(std::string("https://a.test/view"), std::string("https://a.test/tab"), profile),
              "https://a.test/view");
    EXPECT_EQ(defaultBrowserAddress(none, std::string("http://a.test/tab"), profile), "http://a.test/tab");
    EXPECT_EQ(defaultBrowserAddress(none, none, profile), "https://example.com");
    EXPECT_EQ(defaultBrowserAddress(std::string("about:blank"), std::string("https://a.test/tab"), profile), std::nullopt);
    EXPECT_EQ(defaultBrowserAddress(std::string("data:text/html,x"), none, profile), std::nullopt);
    EXPECT_EQ(defaultBrowserAddress(none, none, website("", std::nullopt, true)), std::nullopt);
}

}  // namespace
}  // namespace quenlith
