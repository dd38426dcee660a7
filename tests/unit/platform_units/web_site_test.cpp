/*
 * Tests how the web-site base address is chosen. The built-in address is used unless a stored
 * setting or an environment variable gives a valid one, and the variable wins over the setting.
 * The home page is opened through the prompts layer. Each test gets its own settings folder and
 * starts and ends with the variable unset.
 */
#include "platform/web_site.h"
#include "support/scripted_prompts.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kDefault = QStringLiteral("https://www.tolvarn.example");

class WebSite : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        qunsetenv("TOLVARN_WEB_BASE");
    }
    void TearDown() override { qunsetenv("TOLVARN_WEB_BASE"); }

    static void setSetting(const QString& value) {
        QSettings settings("TOLVARN", "TolvarnControlCenter");
        settings.setValue("Update/WebBase", value);
    }

private:
    QTemporaryDir m_config;
};

TEST_F(WebSite, BuiltInAddressUntilTheSettingOrEnvironmentSaysOtherwise) {
    EXPECT_EQ(platform::webSiteBase(), kDefault);
    setSetting("https://other.example/");
    // A trailing slash on the stored value is dropped.
    EXPECT_EQ(platform::webSiteBase(), "https://other.example");
    qputenv("TOLVARN_WEB_BASE", "http://127.0.0.1:8080");
    EXPECT_EQ(platform::webSiteBase(), "http://127.0.0.1:8080");
    // homePageUrl appends "/" to the base.
    EXPECT_EQ(platform::homePageUrl(), "http://127.0.0.1:8080/");
}

class WebSiteRefused : public WebSite, public testing::WithParamInterface<const char*> {};

TEST_P(WebSiteRefused, AnythingButAWebAddressGivesTheBuiltInOne) {
    setSetting(QString::fromUtf8(GetParam()));
    EXPECT_EQ(platform::webSiteBase(), kDefault);
}

// Refused values include non-web schemes, a scheme with no host, a path, a query, user info, a
// missing scheme and an empty value. Each gives the built-in base.
INSTANTIATE_TEST_SUITE_P(Table, WebSiteRefused,
                         testing::Values("javascript:alert(1)", "file:///etc/passwd", "ftp://files.example",
                                         "https://", "https://site.example/path", "https://u:p@site.example",
                                         "https://site.example/?q=1", "www.tolvarn.example", ""));

TEST_F(WebSite, HomePageOpensThroughThePrompts) {
    // The scripted prompts stand in for the real ones for this scope. The test passes only if the
    // expected message arrives and the script has been used up.
    testsupport::ScopedScriptedPrompts prompts;
    prompts->expectMessage("url: https://www.tolvarn.example/");
    platform::OnHomePage();
    EXPECT_TRUE(prompts->scriptDone());
}

} // namespace
