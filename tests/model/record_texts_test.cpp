#include <gtest/gtest.h>

#include <string>

#include "model/address.hpp"
#include "model/app_paths.hpp"
#include "model/sample_records.hpp"
#include "model/app_preferences.hpp"
#include "model/browser_proxy_settings.hpp"
#include "model/browser_session.hpp"
#include "model/file_store.hpp"
#include "model/file_test_support.hpp"
#include "model/library_document.hpp"
#include "model/localization.hpp"
#include "model/localization_testing.hpp"
#include "model/user_agent.hpp"
#include "model/web_app_profile.hpp"
#include "model/website_switches.hpp"

namespace quenlith {
namespace {

// The records' and files' user-visible texts come from the catalog of the interface language.
class RecordTextsInChinese : public testing::Test {
protected:
    void SetUp() override {
        test::writeFile(settingsFilePath(), R"({"interfaceLanguage": "zh-Hans"})");
        localization_testing::reset();
        ASSERT_EQ(localization_testing::effectiveLanguageCode(), "zh-Hans");
    }
    test::LanguageEnvironment environment;
};

// The on/off settings' texts are kept in their table and looked up when shown.
TEST_F(RecordTextsInChinese, WebsiteSwitchesAreTranslated) {
    for (const auto& setting : websiteSwitches()) {
        for (const char* english : {setting.label, setting.caption}) {
            if (!*english) continue;
            EXPECT_NE(localizedString(english), english) << "untranslated: " << english;
        }
    }
}

TEST_F(RecordTextsInChinese, MessagesAndTitlesAreTranslated) {
    BrowserProxySettings proxy;
    proxy.kind = BrowserProxyKind::httpConnect;
    proxy.host = "http://proxy";
    EXPECT_EQ(proxy.validationMessage(), "请输入代理主机名或 IP 地址，不要包含协议、路径或端口。");
    proxy.host = "proxy";
    proxy.port = 0;
    EXPECT_EQ(proxy.validationMessage(), "代理端口必须介于 1 和 65535 之间。");
    proxy.port = 1;
    proxy.usesAuthentication = true;
    EXPECT_EQ(proxy.validationMessage(), "请输入代理用户名。");
    proxy.kind = BrowserProxyKind::socks5;
    proxy.username = std::string(256, 'u');
    EXPECT_EQ(proxy.validationMessage(), "SOCKS5 用户名和密码各自最多 255 个 UTF-8 字节。");

    EXPECT_EQ(title(BrowserProxyKind::system), "使用系统代理");
    EXPECT_EQ(title(BrowserProxyKind::httpsConnect), "HTTPS CONNECT (TLS)") << "protocol names stay as they are";
    EXPECT_EQ(userAgentValidationMessage(std::string("a\tb")),
              "浏览器标识必须为单行，不含控制字符，且最多 4096 字节。");
    EXPECT_EQ(WebAppProfile().newAccountCopy().accountName, "新会话");
    EXPECT_EQ(title(LinkBehavior::newWindow), "新建悬浮窗口");
    EXPECT_EQ(title(CloseBehavior::release), "关闭窗口");
    EXPECT_EQ(title(AppTheme::system), "跟随系统");
    EXPECT_EQ(localizedString(rawValue(UserAgentPreset::system)), "默认");
    EXPECT_EQ(localizedString(rawValue(UserAgentPreset::custom)), "自定义");
    EXPECT_EQ(localizedString("Language changes take effect after restarting Quenlith."),
              "语言更改将在重新启动 Quenlith 后生效。");

    // The messages of the files and stores, placeholders filled.
    EXPECT_EQ(libraryError(LibraryError::readOnly).message, "无法读取数据文件。请先恢复上一个备份，再进行编辑。");
    EXPECT_EQ(libraryError(LibraryError::invalidDocument).message, "此备份无效、过大，或来自不受支持的版本。");
    EXPECT_EQ(browserSessionError(BrowserSessionError::encodingTooLarge).message,
              "记录打开的窗口和标签页需要超过 8 MB，因此会话恢复无法保存它们。请关闭一些窗口或标签页以继续保存。");
    EXPECT_EQ(files::noSuchFileError("/x/profiles.json.backup").message, "文件“profiles.json.backup”不存在。");
    EXPECT_EQ(localizedFormat("Could not save your websites: %@", {std::string("磁盘已满")}), "无法保存你的网站：磁盘已满");
    EXPECT_EQ(
        resolveAddressInput("http://user:secretpw@127.0.0.1:8000/x", SearchEngine::google).error().message,
        "不会打开含有用户名或密码的网址：http://127.0.0.1:8000/x");
    EXPECT_EQ(resolveAddressInput("file:///etc/hosts", SearchEngine::google).error().message,
              "只会打开 http 和 https 网址：file:///etc/hosts");
    EXPECT_EQ(resolveAddressInput("https://intranet", SearchEngine::google).error().message,
              "无法打开此网址：https://intranet");
    auto missing = files::readWholeFile(environment.root() + "/folder-that-is-not-there/library.json", 10);
    EXPECT_EQ(missing.error().message, "文件“library.json”不存在。");
}

}  // namespace
}  // namespace quenlith
