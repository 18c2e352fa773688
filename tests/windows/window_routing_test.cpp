// Routing on live windows: which tab an address reuses (the server counts the requests), showing,
// toggling, hiding and closing, pop-ups with their opener's cookies, and what a window reports back
// (live settings, last address, icon, commands, notices).
#include <gtest/gtest.h>

#include <webkit2/webkit2.h>

#include "windows/application_links.hpp"
#include "windows/runtime_publisher.hpp"
#include "windows/session_restore.hpp"
#include "windows/window_closing.hpp"
#include "windows/window_manager_fixture.hpp"
#include "windows/window_registry.hpp"
#include "windows/window_router.hpp"
#include "windows/window_shell_hooks.hpp"

namespace quenlith {
namespace {

using test::spinFor;
using test::spinUntil;

class WindowRoutingTest : public test::WindowManagerFixture {
protected:
    static void runInPage(BrowserWindowController& window, const std::string& script) {
        webkit_web_view_evaluate_javascript(window.browser().tabs().active()->webView(), script.c_str(), -1,
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    bool loaded(BrowserWindowController& window, const std::string& path) {
        return spinUntil([&] {
            const BrowserTab* tab = window.browser().tabs().active();
            return server.requestCount(path) > 0 && tab && !tab->isLoading() && tab->address() == server.url(path);
        });
    }
};

TEST_F(WindowRoutingTest, AnAddressReusesASharedSessionTabAndNothingElse) {
    auto own = website("Own", "/own");
    own.isolatedAccount = true;
    own.sessionIdentifier = Uuid::random();
    server.page("/", test::titledPage("Root"));
    server.page("/p", test::titledPage("P"));
    start({own});

    BrowserViewController* browser = manager->routing().open(server.url("/"));
    BrowserWindowController* main = manager->registry().window(manager->registry().browserID());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(browser, &main->browser());
    EXPECT_EQ(browser->tabs().items().size(), 1u) << "the start page takes the address";
    EXPECT_TRUE(browser->websiteDataStore()->identifier()) << "a session of its own while new windows are isolated";
    ASSERT_TRUE(loaded(*main, "/"));

    // Typed text that is an address with credentials opens nothing (the count of "/p" below): the
    // main window says why.
    manager->routing().openAddress("http://user:secretpw@127.0.0.1:" + std::to_string(server.port()) + "/p");
    EXPECT_EQ(main->toastText(),
              "Addresses with a user name or password are not opened: " + server.url("/p"));

    // Upper-case scheme, no path: the same page, brought forward without loading it again. Only the
    // first 20 addresses of a list are opened, so the 21st never is.
    const std::string same = "HTTP://127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(manager->routing().open(same), browser);
    std::vector<std::string> list(20, same);
    list.push_back(server.url("/p"));
    manager->routing().openURLs(list);
    spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(browser->tabs().items().size(), 1u);
    EXPECT_EQ(server.requestCount("/"), 1);
    EXPECT_EQ(server.requestCount("/p"), 0);

    // A page shown only in a private window or a website's own session is opened again in a tab.
    manager->routing().openPrivateWindow();
    BrowserWindowController* privateWindow = manager->registry().window(*manager->registry().lastActiveID());
    ASSERT_NE(privateWindow, nullptr);
    EXPECT_FALSE(privateWindow->browser().isPersistent());
    privateWindow->browser().page().load(server.url("/p"));
    ASSERT_TRUE(loaded(*privateWindow, "/p"));
    auto& ownWindow = openOwn(own);
    ASSERT_TRUE(loaded(ownWindow, "/own"));
    manager->routing().open(server.url("/p"));
    manager->routing().open(server.url("/own"));
    EXPECT_EQ(browser->tabs().items().size(), 3u);
    EXPECT_TRUE(spinUntil([&] { return server.requestCount("/p") == 2 && server.requestCount("/own") == 2; }));

    // While website data is reset nothing opens. A private window is released with its record.
    manager->session().setResettingWebsiteData(true);
    EXPECT_EQ(manager->routing().open(server.url("/q")), nullptr);
    manager->routing().openPrivateWindow();
    EXPECT_EQ(manager->routing().showProfile(own.id), nullptr);
    EXPECT_EQ(manager->registry().windows().size(), 3u);
    EXPECT_EQ(browser->tabs().items().size(), 3u);
    const Uuid privateID = privateWindow->id;
    manager->closing().requestClose(privateID);
    EXPECT_EQ(manager->registry().window(privateID), nullptr);
    EXPECT_FALSE(manager->registry().browsingProfiles().count(privateID));
}

TEST_F(WindowRoutingTest, ShowingTogglingHidingAndClosingKeepTheWindowUntilItIsReleased) {
    auto alpha = website("Alpha", "/alpha");
    start({alpha});
    BrowserWindowController* window = manager->routing().showProfile(alpha.id);
    ASSERT_EQ(window, manager->registry().window(alpha.id));
    ASSERT_TRUE(loaded(*window, "/alpha"));
    EXPECT_TRUE(manager->publisher().isWebsiteVisible(alpha.id));
    const Uuid tabID = window->browser().tabs().active()->id;

    // Showing a window ends click-through.
    window->browser().setClickThroughEnabled(true);
    manager->routing().toggle(alpha.id);
    EXPECT_FALSE(window->panel().get_visible());
    EXPECT_FALSE(manager->registry().hasVisibleWindows());
    EXPECT_TRUE(manager->links().dismissedLinks().count(alpha.id));
    manager->routing().toggle(alpha.id);
    EXPECT_TRUE(window->panel().get_visible());
    EXPECT_FALSE(window->browser().clickThroughEnabled());
    EXPECT_EQ(manager->publisher().clickThroughCount(), 0);

    manager->routing().hideAll();
    EXPECT_FALSE(manager->publisher().isWebsiteVisible(alpha.id));
    manager->routing().showAll();
    EXPECT_TRUE(window->panel().get_visible());
    manager->closing().hideWindow(alpha.id);
    EXPECT_EQ(manager->publisher().visibleWindowCount(), 0);
    manager->routing().focus(alpha.id, Uuid::random());
    EXPECT_FALSE(window->panel().get_visible()) << "an unknown tab brings nothing forward";
    manager->routing().focus(alpha.id, tabID);
    EXPECT_TRUE(window->panel().get_visible());

    // "Hide Window" keeps the own window with its page; "Close Window" releases it.
    manager->closing().requestClose(alpha.id);
    EXPECT_EQ(manager->registry().window(alpha.id), window);
    EXPECT_FALSE(store->profile(alpha.id)->wasVisible);
    EXPECT_EQ(manager->routing().showProfile(alpha.id), window);
    spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requestCount("/alpha"), 1);
    preferences->update([](AppPreferences& p) { p.closeBehavior = CloseBehavior::release; });
    manager->closing().requestClose(alpha.id);
    EXPECT_EQ(manager->registry().window(alpha.id), nullptr);
    EXPECT_EQ(manager->registry().lastActiveID(), std::nullopt) << "the last active window is gone";

    // The last tab closes its window; deleting the website closes its window and the record.
    window = manager->routing().showProfile(alpha.id);
    window->browser().tabs().add(server.url("/alpha"));
    manager->closing().closeTab(alpha.id, window->browser().tabs().active()->id);
    ASSERT_EQ(window->browser().tabs().items().size(), 1u);
    manager->closing().closeTab(alpha.id, window->browser().tabs().active()->id);
    EXPECT_EQ(manager->registry().window(alpha.id), nullptr);
    manager->routing().showProfile(alpha.id);
    EXPECT_TRUE(manager->closing().deleteWebsite(alpha.id));
    EXPECT_EQ(manager->registry().window(alpha.id), nullptr);
    EXPECT_FALSE(store->profile(alpha.id));
    EXPECT_FALSE(manager->closing().deleteWebsite(alpha.id));
}

TEST_F(WindowRoutingTest, PagesOpenPopupWindowsThatSendTheOpenersCookie) {
    auto alpha = website("Alpha", "/home");
    std::vector<std::string> cookies;
    server.route("/home", [](const test::TestRequest&) {
        test::TestResponse response;
        response.body = test::titledPage("Home") + "<a id=blank target=_blank href='/popup'>a</a>"
                        "<a id=scripted href='#' onclick=\"window.open('/scripted'); return false\">b</a>";
        response.headers["Set-Cookie"] = "session=opener; Path=/";
        return response;
    });
    for (const char* path : {"/popup", "/scripted"})
        server.route(path, [&](const test::TestRequest& request) {
            auto cookie = request.headers.find("Cookie");
            cookies.push_back(cookie == request.headers.end() ? "" : cookie->second);
            return test::TestResponse{200, "text/html", test::titledPage("Popup"), {}};
        });
    preferences->update([](AppPreferences& p) { p.linkBehavior = LinkBehavior::newWindow; });
    start({alpha});
    auto& opener = openOwn(alpha);
    ASSERT_TRUE(loaded(opener, "/home"));

    runInPage(opener, "document.getElementById('blank').click()");
    ASSERT_TRUE(spinUntil([&] { return cookies.size() == 1; }));
    runInPage(opener, "document.getElementById('scripted').click()");
    ASSERT_TRUE(spinUntil([&] { return cookies.size() == 2; }));
    EXPECT_EQ(cookies, (std::vector<std::string>{"session=opener", "session=opener"}));
    ASSERT_EQ(manager->registry().windows().size(), 3u);

    // Pop-ups are released by their close button.
    std::vector<Uuid> popups;
    for (const auto& [id, window] : manager->registry().windows())
        if (id != alpha.id && window->panel().get_visible()) popups.push_back(id);
    ASSERT_EQ(popups.size(), 2u);
    for (const Uuid& id : popups) manager->closing().requestClose(id);
    EXPECT_EQ(manager->registry().windows().size(), 1u);
}

TEST_F(WindowRoutingTest, AWindowSavesWhatItsUserChangedAndRoutesItsCommands) {
    auto alpha = website("Alpha", "/alpha");
    alpha.opacity = 0.8;
    alpha.rememberLastURL = true;
    auto linked = website("Linked", "/linked");
    linked.opacity = 0.5;
    start({alpha, linked});
    timers.runDue();
    auto& window = openOwn(alpha);
    ASSERT_TRUE(loaded(window, "/alpha"));
    // As after saving the page as a website: the tab showing it becomes that website's.
    manager->routing().linkWindow(*store->profile(linked.id), window.browser().profile(),
                                  server.url("/alpha"));
    ASSERT_EQ(manager->publisher().websiteLinks().targets[linked.id].tabID,
              window.browser().tabs().active()->id);

    // The pin changes "keep above" of both websites shown in the window, nothing else of either.
    window.browser().togglePin();
    EXPECT_FALSE(window.panel().isAlwaysOnTop());
    EXPECT_FALSE(store->profile(alpha.id)->alwaysOnTop);
    EXPECT_FALSE(store->profile(linked.id)->alwaysOnTop);
    EXPECT_DOUBLE_EQ(store->profile(linked.id)->opacity, 0.5);
    // The main browser window's record is no saved website: only the record and the window change.
    manager->routing().showBrowser();
    BrowserWindowController* main = manager->registry().window(manager->registry().browserID());
    main->browser().togglePin();
    EXPECT_FALSE(main->panel().isAlwaysOnTop());
    EXPECT_FALSE(manager->registry().browsingProfiles().at(manager->registry().browserID()).alwaysOnTop);
    EXPECT_EQ(store->profiles().size(), 2u);

    // The last address and the icon come from pages on the website's host only: another site shown
    // in its window changes neither. Only an http(s) icon address is kept, wherever it is served.
    server.page("/alpha/next", test::titledPage("Next"));
    window.browser().page().load(server.url("/alpha/next"));
    EXPECT_TRUE(spinUntil([&] {
        return store->profile(alpha.id)->lastURL == server.url("/alpha/next") &&
               window.browser().tabs().active()->pageTitle() == "Next";
    }));
    const auto& services = window.browser().services();
    const std::string own = server.url("/alpha/next"), elsewhere = "https://elsewhere.example/";
    services.onURLChange(elsewhere);
    EXPECT_EQ(store->profile(alpha.id)->lastURL, own);
    const std::tuple<std::string, std::string, std::optional<std::string>> icons[] = {
        {own, "/favicon.ico", std::nullopt},
        {elsewhere, elsewhere + "favicon.ico", std::nullopt},
        {own, "https://icons.example/a.png", "https://icons.example/a.png"},
        {elsewhere, elsewhere + "favicon.ico", "https://icons.example/a.png"}};
    for (const auto& [page, icon, saved] : icons) {
        services.onMetadata(page, "", icon);
        EXPECT_EQ(store->profile(alpha.id)->iconURL, saved) << icon << " of " << page;
    }

    // The network sheet saves exactly its four fields of the website, whatever else its copy holds.
    WebAppProfile sheet = *services.networkProfile();
    sheet.name = "Renamed";
    sheet.opacity = 0.4;
    sheet.isolatedAccount = true;
    sheet.sessionIdentifier = Uuid::random();
    sheet.accountName = "Work";
    sheet.siteProxy = BrowserProxySettings{};
    sheet.siteProxy->kind = BrowserProxyKind::socks5;
    WebAppProfile expected = *store->profile(alpha.id);
    expected.isolatedAccount = sheet.isolatedAccount;
    expected.sessionIdentifier = sheet.sessionIdentifier;
    expected.accountName = sheet.accountName;
    expected.siteProxy = sheet.siteProxy;
    ASSERT_TRUE(services.onSaveNetwork(sheet));
    expected.normalize();
    EXPECT_EQ(*store->profile(alpha.id), expected);

    std::string asked;
    WindowShellHooks hooks = manager->hooks();
    hooks.onEdit = [&](const Uuid& id) { asked += "edit " + id.string() + ", "; };
    hooks.onSaveWebsite = [&](const auto& address, const auto& title, const auto& source) {
        asked += "save " + address.value_or("") + " " + title.value_or("") + " " + source->name;
    };
    manager->setHooks(hooks);
    services.onCommand(BrowserCommand::edit);
    services.onCommand(BrowserCommand::saveWebsite);
    EXPECT_EQ(asked, "edit " + alpha.id.string() + ", save " + server.url("/alpha/next") + " Next Alpha");

    // Notices: the next replaces the last at once, and goes after three seconds.
    manager->routing().showToast("One", window);
    manager->routing().showToast("Two", window);
    EXPECT_EQ(window.toastText(), "Two");
    timers.advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(window.toastText(), "Two");
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(window.toastText(), std::nullopt);
}

}  // namespace
}  // namespace quenlith
