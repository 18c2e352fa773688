// The browser view against real pages: what it opens, its chrome, profile changes, find, auto
// reload, page captures and the ad filter.

#include "browser/blocking/ad_blocking.hpp"
#include "browser/browser_view_fixture.hpp"
#include "browser/streaming_server.hpp"
#include "browser/web_test_support.hpp"
#include "model/address_limit.hpp"
#include "support/toolkit_warnings.hpp"

#include <gtkmm/headerbar.h>
#include <gtkmm/settings.h>
#include <glibmm/main.h>
#include <gtk/gtkunixprint.h>

namespace quenlith::test {
namespace {

using namespace std::chrono_literals;
using BrowserView = BrowserViewFixture;

TEST_F(BrowserView, TheFirstPageIsTheRequestedTheRememberedOrTheHomePage) {
    server.page("/home", htmlPage("Home"));
    server.page("/last", htmlPage("Last"));
    server.page("/asked", htmlPage("Asked"));
    struct Case {
        std::optional<std::string> lastURL, asked;
        std::string title;
    };
    const Case cases[] = {{std::nullopt, std::nullopt, "Home"},
                          {server.url("/last"), std::nullopt, "Last"},
                          {"ftp://127.0.0.1/file", std::nullopt, "Home"},
                          {server.url("/last"), server.url("/asked"), "Asked"}};
    for (const Case& c : cases) {
        auto profile = website("/home");
        profile.rememberLastURL = c.lastURL.has_value();
        profile.lastURL = c.lastURL;
        open(profile, {.initialURL = c.asked});
        ASSERT_TRUE(waitForTitle(c.title)) << c.title;
    }
    EXPECT_EQ(server.requestCount("/home"), 2);
    EXPECT_TRUE(spinUntil(
        [&] { return controller->chrome().toolbar().address().get_text() == server.url("/asked"); }));
    EXPECT_TRUE(spinUntil([&] {
        return window->get_title() == "Test Site \u2014 Asked";
    })) << window->get_title();

    // A dormant window loads nothing and shows the start page; a popup loads nothing itself either.
    // The engine asks for the site's icon on its own time; only page loads count here.
    auto pageRequests = [&] { return server.requests().size() - server.requestCount("/favicon.ico"); };
    const auto requests = pageRequests();
    auto& dormant = open(website("/home"), {.startsDormant = true});
    EXPECT_TRUE(spinUntil(
        [&] { return dormant.chrome().startPageView() && dormant.chrome().startPageView()->get_visible(); }));
    EXPECT_FALSE(dormant.chrome().toolbar().reload().get_sensitive());
    WebViewConfiguration configuration;
    configuration.websiteDataStore = WebsiteDataStore::defaultDataStore();
    configuration.userContentController =
        GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    open(website("/home"), {.configuration = configuration});
    EXPECT_FALSE(active().state().showsStartPage);
    EXPECT_TRUE(active().state().isPopup);
    EXPECT_EQ(webkit_web_view_get_user_content_manager(active().webView()),
              configuration.userContentController.get());
    spinFor(std::chrono::milliseconds(100));
    EXPECT_EQ(pageRequests(), requests);
}

TEST_F(BrowserView, TheAddressFieldFollowsThePageUntilThePersonTypesInIt) {
    server.page("/home", htmlPage("Home"));
    server.page("/next", htmlPage("Next"));
    server.page("/last", htmlPage("Last"));
    auto& view = open(website("/home"));
    Gtk::Entry& field = view.chrome().toolbar().address();
    ASSERT_TRUE(waitForTitle("Home"));
    auto goTo = [&](const std::string& path, const std::string& title) {  // the page moves on by itself
        evaluate(view.tabs().active()->webView(), "location.href = '" + path + "'; 0");
        return waitForTitle(title);
    };
    field.grab_focus();  // as the window gives it when it is built: focused, not edited
    ASSERT_TRUE(goTo("/next", "Next"));
    EXPECT_TRUE(spinUntil([&] { return field.get_text() == server.url("/next"); })) << field.get_text();
    view.presenter().focusAddressField();
    int start = 0, end = 0;
    EXPECT_TRUE(field.get_selection_bounds(start, end));
    EXPECT_EQ(std::pair(start, end), std::pair(0, static_cast<int>(field.get_text_length())));

    field.set_text("half typ");  // what the person types stays while the page changes
    // and while another window has the focus meanwhile
    GdkEvent* away = gdk_event_new(GDK_FOCUS_CHANGE);
    away->focus_change.window = GDK_WINDOW(g_object_ref(window->get_window()->gobj()));
    away->focus_change.in = FALSE;
    gtk_widget_send_focus_change(GTK_WIDGET(window->gobj()), away);
    gdk_event_free(away);
    ASSERT_TRUE(goTo("/last", "Last"));
    test::spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(field.get_text(), "half typ");
    EXPECT_EQ(view.chrome().toolbar().shownAddress(), "127.0.0.1:" + std::to_string(server.port()) + "/last")
        << "the line under the title does";
    view.page().focusActiveContent();  // once left, the field follows the page again
    ASSERT_TRUE(goTo("/home", "Home"));
    EXPECT_TRUE(spinUntil([&] { return field.get_text() == server.url("/home"); })) << field.get_text();
}

TEST_F(BrowserView, TakingTheChromeApartWithTheAddressFocusedWarnsOfNothing) {
    server.page("/home", htmlPage("Home"));
    auto& view = open(website("/home"));
    ASSERT_TRUE(waitForTitle("Home"));
    const int warnings = test::toolkitWarningCount();
    for (bool closeWindow : {false, true}) {
        auto* bar = Gtk::manage(new Gtk::HeaderBar());
        window->hide();  // a title bar is set before the window is shown
        gtk_widget_unrealize(GTK_WIDGET(window->gobj()));
        window->set_titlebar(*bar);
        window->show();
        bar->show();
        view.presenter().useHeaderBar(bar);
        view.presenter().focusAddressField();
        if (closeWindow) {
            view.tearDown();
            window.reset();
        } else {
            view.presenter().useHeaderBar(nullptr);
        }
        test::spinFor(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(test::toolkitWarningCount(), warnings);
}

TEST_F(BrowserView, ContentStartsBelowTheVisibleBarsAndCompactModeRevealsThemOnEntering) {
    server.page("/home", htmlPage("Home"));
    server.page("/oauth/authorize", htmlPage("Sign in"));
    auto& view = open(website("/home"));
    ASSERT_TRUE(waitForTitle("Home"));
    EXPECT_EQ(view.chrome().contentTop(), 42);
    view.tabs().add(server.url("/home"));
    EXPECT_EQ(view.chrome().contentTop(), 76);
    // A new view's first page is let through before the next load (a load issued while a brand-new
    // view is still starting its web process can be lost by the engine on a busy machine).
    ASSERT_TRUE(waitForTitle("Home"));
    view.page().showFindBar();
    EXPECT_EQ(view.chrome().contentTop(), 114);
    view.page().load(server.url("/oauth/authorize"));
    ASSERT_TRUE(waitForTitle("Sign in"));
    EXPECT_TRUE(spinUntil([&] { return view.chrome().authBarView().get_visible(); }));
    EXPECT_EQ(view.chrome().contentTop(), 152);
    // The allocation agrees: the page starts right below the chrome.
    ASSERT_TRUE(spinUntil([&] { return view.chrome().chromeView().get_allocated_height() == 152; }))
        << view.chrome().chromeView().get_allocated_height();
    EXPECT_EQ(view.chrome().contentView().get_allocation().get_y(), 152);

    auto compact = view.profile();
    view.chrome().findBar().close();
    view.applyProfile(compact);  // not compact: nothing stays revealed
    compact.compactMode = true;
    view.applyProfile(compact);
    EXPECT_EQ(view.chrome().contentTop(), 0);
    EXPECT_FALSE(view.chrome().chromeView().get_visible());
    view.chrome().revealView().reportHover(false);  // leaving changes nothing
    EXPECT_FALSE(view.presenter().compactRevealed());
    view.chrome().revealView().reportHover(true);
    EXPECT_TRUE(view.chrome().chromeView().get_visible());
    EXPECT_EQ(view.chrome().contentTop(), 0) << "a revealed chrome lies over the page";
    compact.compactMode = false;
    view.applyProfile(compact);
    EXPECT_FALSE(view.presenter().compactRevealed());
    EXPECT_EQ(view.chrome().contentTop(), 114);

    // A title bar takes the controls and the page title; a compact window has them back in its chrome.
    Gtk::HeaderBar bar;
    window->set_titlebar(bar);
    bar.show();
    view.presenter().useHeaderBar(&bar);
    EXPECT_TRUE(view.chrome().toolbar().back().is_ancestor(bar));
    EXPECT_EQ(view.chrome().contentTop(), 72) << "tab strip and sign-in notice";
    EXPECT_TRUE(spinUntil([&] { return view.chrome().toolbar().showsTitle(); }))
        << "the page title, not its address";
    view.presenter().focusAddressField();
    EXPECT_TRUE(view.chrome().toolbar().address().is_focus() && !view.chrome().toolbar().showsTitle());
    compact.compactMode = true;
    view.applyProfile(compact);
    EXPECT_TRUE(view.chrome().toolbar().back().is_ancestor(view.chrome().toolbar()));
    view.presenter().useHeaderBar(nullptr);
}

TEST_F(BrowserView, ProfileChangesReachEveryTabButTheWindowKeepsItsStore) {
    server.page("/home", htmlPage("Home"));
    auto profile = website("/home");
    profile.zoomLevel = 1.5;
    profile.customUserAgent = "QuenlithTest/1.0";
    auto& view = open(profile);
    ASSERT_TRUE(waitForTitle("Home"));
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(active().webView()), 1.5);
    EXPECT_EQ(server.requests().front().headers.at("User-Agent"), "QuenlithTest/1.0");

    view.tabs().add(server.url("/home"));
    auto changed = view.profile();
    changed.zoomLevel = 0.75;
    changed.customUserAgent.reset();
    changed.sessionIdentifier = Uuid::random();
    changed.isolatedAccount = true;
    view.applyProfile(changed);
    for (const auto& tab : view.tabs().items()) {
        EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(tab->webView()), 0.75);
        EXPECT_STRNE(webkit_settings_get_user_agent(webkit_web_view_get_settings(tab->webView())),
                     "QuenlithTest/1.0");
    }
    EXPECT_EQ(view.profile().sessionIdentifier, profile.sessionIdentifier);
    EXPECT_EQ(view.profile().isolatedAccount, profile.isolatedAccount);

    // The pin flips "always on top" and reports it; the save button sends its command.
    ActionToggleButton& pin = view.chrome().toolbar().pin();
    // Read as a toggle that is down while the window stays above, whoever changed it, and shown
    // without running the pin's own action again.
    auto readsPressed = [&pin] {
        AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(pin.gobj()));
        AtkStateSet* states = atk_object_ref_state_set(accessible);
        const bool pressed = atk_state_set_contains_state(states, ATK_STATE_CHECKED) ||
                             atk_state_set_contains_state(states, ATK_STATE_PRESSED);
        g_object_unref(states);
        EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_TOGGLE_BUTTON);
        return pressed;
    };
    EXPECT_TRUE(view.profile().alwaysOnTop && readsPressed());
    pin.clicked();
    EXPECT_FALSE(view.profile().alwaysOnTop);
    EXPECT_FALSE(readsPressed());
    ASSERT_EQ(recorder.profileChanges.size(), 1u);
    EXPECT_FALSE(recorder.profileChanges.back().alwaysOnTop);
    auto pinned = view.profile();
    pinned.alwaysOnTop = true;
    view.applyProfile(pinned);
    EXPECT_TRUE(readsPressed());
    EXPECT_TRUE(view.profile().alwaysOnTop);
    EXPECT_EQ(recorder.profileChanges.size(), 1u) << "showing the state changes nothing";
    pinned.alwaysOnTop = false;
    view.applyProfile(pinned);
    EXPECT_FALSE(readsPressed());
    view.chrome().toolbar().saveWebsite().clicked();
    EXPECT_EQ(recorder.commands, std::vector<BrowserCommand>{BrowserCommand::saveWebsite});

    // The pin, on or off, has the theme's foreground, light or dark.
    auto colour = [](Gtk::Widget& widget) { return widget.get_style_context()->get_color().to_string(); };
    for (int flip = 0; flip < 4; ++flip) {
        Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = flip >= 2;
        view.chrome().toolbar().pin().clicked();
        EXPECT_EQ(colour(view.chrome().toolbar().pin()), colour(view.chrome().toolbar().reload())) << flip;
    }
    Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = false;
}

TEST_F(BrowserView, OnlyASavedWindowSharesItsCredentialFreeAddressAndReloadStopsALoadingPage) {
    StreamingServer slow;
    slow.stream("/slow", "text/html", "<title>Slow</title>");
    server.page("/home", htmlPage("Home"));
    auto& secret = open(website("/home"), {.privateWindow = true});
    ASSERT_TRUE(waitForTitle("Home"));
    EXPECT_TRUE(spinUntil([&] { return window->get_title() == "Private Window \u2014 Home"; }));
    EXPECT_EQ(secret.chrome().toolbar().startPage().get_tooltip_text(), "Private Window");
    EXPECT_FALSE(secret.chrome().toolbar().saveWebsite().get_sensitive());
    EXPECT_EQ(secret.page().shareableURL(), std::nullopt);
    secret.tabs().add(server.url("/home"));
    secret.tabs().close();
    EXPECT_TRUE(secret.tabs().recentlyClosed().empty()) << "private windows remember nothing";

    auto& view = open(website("/home"));
    ASSERT_TRUE(waitForTitle("Home"));
    EXPECT_TRUE(spinUntil([&] { return view.chrome().toolbar().saveWebsite().get_sensitive(); }));
    view.page().load(slow.url("/slow"));
    ASSERT_TRUE(spinUntil(
        [&] { return slow.openCount() == 1 && view.chrome().toolbar().reload().symbol() == "xmark"; }));
    EXPECT_EQ(view.chrome().toolbar().reload().get_tooltip_text(), "Stop loading");
    const int homeLoads = server.requestCount("/home");
    view.chrome().toolbar().reload().clicked();
    EXPECT_TRUE(spinUntil([&] { return !active().isLoading(); }));
    EXPECT_TRUE(spinUntil([&] { return view.chrome().toolbar().reload().symbol() == "arrow.clockwise"; }));
    EXPECT_EQ(view.chrome().toolbar().reload().get_tooltip_text(), "Reload (Ctrl+R)");
    EXPECT_EQ(server.requestCount("/home"), homeLoads) << "stopping is no reload";
    view.chrome().toolbar().reload().clicked();  // not loading now: reloads
    EXPECT_TRUE(spinUntil([&] { return view.chrome().toolbar().reload().symbol() == "xmark"; }));
    ASSERT_TRUE(waitForTitle("Home"));
    EXPECT_EQ(server.requestCount("/home"), homeLoads + 1);
    view.page().load(server.url("/home?access_token=secret"));
    ASSERT_TRUE(waitForTitle("Home"));
    EXPECT_EQ(view.page().shareableURL(), std::nullopt);
    view.page().toggleMenuBarIcon();
    view.chrome().toolbar().address().set_text(server.url("/home?q=1"));  // typed, then Return
    view.chrome().toolbar().address().activate();
    ASSERT_TRUE(
        spinUntil([&] { return active().pageURL() == server.url("/home?q=1") && !active().isLoading(); }));
    view.page().toggleMenuBarIcon();
    EXPECT_EQ(recorder.menuBarToggles, std::vector<std::string>{server.url("/home?q=1")});
    view.page().navigate("   ");
    EXPECT_EQ(active().state().lastURL, server.url("/home?q=1"))
        << "text that resolves to nothing is ignored";
    // Addresses that are not opened are not searched for either: the window says why.
    view.page().navigate("http://user:secretpw@127.0.0.1:" + std::to_string(server.port()) + "/home?typed");
    EXPECT_TRUE(view.chrome().toast().get_visible());
    EXPECT_EQ(view.chrome().toast().text(),
              "Addresses with a user name or password are not opened: " + server.url("/home?typed"));
    view.page().navigate("file:///etc/hosts");
    EXPECT_EQ(view.chrome().toast().text(), "Only http and https addresses are opened: file:///etc/hosts");
    view.page().navigate(server.url("/home?q=") + std::string(kAddressByteLimit, 'q'));
    EXPECT_EQ(view.chrome().toast().text(), addressTooLongMessage());
    EXPECT_EQ(active().state().lastURL, server.url("/home?q=1"));
    EXPECT_FALSE(active().isLoading());
    // Through a proxy on this machine that takes no connection, the search leaves the machine nowhere.
    WebKitNetworkProxySettings* nowhere = webkit_network_proxy_settings_new("http://127.0.0.1:9", nullptr);
    webkit_website_data_manager_set_network_proxy_settings(view.websiteDataStore()->dataManager(),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, nowhere);
    webkit_network_proxy_settings_free(nowhere);
    view.page().navigate("two words");
    EXPECT_EQ(active().state().lastURL.value_or("").rfind("https://www.google.com/search?q=two%20words", 0),
              0u);
}

TEST_F(BrowserView, FindMarksTheTextAndDropsAnswersToReplacedSearches) {
    server.page("/text", htmlPage("Text", "<p>needle one</p><p>Needle two</p>"));
    auto& view = open(website("/text"));
    ASSERT_TRUE(waitForTitle("Text"));
    view.page().showFindBar();
    view.chrome().findBar().input().set_text("NEEDLE");
    ASSERT_TRUE(spinUntil([&] { return view.chrome().findBar().result().get_text() == "Match Found"; }));
    EXPECT_TRUE(spinUntil([&] {
        return evaluate(active().webView(), "window.getSelection().toString().toLowerCase()") == "\"needle\"";
    }));
    view.chrome().findBar().input().set_text("needlex");
    EXPECT_TRUE(spinUntil([&] { return view.chrome().findBar().result().get_text() == "No Matches"; }));
    view.chrome().findBar().input().set_text("");
    EXPECT_EQ(view.chrome().findBar().result().get_text(), "")
        << "clearing the field empties the result at once";

    // The answer to a search still on its way when the bar closes is dropped.
    view.chrome().findBar().input().set_text("needle");
    ASSERT_TRUE(spinUntil([&] { return view.chrome().findBar().result().get_text() == "Match Found"; }));
    view.chrome().findBar().input().set_text("absent");
    view.chrome().findBar().close();
    spinFor(300ms);
    EXPECT_EQ(view.chrome().findBar().result().get_text(), "Match Found");

    // Switching tabs closes the bar; a start page has none.
    view.tabs().add(server.url("/text"));
    ASSERT_TRUE(waitForTitle("Text"));
    view.page().showFindBar();
    view.tabs().select(0, true, false);
    EXPECT_FALSE(view.chrome().findBar().get_visible());
    view.tabs().openNew();
    view.page().showFindBar();
    EXPECT_FALSE(view.chrome().findBar().get_visible());
}

TEST_F(BrowserView, AutoReloadRunsWhilePresentedAtTheWebsitesInterval) {
    server.page("/home", htmlPage("Home"));
    auto profile = website("/home");
    profile.autoReloadInterval = 30;
    auto& view = open(profile);
    ASSERT_TRUE(waitForTitle("Home"));
    EXPECT_EQ(timers.pendingCount(), 0u) << "not presented yet";
    view.setPresented(true, false);
    ASSERT_TRUE(view.autoReload().period());
    timers.advance(29s);
    timers.advance(1s);
    ASSERT_TRUE(spinUntil([&] { return server.requestCount("/home") == 2; }));
    ASSERT_TRUE(waitForTitle("Home"));
    timers.advance(30s);
    ASSERT_TRUE(spinUntil([&] { return server.requestCount("/home") == 3; }));

    // A change of something else keeps the running timer; a new interval replaces it.
    ASSERT_TRUE(waitForTitle("Home"));
    timers.advance(20s);
    auto changed = view.profile();
    changed.zoomLevel = 1.25;
    view.applyProfile(changed);
    EXPECT_EQ(timers.nextDelay(), 10s);
    changed.autoReloadInterval = 120;
    view.applyProfile(changed);
    EXPECT_EQ(timers.nextDelay(), 120s);

    view.setPresented(false, false);
    EXPECT_EQ(timers.pendingCount(), 0u) << "hidden windows have no timer";
}

TEST_F(BrowserView, CapturesDescribeTheUnchangedPageOfASavedWindow) {
    server.page("/article",
                htmlPage("Article", "<p id='t'>Quoted words</p><div style='height:5000px'></div>"));
    server.page("/moving", htmlPage("Moving",
                                    "<script>window.getSelection = () => { "
                                    "history.pushState({}, '', '/moved'); return 'x'; };</script>"));
    auto profile = website("/article");
    auto& view = open(profile);
    ASSERT_TRUE(waitForTitle("Article"));
    evaluate(active().webView(),
             "getSelection().selectAllChildren(document.getElementById('t')); "
             "document.scrollingElement.scrollTop = 1e6");
    std::optional<PageClip> clip;
    view.page().captureSelection([&](PageClip captured) { clip = std::move(captured); });
    std::optional<std::tuple<std::string, std::string, std::optional<double>>> position;
    auto record = [&](const std::string& address, const std::string& title, std::optional<double> fraction) {
        position = std::make_tuple(address, title, fraction);
    };
    view.page().readingPosition(record);
    ASSERT_TRUE(spinUntil([&] { return clip.has_value() && position.has_value(); }));
    EXPECT_EQ(clip->text, "Quoted words");
    EXPECT_EQ(clip->title, "Article");
    EXPECT_EQ(clip->address, server.url("/article"));
    EXPECT_EQ(clip->profileID, profile.id);
    EXPECT_EQ(clip->windowSession, std::nullopt) << "the shared store";
    EXPECT_EQ(*position,
              std::make_tuple(server.url("/article"), std::string("Article"), std::optional<double>(1.0)));

    // A page that moves on while the script runs, or carries credentials, is not captured.
    int captures = 0;
    view.page().load(server.url("/moving"));
    ASSERT_TRUE(waitForTitle("Moving"));
    view.page().captureSelection([&](PageClip) { ++captures; });
    ASSERT_TRUE(spinUntil([&] { return active().pageURL() == server.url("/moved"); }));
    view.page().load(server.url("/article?session=abc"));
    ASSERT_TRUE(waitForTitle("Article"));
    view.page().captureSelection([&](PageClip) { ++captures; });
    view.page().readingPosition(
        [&](const std::string&, const std::string&, std::optional<double>) { ++captures; });
    evaluate(active().webView(), "1");  // answered after the captures' scripts
    EXPECT_EQ(captures, 0);

    auto& secret = open(website("/article"), {.privateWindow = true});
    ASSERT_TRUE(waitForTitle("Article"));
    secret.page().captureSelection([&](PageClip) { ++captures; });
    secret.page().readingPosition(
        [&](const std::string&, const std::string&, std::optional<double>) { ++captures; });
    evaluate(active().webView(), "1");
    EXPECT_EQ(captures, 0) << "private windows give no captures";
}

// The print dialog is shown without a loop of its own, in which a quit would not be seen; answered
// with Print, the page goes to the printer chosen (here a file).
TEST_F(BrowserView, PrintingAsksWithoutWaitingAndPrintsThePageOnceAnswered) {
    server.page("/article", htmlPage("Article", "<p>Printed words</p>"));
    auto& view = open(website("/article"));
    ASSERT_TRUE(waitForTitle("Article"));
    auto printDialogs = [] {
        std::vector<GtkWidget*> found;
        for (Gtk::Window* shown : Gtk::Window::list_toplevels())
            if (GTK_IS_PRINT_UNIX_DIALOG(shown->gobj()) && shown->get_visible()) found.push_back(GTK_WIDGET(shown->gobj()));
        return found;
    };
    // A loop inside the call would run this; it cancels, so that such a loop ends.
    bool printing = false;
    int turnsWhilePrinting = 0;
    struct Probe {
        sigc::connection timer;
        ~Probe() { timer.disconnect(); }
    } probe{Glib::signal_timeout().connect(
        [&] {
            if (!printing) return true;
            ++turnsWhilePrinting;
            for (GtkWidget* dialog : printDialogs()) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            return true;
        },
        5)};
    printing = true;
    view.page().printActivePage();
    printing = false;
    EXPECT_EQ(turnsWhilePrinting, 0) << "the print dialog waited in a loop of its own";
    auto shown = printDialogs();
    ASSERT_EQ(shown.size(), 1u);
    auto* dialog = GTK_PRINT_UNIX_DIALOG(shown.front());
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), window->gobj());

    const std::string pdf = environment.root() + "/printed.pdf";
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    gtk_print_unix_dialog_set_settings(dialog, settings);
    g_object_unref(settings);
    ASSERT_TRUE(spinUntil([&] {
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
        return printer && gtk_printer_is_virtual(printer);
    })) << "the file printer is chosen";
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    EXPECT_TRUE(spinUntil([&] { return printDialogs().empty(); }));
    EXPECT_TRUE(spinUntil([&] { return readFile(pdf).starts_with("%PDF") && readFile(pdf).find("%%EOF") != std::string::npos; }, 30s))
        << "the page is printed to " << pdf;
}

TEST_F(BrowserView, AdFilterIsInstalledOnEveryTabAndFollowsThePreferences) {
    server.page("/home", htmlPage("Home"));
    AdFilterSettings enabled;
    enabled.enabled = true;
    preferences->update([&](AppPreferences& value) { value.adFilter = enabled; });
    auto& view = open(website("/home"));
    view.tabs().add(server.url("/home"));
    auto everyTab = [&](bool installed, bool wantEnabled) {
        for (const auto& tab : view.tabs().items()) {
            auto state = blocking.entryState(webkit_web_view_get_user_content_manager(tab->webView()));
            if (!state) return false;
            if (installed ? (!state->installedSettings || state->installedSettings->enabled != wantEnabled)
                          : state->desired.enabled != wantEnabled)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(spinUntil([&] { return everyTab(true, true); }, 60s));
    preferences->update([&](AppPreferences& value) { value.adFilter.reset(); });
    EXPECT_TRUE(spinUntil([&] { return everyTab(false, false); }, 20s));
}

// The view reaches the shared services only through what it was made with: sessions whose global
// proxy cannot be used keep its pages from loading, and its tabs carry the given blocker's filter.
TEST_F(BrowserView, ServesItsPagesThroughTheSessionsAndBlockerItWasGiven) {
    server.page("/home", htmlPage("Home"));
    services.globalProxy.load(
        BrowserProxySettings{.kind = BrowserProxyKind::httpConnect, .host = "", .port = 0});
    const std::optional<std::string> refusal = services.globalProxy.errorMessage();
    ASSERT_TRUE(refusal.has_value());
    open(website("/home"), {.privateWindow = true});
    EXPECT_TRUE(spinUntil([&] { return active().state().error == refusal; }))
        << active().state().error.value_or("(no error)");
    EXPECT_EQ(server.requestCount("/home"), 0);
    EXPECT_TRUE(spinUntil([&] {
        return blocking.entryState(webkit_web_view_get_user_content_manager(active().webView())).has_value();
    }));
}

}  // namespace
}  // namespace quenlith::test
