/*
 * Tests the tray menu against simulated devices, its owner-drawn menu form, menu item sizing, and
 * the autostart entry helpers. The fixture tests attach devices to a simulated bus, call
 * BuildTrayMenuModel, and compare the resulting item texts, command ids, icons, checks, battery
 * level and device count. The fixture runs the platform clock at 0.05 of normal speed and restores
 * it to 1.0 when each test ends. The autorun tests check that a path survives the quoting of the
 * Exec line and a write and read of a real entry under a temporary config folder.
 */
#include "app/tray_menu.h"
#include "controls/ui/menu_xp.h"
#include "platform/autostart.h"
#include "platform/clock.h"
#include "platform/command_ids.h"
#include "platform/resource_images.h"
#include "support/simulated_bus.h"

#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using devsim::Product;

// Keeps the mnemonic ampersands and the model's order, so a whole menu is checked with one
// comparison.
std::vector<std::string> texts(const TrayMenuModel& model) {
    std::vector<std::string> result;
    for (const TrayMenuItem& item : model.items)
        result.push_back(item.text.toStdString());
    return result;
}

class TrayMenuAgainstDevices : public ::testing::Test {
protected:
    // The destructor sets the scale back to 1.0, so tests that run later are not left on the fast
    // clock.
    TrayMenuAgainstDevices() { platform::Clock::setScaleForTesting(0.05); }
    ~TrayMenuAgainstDevices() override { platform::Clock::setScaleForTesting(1.0); }

    testsupport::SimulatedBus m_bus;
    // Passed to every build. Offer() on it, as in the commands test, puts an update item first.
    ProgramUpdateState m_update;
};

TEST_F(TrayMenuAgainstDevices, ItemsFollowTheDevicesPresent) {
    struct Case {
        const char* name;
        std::vector<Product> devices;
        std::vector<std::string> items;
        // Expected deviceCount, which is not the number of device items: Zephyk or Split alone
        // give 0, and the four-device case gives 3.
        int count;
    };
    const Case cases[] = {
        {"nothing", {}, {"&Autorun", "&Exit..."}, 0},
        // These three have an item of their own whatever the count: their pages have no
        // other way in.
        {"only the Zephyk keyboard", {Product::Zephyk}, {"&Zephyk", "&Autorun", "&Exit..."}, 0},
        {"only the split keyboard", {Product::Split}, {"&Split Keyboard", "&Autorun", "&Exit..."}, 0},
        {"only the wireless keypad", {Product::BleNumPad}, {"&BLE NumPad", "&Autorun", "&Exit..."}, 1},
        {"both keypads, the split keyboard and a mouse",
         {Product::Harvex, Product::Split, Product::BleNumPad, Product::NumPad},
         {"&Numpad", "&BLE NumPad", "&Split Keyboard", "&Harvex", "&Autorun", "&Exit..."},
         3},
        {"Zephyk with a counted device",
         {Product::Zephyk, Product::NumPad},
         {"&Numpad", "&Zephyk", "&Autorun", "&Exit..."},
         1},
        {"every mouse",
         {Product::Harvex3389, Product::HarvexPro, Product::Harvex, Product::Jostrel},
         {"&Jostrel", "&Harvex", "&Harvex_3360", "&Harvex_3389", "&Autorun", "&Exit..."},
         4},
        {"Marrowin with a full battery",
         {Product::Marrowin},
         {"&Marrowin [ Battery : 100% ]", "&Autorun", "&Exit..."},
         1},
    };
    for (const Case& c : cases) {
        // A fresh bus for each case, ended with the iteration, so each case sees only its own
        // devices. m_bus stays empty in this test.
        testsupport::SimulatedBus bus;
        for (const Product product : c.devices)
            bus.simulator().addDevice(product);
        // Built with false here. The commands test passes true and expects the autorun item
        // checked.
        const TrayMenuModel model = BuildTrayMenuModel(m_update, false);
        EXPECT_EQ(texts(model), c.items) << c.name;
        EXPECT_EQ(model.deviceCount, c.count) << c.name;
    }
}

TEST_F(TrayMenuAgainstDevices, ItemsCarryTheirCommandsAndIcons) {
    m_bus.simulator().addDevice(Product::Marrowin);
    m_bus.simulator().addDevice(Product::Zephyk);
    m_bus.simulator().addDevice(Product::Jostrel);
    // With an update offered, the model's first item is the update command with the program icon,
    // ahead of the device items.
    m_update.Offer(66058);
    const TrayMenuModel model = BuildTrayMenuModel(m_update, true);
    struct Expected {
        UINT id;
        UINT icon;
        bool checked;
    };
    const std::vector<Expected> expected = {
        {ID_TRAY_SWUPDATE, IDI_TRAY_PROGRAM, false},
        {ID_TRAY_MARROWIN, IDI_TRAY_KEYBOARD, false},
        {ID_TRAY_ZEPHYK, IDI_TRAY_KEYBOARD, false},
        {ID_TRAY_JOSTREL, IDI_TRAY_MOUSE, false},
        {ID_TRAY_AUTORUN, 0, true},
        {ID_TRAY_EXIT, IDI_TRAY_EXIT, false},
    };
    // An assertion rather than an expectation, so the indexed loop below never reads past
    // model.items.
    ASSERT_EQ(model.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(model.items[i].id, expected[i].id) << i;
        EXPECT_EQ(model.items[i].iconId, expected[i].icon) << i;
        EXPECT_EQ(model.items[i].checked, expected[i].checked) << i;
        // Autorun has icon 0 and skips the check. Every other listed icon must load as a non-null
        // resource.
        if (expected[i].icon != 0) {
            EXPECT_FALSE(platform::loadIconResource(expected[i].icon).isNull()) << expected[i].icon;
        }
    }
    EXPECT_EQ(model.items[0].text, QStringLiteral("UPDATE SW(1.29)=>(1.2A)"));

    // The same as an owner-drawn menu: every item, and the check mark on autorun.
    const std::unique_ptr<CMenuXP> menu(CreateTrayFileMenu(model));
    // The menu is built from the same model, so it has the same six items in the same order, and
    // the autorun check survives on its action.
    ASSERT_EQ(menu->ItemCount(), 6);
    EXPECT_EQ(menu->ItemAt(0)->m_strText, QStringLiteral("UPDATE SW(1.29)=>(1.2A)"));
    EXPECT_TRUE(menu->FindAction(ID_TRAY_AUTORUN)->isChecked());
    EXPECT_FALSE(menu->FindAction(ID_TRAY_EXIT)->isChecked());
}

TEST_F(TrayMenuAgainstDevices, BatteryLevelOrPlainName) {
    devsim::Device& marrowin = m_bus.simulator().addDevice(Product::Marrowin);
    struct Case {
        std::uint8_t level;
        const char* text;
    };
    // A level of 0 drops the bracket, and 255 is shown unchanged, so levels above 100 are not
    // clamped. The model's batteryLevel mirrors each level set.
    for (const Case& c : {Case{100, "&Marrowin [ Battery : 100% ]"}, Case{7, "&Marrowin [ Battery : 7% ]"},
                          Case{255, "&Marrowin [ Battery : 255% ]"}, Case{0, "&Marrowin"}}) {
        marrowin.setBattery(c.level);
        const TrayMenuModel model = BuildTrayMenuModel(m_update, false);
        ASSERT_FALSE(model.items.empty());
        EXPECT_EQ(model.items[0].text.toStdString(), c.text);
        EXPECT_EQ(model.batteryLevel, c.level);
    }
    // A keyboard that does not answer shows its name alone.
    devsim::Faults silent;
    // The keyboard still holds level 50, but with replies switched off the build gets no level and
    // falls back to the bare name.
    silent.noReply = true;
    marrowin.setBattery(50);
    marrowin.setFaults(silent);
    EXPECT_EQ(BuildTrayMenuModel(m_update, false).items.at(0).text, QStringLiteral("&Marrowin"));
}

TEST_F(TrayMenuAgainstDevices, UnpluggedDeviceIsGoneFromTheNextMenu) {
    devsim::Device& numPad = m_bus.simulator().addDevice(Product::NumPad);
    m_bus.simulator().addDevice(Product::Harvex);
    EXPECT_EQ(texts(BuildTrayMenuModel(m_update, false)),
              (std::vector<std::string>{"&Numpad", "&Harvex", "&Autorun", "&Exit..."}));
    // The next build lists only what is present then. Nothing from the earlier model carries over,
    // and deviceCount drops to 1.
    numPad.unplug();
    const TrayMenuModel model = BuildTrayMenuModel(m_update, false);
    EXPECT_EQ(texts(model), (std::vector<std::string>{"&Harvex", "&Autorun", "&Exit..."}));
    EXPECT_EQ(model.deviceCount, 1);
}

// Arguments are label size, icon size 16, button-only flag, and horizontal and vertical dpi.
TEST(MenuXP, ItemSizeScalesWithTheScreenAndKeepsRoomForTheIcon) {
    struct Case {
        QSize label;
        bool buttonOnly;
        qreal dpi;
        QSize size;
    };
    const Case cases[] = {
        {{50, 14}, false, 96.0, {94, 22}}, {{50, 14}, false, 120.0, {117, 27}}, // 1.25 times as large
        {{50, 6}, false, 96.0, {94, 20}}, // never lower than the icon + 4
        {{50, 14}, true, 96.0, {22, 22}},  {{0, 0}, false, 144.0, {66, 20}},
    };
    // Worked case: a 50x14 label at 96 dpi gives 94x22. At 120 dpi both sides are multiplied by
    // 1.25 and the fraction is dropped: 117.5 becomes 117 and 27.5 becomes 27. A 6-high label is
    // raised to 20, the icon's 16 plus 4. Button-only ignores the label and gives 22x22.
    for (const Case& c : cases)
        EXPECT_EQ(MeasureMenuItem(c.label, 16, c.buttonOnly, c.dpi, c.dpi), c.size)
            << c.label.width() << "x" << c.label.height() << " at " << c.dpi;
}

TEST(MenuXP, PopupGoesWithItsMenuAndReportsItsOwnCommands) {
    // Owned by top once appended. The QPointer tracks its deletion without keeping it alive.
    auto* popup = new CMenuXP;
    QPointer<CMenuXP> watch(popup);
    std::vector<UINT> chosen;
    {
        CMenuXP top;
        top.m_bBreak = true;
        top.AppendPopup(new CMenuXPText(0, QStringLiteral("&FILE")), popup);
        // AppendPopup consumes the break flag, so only the popup's item starts a new column.
        EXPECT_FALSE(top.m_bBreak); // a break request is for the next item only
        popup->AppendItem(new CMenuXPText(ID_TRAY_EXIT, QStringLiteral("&Exit...")));
        QObject::connect(popup, &CMenuXP::commandChosen, [&chosen](UINT id) { chosen.push_back(id); });
        // Triggering the action emits commandChosen with the item's own id, collected into chosen.
        popup->FindAction(ID_TRAY_EXIT)->trigger();
        EXPECT_EQ(popup->FindItem(ID_TRAY_EXIT)->m_dwMagic, CMenuXPItem::kMagic);
    }
    // Null once top leaves its scope, so destroying the menu deleted the popup with it.
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(chosen, std::vector<UINT>{ID_TRAY_EXIT});
}

// The path is double-quoted and followed by /hide. A quote, dollar sign or backtick gains two
// backslashes, a backslash becomes four, % is doubled, and newline, tab and return are written as
// backslash escapes, so the entry stays a single line.
TEST(Autorun, ExecLineQuotesThePath) {
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/tolvarn-control-center", R"("/usr/bin/tolvarn-control-center" /hide)"},
        {"/opt/My Apps/tolvarn", R"("/opt/My Apps/tolvarn" /hide)"},
        {"/opt/a\"b/x", R"("/opt/a\\"b/x" /hide)"},
        {"/opt/$HOME/x", R"("/opt/\\$HOME/x" /hide)"},
        {"/opt/a`b/x", R"("/opt/a\\`b/x" /hide)"},
        {"/opt/a\\b/x", R"("/opt/a\\\\b/x" /hide)"},
        {"/opt/100%/x", R"("/opt/100%%/x" /hide)"},
        {"/opt/a\nHidden=true/x", R"("/opt/a\nHidden=true/x" /hide)"},
        {"/opt/a\tb\r/x", R"("/opt/a\tb\r/x" /hide)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::autostartExecLine(QString::fromUtf8(c.path)).toStdString(), c.exec) << c.path;
        // Read back, the line names the same program.
        EXPECT_EQ(platform::autostartExecProgram(QString::fromUtf8(c.exec)).toStdString(), c.path);
    }
    // An unquoted line yields only its first word. An unclosed quote or an empty line yields an
    // empty string.
    EXPECT_EQ(platform::autostartExecProgram(QStringLiteral("/usr/bin/x --flag")),
              QStringLiteral("/usr/bin/x"));
    EXPECT_EQ(platform::autostartExecProgram(QStringLiteral("\"/opt/unclosed /hide")), QString());
    EXPECT_EQ(platform::autostartExecProgram(QString()), QString());
}

TEST(Autorun, EntryWrittenReadAndRemovedInTheConfigFolder) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    EXPECT_EQ(platform::autostartEntryPath(), config.path() + QStringLiteral("/autostart/Dorlanite.desktop"));
    EXPECT_TRUE(platform::readAutostartEntry().isEmpty());
    ASSERT_TRUE(platform::writeAutostartEntry(QStringLiteral("/opt/My Apps/tolvarn")));
    // readAutostartEntry returns the Exec value, not the program path.
    EXPECT_EQ(platform::readAutostartEntry(), QStringLiteral("\"/opt/My Apps/tolvarn\" /hide"));
    QFile entry(platform::autostartEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // The icon that the install puts into the icon theme.
    EXPECT_TRUE(text.contains("\nIcon=com.tolvarn.ControlCenter\n")) << text.toStdString();
    entry.close();

    // A path with a line break stays on the Exec line.
    ASSERT_TRUE(platform::writeAutostartEntry(QStringLiteral("/opt/a\nHidden=true/x")));
    // The newline comes back as backslash-n, so Hidden=true never becomes a key line of its own.
    // The plain path is written again next, so the append below works on a normal entry.
    EXPECT_EQ(platform::readAutostartEntry(), QStringLiteral("\"/opt/a\\nHidden=true/x\" /hide"));
    ASSERT_TRUE(platform::writeAutostartEntry(QStringLiteral("/opt/My Apps/tolvarn")));

    // An entry switched off by the desktop counts as none.
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    EXPECT_TRUE(platform::readAutostartEntry().isEmpty());

    EXPECT_TRUE(platform::removeAutostartEntry());
    EXPECT_FALSE(QFile::exists(platform::autostartEntryPath()));
    // Removing an entry that does not exist still reports success.
    EXPECT_TRUE(platform::removeAutostartEntry()); // nothing to remove is fine
    qputenv("XDG_CONFIG_HOME", old);
}

} // namespace
