/*
 * Checks how raw keyboard and mouse records reach the program's pages through CRawInputRouter,
 * rawinput::ForwardRawKeyboard and rawinput::ApplyButtonFlags. Every test target appends a line to
 * one shared log, so the order and shape of each call can be compared with an expected list. The
 * router gets its Targets from a callback, and targets left null are skipped. An open key picker
 * replaces the key pages. Button pages rebuild their text only when left, middle or right changes,
 * and the macros then get the record.
 */
#include "app/raw_input_router.h"
#include "platform/virtual_keys.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Renders a record as virtual key / make code in decimal, so 'A' with 0x1E shows as 65/30.
std::string describe(const RAWKEYBOARD& record) {
    return std::to_string(record.VKey) + "/" + std::to_string(record.MakeCode);
}

// Receives the record reduced to bytes: virtual key, a press flag of 1 or 0, and the make code.
class KeyPage : public rawinput::KeyBytesTarget {
public:
    KeyPage(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnRawKey(std::uint8_t virtualKey, std::uint8_t down, std::uint8_t makeCode) override {
        m_log.push_back(m_name + " " + std::to_string(virtualKey) + "," + std::to_string(down) + "," +
                        std::to_string(makeCode));
    }

private:
    Log& m_log;
    std::string m_name;
};

// Receives the whole record unchanged.
class RecordPage : public rawinput::KeyRecordTarget {
public:
    RecordPage(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnRawKeyboard(const RAWKEYBOARD& record) override {
        m_log.push_back(m_name + " " + describe(record));
    }

private:
    Log& m_log;
    std::string m_name;
};

// Gets separate press and release calls with the key values widened to 32 bits.
class BleNumPad : public rawinput::KeyDownUpTarget {
public:
    explicit BleNumPad(Log& log) : m_log(log) {}
    void KeyDown(std::uint32_t virtualKey, std::uint32_t makeCode) override {
        m_log.push_back("ble down " + std::to_string(virtualKey) + "," + std::to_string(makeCode));
    }
    void KeyUp(std::uint32_t virtualKey, std::uint32_t makeCode) override {
        m_log.push_back("ble up " + std::to_string(virtualKey) + "," + std::to_string(makeCode));
    }

private:
    Log& m_log;
};

// Gets key presses as whole records.
class Picker : public rawinput::KeyPickerTarget {
public:
    explicit Picker(Log& log) : m_log(log) {}
    void KeyDown(const RAWKEYBOARD& record) override { m_log.push_back("picker " + describe(record)); }

private:
    Log& m_log;
};

// Owns the button state that the router updates through RawMouseButtons, and logs it as three
// digits, left, middle, right, when asked to rebuild its text.
class ButtonPage : public rawinput::MouseButtonTarget {
public:
    ButtonPage(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    rawinput::MouseButtonFlags& RawMouseButtons() override { return flags; }
    void UpdatePressedKeysText() override {
        m_log.push_back(m_name + " text " + std::to_string(flags.left) + std::to_string(flags.middle) +
                        std::to_string(flags.right));
    }
    // Public so that tests can read the state after routing.
    rawinput::MouseButtonFlags flags;

private:
    Log& m_log;
    std::string m_name;
};

// Gets keyboard and mouse records after the pages have seen them.
class Macros : public rawinput::MacroRouteTarget {
public:
    explicit Macros(Log& log) : m_log(log) {}
    void RouteRawKeyboard(const RAWKEYBOARD& record) override {
        m_log.push_back("macro key " + describe(record));
    }
    void RouteRawMouse(const RAWMOUSE& record) override {
        m_log.push_back("macro mouse " + std::to_string(record.usButtonFlags));
    }

private:
    Log& m_log;
};

// Every kind of target, recording into one log; a test picks which ones exist.
struct Windows {
    Log log;
    KeyPage zephyk{log, "zephyk"};
    RecordPage numPad{log, "numpad"};
    BleNumPad bleNumPad{log};
    RecordPage buttonKeyboard{log, "combo"};
    KeyPage marrowin{log, "marrowin"};
    ButtonPage numPadButtons{log, "numpad"};
    ButtonPage bleNumPadButtons{log, "ble"};
    ButtonPage marrowinButtons{log, "marrowin"};
    Picker picker{log};
    Macros macros{log};

    // Connects every target except the key picker, which tests add themselves.
    rawinput::Targets all() {
        rawinput::Targets targets;
        targets.zephyk = &zephyk;
        targets.numPad = &numPad;
        targets.bleNumPad = &bleNumPad;
        targets.buttonKeyboard = &buttonKeyboard;
        targets.marrowin = &marrowin;
        targets.numPadButtons = &numPadButtons;
        targets.bleNumPadButtons = &bleNumPadButtons;
        targets.marrowinButtons = &marrowinButtons;
        targets.macros = &macros;
        return targets;
    }
};

// Only VKey, MakeCode and Message are set; the routing tests read no other field.
RAWKEYBOARD keyA(std::uint32_t message) {
    RAWKEYBOARD record;
    record.VKey = 'A';
    record.MakeCode = 0x1E;
    record.Message = message;
    return record;
}

RAWMOUSE buttons(std::uint16_t flags) {
    RAWMOUSE record;
    record.usButtonFlags = flags;
    return record;
}

TEST(RawInputRouting, KeyGoesToEveryWindowInOrderThenToTheMacros) {
    Windows windows;
    CRawInputRouter router([&] { return windows.all(); });
    // A press then a system key release: the release reaches the byte pages with flag 0 and the
    // BLE pad as KeyUp, so WM_SYSKEYUP counts as a release.
    router.OnRawKeyboard(keyA(WM_KEYDOWN));
    router.OnRawKeyboard(keyA(WM_SYSKEYUP));
    // Each record visits zephyk, numpad, the BLE pad, combo and marrowin, and only then the
    // macros.
    const Log expected = {
        "zephyk 65,1,30",   "numpad 65/30",    "ble down 65,30",   "combo 65/30",
        "marrowin 65,1,30", "macro key 65/30", "zephyk 65,0,30",   "numpad 65/30",
        "ble up 65,30",     "combo 65/30",     "marrowin 65,0,30", "macro key 65/30",
    };
    EXPECT_EQ(windows.log, expected);
}

TEST(RawInputRouting, OpenKeyPickerGetsEachKeyExactlyOnce) {
    struct Case {
        const char* name;
        bool zephyk, numPad, marrowin;
        Log expected;
    };
    // With the picker open the key pages get nothing, and the picker is called once in the slot of
    // the first key page present: first when zephyk or NumPad exists, after the combo page when
    // only Marrowin does, and not at all when none does.
    const Case cases[] = {
        {"all key pages", true, true, true, {"picker 65/30", "ble down 65,30", "combo 65/30"}},
        {"NumPad page only", false, true, false, {"picker 65/30", "ble down 65,30", "combo 65/30"}},
        {"Marrowin page only", false, false, true, {"ble down 65,30", "combo 65/30", "picker 65/30"}},
        {"no key page", false, false, false, {"ble down 65,30", "combo 65/30"}},
    };
    for (const Case& c : cases) {
        Windows windows;
        rawinput::Targets targets = windows.all();
        targets.keyPicker = &windows.picker;
        // The macros are removed so the log holds only the key targets.
        targets.macros = nullptr;
        if (!c.zephyk)
            targets.zephyk = nullptr;
        if (!c.numPad)
            targets.numPad = nullptr;
        if (!c.marrowin)
            targets.marrowin = nullptr;
        rawinput::ForwardRawKeyboard(keyA(WM_KEYDOWN), targets);
        EXPECT_EQ(windows.log, c.expected) << c.name;
    }
}

TEST(RawInputRouting, NonKeyMessageCarriesVirtualKeyZeroAsARelease) {
    Windows windows;
    rawinput::Targets targets;
    targets.zephyk = &windows.zephyk;
    targets.bleNumPad = &windows.bleNumPad;
    // 0x0102 is not a key message, so the byte page gets virtual key 0 with a release flag and the
    // BLE pad a KeyUp of 0, while the make code 30 passes through.
    rawinput::ForwardRawKeyboard(keyA(0x0102), targets);
    EXPECT_EQ(windows.log, (Log{"zephyk 0,0,30", "ble up 0,30"}));
}

TEST(RawInputRouting, NothingExistsNothingIsCalled) {
    Windows windows;
    // An empty Targets leaves every pointer null, so routing must call nothing and must not fail.
    CRawInputRouter router([] { return rawinput::Targets{}; });
    router.OnRawKeyboard(keyA(WM_KEYDOWN));
    router.OnRawMouse(buttons(RI_MOUSE_LEFT_BUTTON_DOWN));
    EXPECT_TRUE(windows.log.empty());
}

TEST(RawInputRouting, ButtonChangesRebuildThePressedKeysTextOfEachPage) {
    Windows windows;
    CRawInputRouter router([&] { return windows.all(); });
    // Each button page keeps its own flags, updated before its text is rebuilt; the macros then
    // get the raw flags, 1 for left down and 2 for left up.
    router.OnRawMouse(buttons(RI_MOUSE_LEFT_BUTTON_DOWN));
    EXPECT_TRUE(windows.marrowinButtons.flags.left);
    router.OnRawMouse(buttons(RI_MOUSE_LEFT_BUTTON_UP));
    EXPECT_FALSE(windows.marrowinButtons.flags.left);
    const Log expected = {
        "numpad text 100", "ble text 100", "marrowin text 100", "macro mouse 1",
        "numpad text 000", "ble text 000", "marrowin text 000", "macro mouse 2",
    };
    EXPECT_EQ(windows.log, expected);
}

TEST(RawInputRouting, WheelAndSideButtonsOnlyReachTheMacros) {
    Windows windows;
    CRawInputRouter router([&] { return windows.all(); });
    // Neither record changes left, middle or right, so no page text is rebuilt and only the macros
    // see them.
    router.OnRawMouse(buttons(RI_MOUSE_WHEEL));
    router.OnRawMouse(buttons(RI_MOUSE_BUTTON_4_DOWN));
    EXPECT_EQ(windows.log, (Log{"macro mouse 1024", "macro mouse 64"}));
}

TEST(RawInputRouting, ButtonFlagRules) {
    struct Case {
        std::uint16_t flags;
        rawinput::MouseButtonFlags before;
        bool left, middle, right;
        bool changed;
    };
    // changed is true whenever the record holds a down or up bit for left, middle or right, even
    // if the state stays the same; a down and an up for the same button in one record leave it
    // released.
    const Case cases[] = {
        {RI_MOUSE_LEFT_BUTTON_DOWN, {}, true, false, false, true},
        {RI_MOUSE_RIGHT_BUTTON_DOWN | RI_MOUSE_MIDDLE_BUTTON_DOWN, {}, false, true, true, true},
        {RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_LEFT_BUTTON_UP, {}, false, false, false, true}, // ends up
        {RI_MOUSE_MIDDLE_BUTTON_UP, {true, true, true}, true, false, true, true},
        {RI_MOUSE_RIGHT_BUTTON_UP, {}, false, false, false, true}, // a release counts even if not held
        {RI_MOUSE_WHEEL | RI_MOUSE_BUTTON_5_DOWN, {true, false, false}, true, false, false, false},
        {0, {false, true, false}, false, true, false, false},
    };
    for (const Case& c : cases) {
        rawinput::MouseButtonFlags flags = c.before;
        // ApplyButtonFlags updates the flags in place and returns whether the three-button state
        // was touched.
        EXPECT_EQ(rawinput::ApplyButtonFlags(c.flags, flags), c.changed) << c.flags;
        EXPECT_EQ(flags.left, c.left) << c.flags;
        EXPECT_EQ(flags.middle, c.middle) << c.flags;
        EXPECT_EQ(flags.right, c.right) << c.flags;
    }
}

} // namespace
