#include <cmath>
#include <filesystem>

#include <gtk/gtkunixprint.h>

#include "browser/browser_view_fixture.hpp"
#include "browser/engine/script_evaluation.hpp"
#include "browser/engine/website_sessions.hpp"
#include "browser/page/download_manager.hpp"
#include "browser/scripted_location_chooser.hpp"
#include "browser/streaming_server.hpp"
#include "browser/web_test_support.hpp"
#include "browser/engine/proxy_fixture.hpp"
#include "browser/engine/web_view_factory.hpp"
#include "support/child_process_test.hpp"
#include "support/default_browser.hpp"
#include "support/keyring_daemon.hpp"
#include "support/proxy_servers.hpp"

namespace quenlith::test {
namespace {

using namespace std::chrono_literals;

// The browser view with its pages' events wired: failures, policies, new windows, downloads,
// questions, retry, tab media and reading positions.
class PageEvents : public BrowserViewFixture {
protected:
    void runInPage(const std::string& script) { evaluateScript(active().webView(), script, nullptr, {}); }
    void click(const std::string& id) { runInPage("document.getElementById('" + id + "').click()"); }

    // The visible message dialogs the pages opened.
    static std::vector<GtkWidget*> openQuestions() { return visibleToplevels(GTK_TYPE_MESSAGE_DIALOG); }
    // Waits for one question and answers it with `response`; returns its texts.
    std::string answer(int response) {
        if (!spinUntil([&] { return openQuestions().size() == 1; })) return "(no question)";
        GtkWidget* question = openQuestions().front();
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(question)), window->gobj());
        g_autofree char* title = nullptr;
        g_autofree char* message = nullptr;
        g_object_get(question, "text", &title, "secondary-text", &message, nullptr);
        gtk_dialog_response(GTK_DIALOG(question), response);
        return std::string(title ? title : "") + " | " + (message ? message : "");
    }
    bool errorBoxShows(const std::string& message) {
        return spinUntil([&] {
            return controller->chrome().errorBoxView().get_visible() &&
                   controller->chrome().errorLabel().get_text() == message;
        });
    }
};

TEST_F(PageEvents, FailuresShowTheErrorBoxButReplacedLoadsAndDownloadsDoNot) {
    std::string dead = std::make_unique<TestHttpServer>()->url("/gone");
    StreamingServer slow;
    slow.stream("/slow", "text/html", "<title>Slow</title>");
    server.page("/home", htmlPage("Home", "<a id=dead href='" + dead + "'>dead</a>"
                                          "<a id=file href='/file.bin'>f</a>"
                                          "<a id=named href='/notes' download='notes.txt'>n</a>"));
    server.route("/file.bin", [](const TestRequest&) {
        return TestResponse{200, "application/octet-stream", "data"};
    });
    server.page("/notes", "remember");
    auto scripted = std::make_unique<ScriptedLocationChooser>();
    ScriptedLocationChooser* chooser = scripted.get();
    DownloadManager downloads(std::move(scripted), environment.root() + "/partial");
    open(website("/home"), {.downloads = &downloads});
    ASSERT_TRUE(waitForTitle("Home"));
    click("dead");
    ASSERT_TRUE(spinUntil([&] { return active().state().error.has_value(); }));
    EXPECT_TRUE(errorBoxShows(*active().state().error));
    controller->page().load(server.url("/home"));
    ASSERT_TRUE(waitForTitle("Home"));
    EXPECT_FALSE(active().state().error.has_value()) << "the next load that starts clears it";
    EXPECT_TRUE(spinUntil([&] { return !controller->chrome().errorBoxView().get_visible(); }));

    controller->page().load(slow.url("/slow"));
    ASSERT_TRUE(spinUntil([&] { return slow.openCount() == 1; }));
    controller->page().load(server.url("/home"));
    ASSERT_TRUE(waitForTitle("Home"));
    click("file");
    ASSERT_TRUE(spinUntil([&] { return chooser->questions.size() == 1; }));
    EXPECT_EQ(chooser->questions[0].parent, window->gobj());
    chooser->answer(0, environment.root() + "/file.bin");
    ASSERT_TRUE(spinUntil([&] { return !downloads.entries().front().isActive; }));
    EXPECT_TRUE(controller->chrome().toast().get_visible())
        << "until the downloads window exists, a notice tells";
    EXPECT_EQ(controller->chrome().toast().text(), "\u201cfile.bin\u201d downloaded");
    EXPECT_FALSE(active().state().error.has_value());
    EXPECT_FALSE(controller->chrome().errorBoxView().get_visible());
    EXPECT_EQ(active().pageURL(), server.url("/home"));

    // A link's download attribute names the file.
    click("named");
    ASSERT_TRUE(spinUntil([&] { return chooser->questions.size() == 2; }));
    EXPECT_EQ(chooser->questions[1].fileName, "notes.txt");
    chooser->answer(1, environment.root() + "/notes.txt");
    ASSERT_TRUE(spinUntil([&] { return !downloads.entries().front().isActive; }));
    EXPECT_EQ(readFile(environment.root() + "/notes.txt"), "remember");
    controller.reset();
}

TEST_F(PageEvents, AProxysRefusalToTunnelIsALoadFailureNamingTheProxyNotADownload) {
    // The proxy tunnels only to 443: an https page on any other port is refused before any TLS.
    TinyproxyServer proxy("", "", 443);
    auto scripted = std::make_unique<ScriptedLocationChooser>();
    ScriptedLocationChooser* chooser = scripted.get();
    DownloadManager downloads(std::move(scripted), environment.root() + "/partial");
    WebAppProfile profile = website("/home");
    profile.siteProxy = BrowserProxySettings{
        BrowserProxyKind::httpConnect, "127.0.0.1", proxy.port(), "", std::nullopt, false};
    profile.normalize();
    auto store = sessions.dataStore(profile);
    const std::string page = "https://127.0.0.1:" + std::to_string(server.port()) + "/secure";
    open(profile, {.initialURL = page, .downloads = &downloads, .store = store});
    ASSERT_TRUE(
        spinUntil([&] { return proxy.sawRequestFor("CONNECT 127.0.0.1:" + std::to_string(server.port())); }));
    EXPECT_TRUE(spinUntil([&] { return active().state().error.has_value(); }));
    const std::string named = "127.0.0.1:" + std::to_string(proxy.port());
    EXPECT_NE(active().state().error.value_or("").find(named), std::string::npos)
        << active().state().error.value_or("(no error)");
    EXPECT_TRUE(errorBoxShows(active().state().error.value_or("")));
    EXPECT_TRUE(chooser->questions.empty()) << "no Save Download question";
    EXPECT_TRUE(downloads.entries().empty());
    EXPECT_FALSE(controller->chrome().toast().get_visible());
    controller.reset();
    sessions.forgetSession(profile.id);

    // A window on the global proxy: its store is given the proxy as the global route gives it.
    server.page("/home", htmlPage("Home"));
    auto privateStore = WebsiteDataStore::nonPersistent();
    open(website("/home"), {.downloads = &downloads, .store = privateStore});
    ASSERT_TRUE(waitForTitle("Home"));
    ProxyConfiguration global;
    global.host = "127.0.0.1";
    global.port = static_cast<std::uint16_t>(proxy.port());
    privateStore->useProxy(global);
    controller->page().load(page);
    ASSERT_TRUE(spinUntil([&] { return active().state().error.has_value(); }));
    EXPECT_EQ(*active().state().error, "The proxy " + named + " refused the connection to 127.0.0.1:" +
                                           std::to_string(server.port()) + ".");
    EXPECT_TRUE(chooser->questions.empty());
    EXPECT_TRUE(downloads.entries().empty());
    EXPECT_FALSE(controller->chrome().toast().get_visible()) << "no download notice";
    controller.reset();
}

// Two websites behind proxies whose keyring items were deleted, their first pages asked for before
// their windows are built (as at start): each window refuses its pages with the keyring's message,
// the one built while its password is still being read and the one built after the read failed.
TEST_F(PageEvents, EveryWindowWhosePasswordIsGoneShowsTheKeyringMessage) {
    if (!runInChildProcess(ChildProcessOptions().withPrivateBus())) return;
    KeyringDaemon keyring;
    TinyproxyServer httpProxy("user", "secret");
    SocksProxyServer socksProxy("user", "secret");
    server.page("/home", htmlPage("Home"));
    std::vector<WebAppProfile> websites;
    for (const auto& [kind, port] : {std::pair{BrowserProxyKind::httpConnect, httpProxy.port()},
                                     std::pair{BrowserProxyKind::socks5, socksProxy.port()}}) {
        auto stored = savePassword("secret");
        ASSERT_TRUE(stored);
        ASSERT_TRUE(deletePassword(*stored));
        WebAppProfile profile = website("/home");
        profile.siteProxy = BrowserProxySettings{kind, "127.0.0.1", port, "user", *stored, true};
        profile.normalize();
        websites.push_back(profile);
    }
    std::vector<std::shared_ptr<WebsiteDataStore>> stores;
    std::vector<GObjectPtr<WebKitWebView>> early;
    for (const auto& profile : websites) {
        stores.push_back(sessions.dataStore(profile));
        early.push_back(WebViewFactory::makeWebView(stores.back(), std::nullopt, std::nullopt, &sessions));
        webkit_web_view_load_uri(early.back().get(), profile.homeURL.c_str());
    }
    bool engineGaveUp = false;
    std::vector<std::pair<std::unique_ptr<BrowserViewController>, std::unique_ptr<Gtk::Window>>> windows;
    auto build = [&](std::size_t index) {
        auto browser = std::make_unique<BrowserViewController>(
            services.context(*preferences, nullptr, clock, timers), websites[index], stores[index],
            BrowserViewStart{std::nullopt, websites[index].homeURL});
        browser->setServices(recorder.services());
        browser->tabs().adoptLoadingPage(websites[index].homeURL, std::move(early[index]));
        auto shown = std::make_unique<Gtk::Window>();
        shown->add(browser->view());
        shown->show();
        windows.emplace_back(std::move(browser), std::move(shown));
    };
    ASSERT_TRUE(sessions.route(stores[0])->pending());
    build(0);
    g_signal_connect(early[1].get(), "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer flag) {
                         *static_cast<bool*>(flag) = true;
                         return FALSE;
                     }),
                     &engineGaveUp);
    ASSERT_TRUE(spinUntil([&] { return engineGaveUp; })) << "the early page of the second window never ended";
    build(1);
    for (const auto& [browser, shown] : windows)
        EXPECT_TRUE(spinUntil([&, &browser = browser] {
            BrowserTab* tab = browser->tabs().active();
            return tab && tab->state().error == kKeyringText;
        })) << browser->tabs().active()->state().error.value_or("(no error)");
    EXPECT_EQ(server.requestCount("/home"), 0);
    EXPECT_TRUE(httpProxy.requestLines().empty());
    EXPECT_EQ(socksProxy.connectionCount(), 0);
}

TEST_F(PageEvents, SavedWindowsReportVisitsAndTheWebsitesTitleAndIcon) {
    server.page("/home", htmlPage("Home", "<link rel='shortcut icon' href='/favicon.png'>"));
    server.page("/untitled", "<!doctype html><p>no title</p>");
    TestHttpServer other;
    other.page("/elsewhere", htmlPage("Elsewhere", "<link rel=icon href='/other.png'>"));
    open(website("/home"));
    ASSERT_TRUE(spinUntil([&] { return recorder.metadata.size() == 1; }));
    EXPECT_EQ(recorder.metadata[0],
              std::make_pair(std::string("Home"), std::optional(server.url("/favicon.png"))));
    controller->page().load(server.url("/untitled"));
    ASSERT_TRUE(spinUntil([&] { return recorder.visits.size() == 2 && recorder.metadata.size() == 2; }));
    controller->page().load(other.url("/elsewhere", "other.localhost"));
    ASSERT_TRUE(spinUntil([&] { return recorder.visits.size() == 3; }));
    EXPECT_EQ(recorder.visits,
              (std::vector<std::pair<std::string, std::string>>{{server.url("/home"), "Home"},
                                                                {server.url("/untitled"), "127.0.0.1"},
                                                                {other.url("/elsewhere", "other.localhost"), "Elsewhere"}}));
    spinFor(200ms);
    EXPECT_EQ(recorder.metadata.size(), 2u) << "a page on another host asks for nothing";

    open(website("/home"), {.privateWindow = true});
    ASSERT_TRUE(waitForTitle("Home"));
    spinFor(200ms);
    EXPECT_EQ(recorder.visits.size(), 3u) << "private windows report no visit";
}

// The files under `folder` whose bytes contain `text`.
std::vector<std::string> filesContaining(const std::string& folder, const std::string& text) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file(error) && readFile(entry.path()).find(text) != std::string::npos)
            found.push_back(entry.path());
    return found;
}

TEST_F(PageEvents, AnAddressWithCredentialsLoadsWithoutThemAndTheyAnswerTheSitesChallenge) {
    const char gif[] =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
        "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
        "D\x01\x00;";
    server.page("/favicon.ico", std::string(gif, sizeof gif - 1));
    server.page("/home", htmlPage("Home"));
    g_autofree gchar* basic = g_base64_encode(reinterpret_cast<const guchar*>("user:s3cr3t!pw"), 14);
    server.route("/signed-in", [&](const TestRequest& request) {
        auto given = request.headers.find("Authorization");
        TestResponse response;
        if (given != request.headers.end() && given->second == std::string("Basic ") + basic) {
            response.body = htmlPage("Signed in");
        } else {
            response.status = 401;
            response.headers["WWW-Authenticate"] = "Basic realm=\"test\"";
        }
        return response;
    });
    open(website("/home"));
    ASSERT_TRUE(waitForTitle("Home"));
    const std::string port = std::to_string(server.port());
    runInPage("location.href = 'http://user:s3cr3t%21pw@127.0.0.1:" + port + "/signed-in'");
    ASSERT_TRUE(waitForTitle("Signed in"));
    const std::string page = server.url("/signed-in");
    EXPECT_EQ(active().pageURL(), page);
    EXPECT_EQ(active().state().lastURL, page);
    EXPECT_TRUE(spinUntil([&] { return !recorder.visits.empty() && recorder.visits.back().first == page; }));

    // The page's icon is loaded for it, and no file anywhere holds the password.
    ASSERT_TRUE(spinUntil([&] { return active().state().icon.get() != nullptr; }));
    ASSERT_TRUE(spinUntil(
        [&] { return !filesContaining(environment.root(), "127.0.0.1:" + port + "/signed-in").empty(); }));
    EXPECT_EQ(filesContaining(environment.root(), "s3cr3t"), std::vector<std::string>());
}

TEST_F(PageEvents, OnlyAClickedLinkToAnotherApplicationIsAskedAboutOncePerTab) {
    // Forty frames and the page's own script ask without any click: nothing may reach the screen.
    std::string frames;
    for (int i = 0; i < 40; ++i)
        frames += "<iframe src='mailto:frame" + std::to_string(i) + "@example.com'></iframe>";
    server.page("/flood", htmlPage("Flood", frames + "<script>location.href = 'tel:123';</script>"));
    server.page("/home", htmlPage("Home", "<a id=mail href='mailto:someone@example.com'>mail</a>"));
    const std::string localFile = environment.root() + "/local.html";
    writeFile(localFile, htmlPage("Local file"));
    auto& view = open(website("/flood"));
    ASSERT_TRUE(waitForTitle("Flood"));
    spinFor(500ms);
    EXPECT_TRUE(openQuestions().empty());

    view.page().load(server.url("/home"));
    ASSERT_TRUE(waitForTitle("Home"));
    click("mail");
    EXPECT_EQ(answer(1),
              "Open another application? | This page wants to open a mailto link outside Quenlith.");
    EXPECT_TRUE(spinUntil([&] { return openQuestions().empty(); }));
    click("mail");
    EXPECT_NE(answer(1), "(no question)") << "the tab may ask again once answered";
    EXPECT_EQ(active().pageURL(), server.url("/home"));

    // A file address is refused without a word, even when asked for directly.
    view.page().load("file://" + localFile);
    spinFor(300ms);
    EXPECT_TRUE(openQuestions().empty());
    EXPECT_EQ(active().pageTitle(), "Home");
    EXPECT_FALSE(controller->chrome().errorBoxView().get_visible());
}

TEST_F(PageEvents, NewWindowRequestsFollowTheLinkPreferenceAndOnlyPopupsCloseThemselves) {
    server.page("/home", htmlPage("Home", "<a id=blank target=_blank href='/other'>other</a>"));
    server.page("/other", htmlPage("Other"));
    auto linkBehavior = [&](LinkBehavior behavior) {
        preferences->update([behavior](AppPreferences& value) { value.linkBehavior = behavior; });
    };
    linkBehavior(LinkBehavior::newTab);
    open(website("/home"));
    ASSERT_TRUE(waitForTitle("Home"));
    click("blank");
    ASSERT_TRUE(spinUntil([&] { return controller->tabs().items().size() == 2; }));
    EXPECT_TRUE(active().state().isPopup);
    ASSERT_TRUE(waitForTitle("Other"));
    runInPage("window.close()");
    EXPECT_TRUE(spinUntil([&] { return controller->tabs().items().size() == 1; }));

    linkBehavior(LinkBehavior::newWindow);
    click("blank");
    ASSERT_TRUE(spinUntil([&] { return recorder.popupRequests.size() == 1; }));
    EXPECT_EQ(recorder.popupRequests[0], server.url("/other"));
    runInPage("window.close()");
    spinFor(200ms);
    EXPECT_EQ(controller->tabs().items().size(), 1u) << "a page in an ordinary tab cannot close it";
}

TEST_F(PageEvents, ScriptDialogsCameraAndFilesAreOurOwnQuestions) {
    const std::string chosen = environment.root() + "/upload.txt";
    writeFile(chosen, "upload");
    server.page("/home", htmlPage("Home",
                                  "<input id=pick type=file multiple onchange=\"document.title = 'picked ' + "
                                  "Array.from(this.files).map(f => f.name).join(',')\">"));
    open(website("/home"));
    ASSERT_TRUE(waitForTitle("Home"));
    runInPage("setTimeout(() => { alert('hello'); document.title = 'alerted'; })");
    EXPECT_EQ(answer(0), "127.0.0.1 | hello");
    EXPECT_TRUE(waitForTitle("alerted"));
    runInPage("setTimeout(() => { document.title = 'answer ' + confirm('Delete <b>all</b>?'); })");
    EXPECT_EQ(answer(0), "127.0.0.1 | Delete <b>all</b>?");
    EXPECT_TRUE(waitForTitle("answer true"));
    runInPage("setTimeout(() => { document.title = 'name ' + prompt('Name?', 'Ada'); })");
    answer(0);
    EXPECT_TRUE(waitForTitle("name Ada"));
    runInPage("setTimeout(() => { document.title = 'name ' + prompt('Name?', 'Ada'); })");
    answer(GTK_RESPONSE_DELETE_EVENT);
    EXPECT_TRUE(waitForTitle("name null")) << "closing the question otherwise is the negative answer";

    WebKitSettings* settings = webkit_web_view_get_settings(active().webView());
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
    // Each request is a question of its own, naming the devices asked for.
    auto ask = [&](const std::string& devices) {
        runInPage("navigator.mediaDevices.getUserMedia(" + devices + ").then(s => { "
                  "s.getTracks().forEach(t => t.stop()); document.title = 'granted ' + "
                  "s.getTracks().length; }, e => { document.title = 'refused ' + e.name; })");
    };
    ask("{audio: true}");
    EXPECT_EQ(answer(0), "Allow 127.0.0.1 to use your microphone? | ");
    EXPECT_TRUE(waitForTitle("granted 1"));
    ask("{video: true, audio: true}");
    EXPECT_EQ(answer(1), "Allow 127.0.0.1 to use your camera and microphone? | ");
    EXPECT_TRUE(waitForTitle("refused NotAllowedError"));
    ask("{video: true, audio: true}");
    answer(0);
    EXPECT_TRUE(waitForTitle("granted 2"));

    click("pick");
    GtkFileChooser* chooser = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] { return (chooser = GTK_FILE_CHOOSER(visibleToplevel(GTK_TYPE_FILE_CHOOSER_DIALOG))); }));
    EXPECT_TRUE(gtk_file_chooser_get_select_multiple(chooser));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), window->gobj());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Open") << "titled, in the window list too";
    ASSERT_TRUE(gtk_file_chooser_select_filename(chooser, chosen.c_str()));
    ASSERT_TRUE(spinUntil([&] {
        g_autofree char* name = gtk_file_chooser_get_filename(chooser);
        return name && chosen == name;
    }));
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    EXPECT_TRUE(waitForTitle("picked upload.txt"));

    // Without a window a confirm is false at once.
    window->remove();
    runInPage("document.title = 'answer ' + confirm('Sure?')");
    EXPECT_TRUE(spinUntil([&] { return active().pageTitle() == "answer false"; }));
    EXPECT_TRUE(openQuestions().empty());
}

// A page that prints in a loop: one print dialog at a time, attached to the window but not holding
// it; none right after a dismissal; and the window's close reaches it while a dialog is open.
TEST_F(PageEvents, APrintLoopShowsOneDialogAtATimeAndNeverHoldsTheWindow) {
    server.page("/print", htmlPage("Print", "<script>let asked = 0;"
                                            "setInterval(() => { ++asked; print(); }, 50);</script>"));
    auto printDialogs = [] { return visibleToplevels(GTK_TYPE_PRINT_UNIX_DIALOG); };
    auto asked = [&] { return std::stoi(evaluate(active().webView(), "asked").value_or("0")); };
    open(website("/print"));
    ASSERT_TRUE(spinUntil([&] { return printDialogs().size() == 1; }));
    GtkWidget* dialog = printDialogs().front();
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), window->gobj());
    EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    // The page goes on asking while the dialog is open, and after it is dismissed.
    int before = asked();
    bool more = false;
    EXPECT_TRUE(spinUntil([&] {
        more |= printDialogs().size() > 1;
        return asked() >= before + 4;
    }));
    EXPECT_FALSE(more) << "a second print dialog";
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(spinUntil([&] { return printDialogs().empty(); }));
    before = asked();
    EXPECT_TRUE(spinUntil([&] {
        more |= !printDialogs().empty();
        return asked() >= before + 4;
    }));
    EXPECT_FALSE(more) << "a print dialog right after the dismissal";

    // Later the page may print again; the window's close is seen at the first asking, and the
    // window hidden as closed takes the dialog along.
    clock.advance(ScriptDialogGuard::kSuccessionSeconds + 1);
    ASSERT_TRUE(spinUntil([&] { return printDialogs().size() == 1; }));
    int closeRequests = 0;
    window->signal_delete_event().connect([&](GdkEventAny*) {
        ++closeRequests;
        window->hide();
        return true;
    });
    gtk_window_close(window->gobj());
    ASSERT_TRUE(spinUntil([&] { return closeRequests == 1; })) << "the print dialog held the window";
    EXPECT_TRUE(spinUntil([&] { return printDialogs().empty(); })) << "the dialog outlived its window";
    // Shown again: the window's browsing ended for good takes its dialog along too.
    window->show();
    clock.advance(ScriptDialogGuard::kSuccessionSeconds + 1);
    ASSERT_TRUE(spinUntil([&] { return printDialogs().size() == 1; }));
    controller.reset();
    window.reset();
    EXPECT_TRUE(spinUntil([&] { return printDialogs().empty(); })) << "the dialog outlived its window";
}

TEST_F(PageEvents, ADialogLoopIsOfferedToStopAndNeverHoldsItsTab) {
    server.page("/loop", htmlPage("Loop",
                                  "<script>let n = 0, halt = false;"
                                  "function next() { if (halt) return; alert('loop ' + ++n);"
                                  "  document.title = 'after ' + n; setTimeout(next); }"
                                  "function tight() { for (;;) alert('again'); }</script>"));
    // The stop offer of a dialog: its check box, or nothing.
    auto stopOffer = [](GtkWidget* dialog) -> GtkToggleButton* {
        GList* children = gtk_container_get_children(
            GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
        GtkToggleButton* found = nullptr;
        for (GList* child = children; child; child = child->next)
            if (GTK_IS_CHECK_BUTTON(child->data)) found = GTK_TOGGLE_BUTTON(child->data);
        g_list_free(children);
        return found;
    };
    auto count = [&] {
        const std::string title = active().pageTitle();
        return title.rfind("after ", 0) == 0 ? std::stoi(title.substr(6)) : 0;
    };
    auto& view = open(website("/loop"));
    ASSERT_TRUE(waitForTitle("Loop"));
    runInPage("setTimeout(next)");
    // Each dialog opens as the last one closes: the third offers to stop them.
    for (int shown = 1; shown <= 3; ++shown) {
        ASSERT_TRUE(spinUntil([&] { return openQuestions().size() == 1; })) << shown;
        GtkWidget* dialog = openQuestions().front();
        GtkToggleButton* offer = stopOffer(dialog);
        ASSERT_EQ(offer != nullptr, shown == 3) << shown;
        if (offer) {
            EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(offer)), "Don't show more dialogs from this page");
            gtk_toggle_button_set_active(offer, TRUE);
        }
        gtk_dialog_response(GTK_DIALOG(dialog), 0);
    }
    // The loop goes on without a dialog on the screen.
    bool anyShown = false;
    EXPECT_TRUE(spinUntil([&] {
        anyShown |= !openQuestions().empty();
        return count() >= 100;
    }));
    EXPECT_FALSE(anyShown);
    runInPage("halt = true");
    runInPage(
        "setTimeout(() => { document.title = 'confirm ' + confirm('?') + ', prompt ' + prompt('?', 'x') })");
    EXPECT_TRUE(waitForTitle("confirm false, prompt null"));
    // The page reloading itself stays stopped; the user's reload lets it ask again.
    runInPage("location.reload()");
    ASSERT_TRUE(spinUntil([&] { return active().pageTitle() == "Loop" && !active().isLoading(); }));
    runInPage("setTimeout(() => { document.title = 'still ' + confirm('?') })");
    EXPECT_TRUE(waitForTitle("still false"));
    EXPECT_TRUE(openQuestions().empty());
    view.page().reloadActiveTab();
    ASSERT_TRUE(waitForTitle("Loop"));
    runInPage("setTimeout(() => { document.title = 'asked ' + confirm('?') })");
    EXPECT_EQ(answer(0), "127.0.0.1 | ?");
    EXPECT_TRUE(waitForTitle("asked true"));

    // A page that never stops asking: the user closes its tab with the close button as a dialog is
    // open, and the tab, its dialog and its page go.
    view.tabs().add(server.url("/loop"));
    ASSERT_TRUE(waitForTitle("Loop"));
    int finalised = 0;
    g_object_weak_ref(
        G_OBJECT(active().webView()), [](gpointer count, GObject*) { ++*static_cast<int*>(count); },
        &finalised);
    runInPage("setTimeout(tight)");
    ASSERT_TRUE(spinUntil([&] { return openQuestions().size() == 1; }));
    auto* row = dynamic_cast<Gtk::Box*>(view.chrome().tabStrip().box().get_children()[1]);
    clickAsUser(GTK_WIDGET(row->get_children()[1]->gobj()));
    EXPECT_TRUE(spinUntil([&] { return view.tabs().items().size() == 1; })) << "the click reached the tab";
    EXPECT_TRUE(spinUntil([&] { return openQuestions().empty() && finalised == 1; }));
    EXPECT_EQ(view.pageQuestions().openCount(), 0u);
}

TEST_F(PageEvents, TabMediaReadingPositionsAndTryAgainActOnTheTabsPageAndRebuildAKilledTab) {
    int port = 0;
    {
        TestHttpServer gone;
        port = gone.port();
    }
    server.page("/before", htmlPage("Before", "<div style='height: 10000px'>tall</div>"));
    open(website("/before"));
    ASSERT_TRUE(waitForTitle("Before"));
    controller->tabSleep().toggleTabMedia(active().id);
    ASSERT_TRUE(spinUntil([&] { return active().state().mediaPaused; }));
    controller->tabSleep().toggleTabMedia(active().id);
    ASSERT_TRUE(spinUntil([&] { return !active().state().mediaPaused; }));
    controller->page().restoreReadingPosition(1.2, server.url("/before"));
    controller->page().restoreReadingPosition(std::nan(""), server.url("/before"));
    EXPECT_FALSE(active().state().pendingReadingPosition.has_value());
    controller->page().restoreReadingPosition(0.5, server.url("/before"));
    EXPECT_FALSE(active().state().pendingReadingPosition.has_value());  // applied at once, used up
    EXPECT_TRUE(spinUntil([&] {
        auto top = evaluate(active().webView(), "document.scrollingElement.scrollTop");
        return top && std::stod(*top) > 4000;
    }));

    WebKitWebView* first = active().webView();
    const std::string failing = "http://127.0.0.1:" + std::to_string(port) + "/home";
    controller->page().load(failing);
    ASSERT_TRUE(spinUntil([&] {
        return active().state().error.has_value() && controller->chrome().errorBoxView().get_visible();
    }));
    EXPECT_NE(controller->chrome().errorLabel().get_text().find("127.0.0.1:" + std::to_string(port)),
              std::string::npos);

    // The desktop's default browser gets the view's address (the page the failed load did not
    // replace); when no browser can start, the window says so.
    {
        StandInBrowser browser;
        ASSERT_TRUE(spinUntil([&] { return browser.ready(); }));
        controller->page().openExternal();
        const std::vector<std::string> handed{server.url("/before")};
        EXPECT_TRUE(spinUntil([&] { return browser.addresses() == handed; }))
            << testing::PrintToString(browser.addresses());
        EXPECT_TRUE(openQuestions().empty());
    }
    controller->page().openExternal();
    EXPECT_EQ(answer(GTK_RESPONSE_OK).rfind("No application could open this address. | ", 0), 0u);

    // Trying again asks for the failed address in the same view, which keeps its history.
    TestHttpServer back(port);
    back.page("/home", htmlPage("Home", "<script>document.cookie = 'kept=yes; max-age=600';</script>"));
    back.page("/check", "<title>check</title><script>document.title = 'cookie ' + document.cookie;</script>");
    controller->page().retryLoading();
    ASSERT_TRUE(waitForTitle("Home"));
    EXPECT_EQ(active().webView(), first);
    EXPECT_EQ(active().pageURL(), failing);
    EXPECT_TRUE(webkit_web_view_can_go_back(first));
    EXPECT_TRUE(spinUntil([&] { return !controller->chrome().errorBoxView().get_visible(); }));

    const Uuid id = active().id;
    active().state().pendingReadingPosition = PendingReadingPosition{back.url("/elsewhere"), 0.25};
    WebKitWebView* before = active().webView();
    webkit_web_view_terminate_web_process(before);  // the page's process ends as in a crash
    const std::string crashed = "The page stopped responding. Try again to reconnect.";
    ASSERT_TRUE(spinUntil([&] { return controller->chrome().errorLabel().get_text() == crashed; }));
    controller->page().retryLoading();
    EXPECT_NE(active().webView(), before);
    EXPECT_EQ(active().id, id);
    EXPECT_EQ(active().state().pendingReadingPosition,
              (PendingReadingPosition{back.url("/elsewhere"), 0.25}));
    ASSERT_TRUE(waitForTitle("Home"));
    EXPECT_FALSE(active().state().pendingReadingPosition.has_value())
        << "used up on another page without scrolling";
    controller->page().load(back.url("/check"));
    EXPECT_TRUE(waitForTitle("cookie kept=yes"));
}

}  // namespace
}  // namespace quenlith::test
