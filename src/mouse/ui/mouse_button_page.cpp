/*
 * Builds the BUTTON tab: a skinned function button and a small check toggle for each page button,
 * placed at the positions pageButtons() gives. A click on a function button builds a fresh menu
 * tree with OpenFunctionMenu. The chosen command comes back through OnCommand to a handler
 * registered in m_commands by the constructor, and that handler writes into the button's
 * ButtonMapEntry in the owner's EditedSettings and then calls Changed. m_currentButton is set when
 * the menu opens and every handler uses it to find the entry, so a menu must be opened before any
 * assign call. RefreshFromSettings redraws the page from LoadedSettings with m_isLoading set, so
 * the refresh reports no change of its own.
 */
#include "mouse/ui/mouse_button_page.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "controls/ui/menu_xp.h"
#include "device/device_macro.h"
#include "keyentry/ui/button_keyboard.h"
#include "macros/device_macro_list.h"
#include "macros/ui/macro_dlg.h"
#include "mouse/button_function_caption.h"
#include "mouse/ui/mouse_model_dlg.h"
#include "platform/command_ids.h"
#include "platform/resource_images.h"
#include "platform/string_table.h"

#include <QPainter>

namespace {

constexpr UINT kFunctionFace = 481;
constexpr UINT kCheckFace = 268;
constexpr UINT kCheckedFace = 269;
constexpr UINT kMacroFace = 240;
// Every caption on this page is drawn centred on one line in white, both at creation and in
// ShowCaption.
constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr COLORREF kWhite = 0xFFFFFF;

constexpr UINT kDefaultString = 119;
constexpr UINT kMultimediaString = 121;
constexpr UINT kMouseString = 122;
constexpr UINT kDpiString = 245;
constexpr UINT kMacroString = 139;

// The submenus in the order the menu shows them, each with its items' commands.
constexpr std::array<UINT, 7> kMouseItems{32825, 32826, 32827, 32828, 32829, 32830, 32831};
constexpr std::array<UINT, 7> kMultimediaItems{32817, 32818, 32819, 32820, 32837, 32822, 32823};
constexpr std::array<UINT, 3> kDpiItems{32834, 32835, 32836};

// Names the button "button<id>" so it can be found by its control id, and gives it the caption
// format and colour that ShowCaption uses later.
CGdipButton* makeButton(QWidget* parent, UINT id, UINT face, QRect where) {
    auto* button = new CGdipButton(parent);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->SetDlgCtrlID(id);
    ButtonLook look;
    look.imageId = face;
    look.textFormat = kCaptionFormat;
    look.captionColour = kWhite;
    button->SetLook(look);
    button->setGeometry(where);
    return button;
}

constexpr UINT kDefaultIcon = 606;
constexpr UINT kKeyboardIcon = 158;
constexpr UINT kMacroIcon = 802;
constexpr UINT kMacroInUseIcon = 804;
constexpr UINT kInstantDpiIcon = 585;

QIcon menuIcon(UINT id) {
    return platform::loadIconResource(id);
}

// Loads the icon again for each item, because each menu is built afresh when it opens.
void addItem(CMenuXP* menu, UINT command, const QString& text, UINT icon) {
    menu->AppendItem(new CMenuXPText(command, text, menuIcon(icon)));
}

// A button without a function of its own does what it is named for; its toggle shows where
// that built-in function takes the check.
bool builtInTakesCheck(int index) {
    // index must lie in 0 to PAGE_BUTTON_COUNT - 1; nothing here checks it.
    switch (pageButtons()[static_cast<std::size_t>(index)].slot) {
    case MB_LEFT:
    case MB_RIGHT:
    case MB_MIDDLE:
        return true;
    default:
        return false;
    }
}

// The wheel's two directions keep their toggles hidden whatever they do; their check bit
// still follows the page's remembered state.
bool toggleNeverShown(int index) {
    const MouseButtonSlot slot = pageButtons()[static_cast<std::size_t>(index)].slot;
    return slot == MB_SCROLL_UP || slot == MB_SCROLL_DOWN;
}

// Until the first refresh the toggles stand as the page was drawn: all but those of Dpi Down
// and the wheel's two directions.
bool shownBeforeFirstRefresh(int index) {
    return !toggleNeverShown(index) && pageButtons()[static_cast<std::size_t>(index)].slot != MB_DPI_DOWN;
}

// A command with no entry from buttonFunctionItem is skipped, so the menu simply leaves it out.
void addFunction(CMenuXP* menu, UINT command) {
    const std::optional<ButtonFunctionItem> item = buttonFunctionItem(command);
    if (item)
        addItem(menu, command, platform::loadUiString(item->caption), item->icon);
}

} // namespace

MouseButtonPage::MouseButtonPage(MouseModelDlg& owner) : QWidget(&owner), m_owner(owner) {
    setObjectName(QStringLiteral("BUTTON"));
    const auto& buttons = pageButtons();
    for (std::size_t i = 0; i < PAGE_BUTTON_COUNT; ++i) {
        const PageButton& button = buttons[i];
        // Each function button is 114 by 30 at its table position; its clicked signal, not
        // OnCommand, opens the menu.
        m_functions[i] = makeButton(this, button.control, kFunctionFace, {button.x, button.y, 114, 30});
        const int index = static_cast<int>(i);
        connect(m_functions[i], &CGdipButton::clicked, this, [this, index] {
            CMenuXP* menu = OpenFunctionMenu(index);
            const QWidget* clicked = m_functions[static_cast<std::size_t>(index)];
            // The menu opens at the clicked button's bottom-left corner, mapped to screen
            // coordinates.
            menu->popup(clicked->mapToGlobal(QPoint(0, clicked->height())));
        });
        m_checks[i] =
            makeButton(this, button.checkControl, kCheckFace, {button.checkX, button.checkY, 16, 16});
        ButtonLook look = m_checks[i]->Look();
        look.checkedImageId = kCheckedFace;
        look.hasCheckedImage = true;
        m_checks[i]->SetLook(look);
        connect(m_checks[i], &CGdipButton::clicked, this, [this, index] { OnCheck(index); });
        m_checks[i]->setVisible(shownBeforeFirstRefresh(index));
    }
    m_functions[5]->hide(); // Dpi Down cannot be changed here

    m_background.SetId(static_cast<UINT>(owner.Params().buttonBackground));
    // The random toggle sits 32 pixels above the bottom of the background picture, for example at
    // y 381 when no picture is loaded and the height falls back to 413.
    const int height = m_background.Size().isEmpty() ? 413 : m_background.Size().height();
    m_random = makeButton(this, IDC_RANDOM_CHECK, kCheckFace, {16, height - 32, 16, 16});
    m_random->hide();
    connect(m_random, &CGdipButton::clicked, this, [this] {
        // Kept by the page only.
        m_randomChecked = !m_randomChecked;
        m_random->SetCheckedLook(m_randomChecked);
        Changed();
    });
    m_macro = makeButton(this, IDC_MACRO, kMacroFace, {587, 298, 46, 46});
    m_macro->setVisible(owner.Params().deviceMacros);
    connect(m_macro, &CGdipButton::clicked, this, &MouseButtonPage::OnBnClickedMacro);

    m_instantDpi = new CInstantDPI(this);

    m_commands.on(ID_BUTTON_DEFAULT, [this](UINT) { OnMenuDefault(); });
    m_commands.on(ID_BUTTON_KEYBOARD, [this](UINT) { OnMenuKeyboard(); });
    m_commands.on(ID_BUTTON_INSTANT_DPI, [this](UINT) { OnMenuInstantDpi(); });
    // Each function item is registered under its own command; the handler loads the caption only
    // when the item is chosen.
    for (const ButtonFunctionItem& item : buttonFunctionItems()) {
        m_commands.on(item.command, [this, item](UINT) {
            SetButtonFunction(platform::loadUiString(item.caption), item.code);
        });
    }
    // The command minus ID_BUTTON_FIRST_MACRO is the macro's place in theDeviceMacros; AssignMacro
    // ignores a place past the end of that list.
    m_commands.onRange(ID_BUTTON_FIRST_MACRO, ID_BUTTON_LAST_MACRO, [this](UINT id) {
        // A family without device macros lists none, and a stray command binds nothing.
        if (m_owner.Params().deviceMacros)
            AssignMacro(id - ID_BUTTON_FIRST_MACRO);
    });
    // Captions start as the defaults until RefreshFromSettings reads the record.
    for (int i = 0; i < static_cast<int>(PAGE_BUTTON_COUNT); ++i)
        ShowCaption(i, DefaultCaption(i));
}

MouseButtonPage::~MouseButtonPage() = default;

CMenuXP* MouseButtonPage::OpenFunctionMenu(int index) {
    // An index past the end selects the last button and a negative one selects the first, so
    // CurrentEntry always indexes pageButtons() within range.
    m_currentButton = std::clamp(index, 0, static_cast<int>(PAGE_BUTTON_COUNT) - 1);
    // The root holds the BUTTON menu, which is the one shown; deleting the root takes all.
    if (m_menu != nullptr)
        delete m_menu->parentWidget();
    // The root is a child of the page and deletes itself on close; the next OpenFunctionMenu
    // deletes it too if it is still alive.
    auto* root = new CMenuXP(this);
    root->setAttribute(Qt::WA_DeleteOnClose);
    auto* menu = new CMenuXP;
    menu->setObjectName(QStringLiteral("functionMenu"));
    root->AppendPopup(new CMenuXPText(0, QStringLiteral("&BUTTON")), menu);
    m_menu = menu;
    auto* mouse = new CMenuXP;
    auto* media = new CMenuXP;
    auto* dpi = new CMenuXP;
    addItem(menu, ID_BUTTON_DEFAULT, platform::loadUiString(kDefaultString), kDefaultIcon);
    addItem(menu, ID_BUTTON_KEYBOARD, platform::loadUiString(120), kKeyboardIcon);
    for (UINT command : kMouseItems)
        addFunction(mouse, command);
    menu->AppendPopup(new CMenuXPText(0, platform::loadUiString(kMouseString)), mouse);
    for (UINT command : kMultimediaItems)
        addFunction(media, command);
    menu->AppendPopup(new CMenuXPText(0, platform::loadUiString(kMultimediaString)), media);
    for (UINT command : kDpiItems)
        addFunction(dpi, command);
    menu->AppendPopup(new CMenuXPText(0, platform::loadUiString(kDpiString)), dpi);
    addItem(menu, ID_BUTTON_INSTANT_DPI, platform::loadUiString(244), kInstantDpiIcon);
    addFunction(menu, 32846);
    addFunction(menu, 32882);
    if (m_owner.Params().deviceMacros) {
        auto* macros = new CMenuXP;
        // Read once, so every macro item is ticked against the button's record as it stands when
        // the menu opens.
        const ButtonMapEntry& entry = CurrentEntry();
        const auto addMacroItem = [macros](UINT command, const QString& text, bool inUse) {
            addItem(macros, command, text, inUse ? kMacroInUseIcon : kMacroIcon);
            macros->CheckMenuItem(command, inUse);
        };
        addMacroItem(ID_BUTTON_MACRO_STOP, platform::loadUiString(251),
                     entry.isCustom() && entry.function == BF_MACRO_STOP);
        // Only as many macros as there are macro commands get items; any beyond that have no
        // command and are not listed.
        const std::size_t count = std::min(theDeviceMacros.size(), BUTTON_MACRO_COMMAND_COUNT);
        for (std::size_t i = 0; i < count; ++i) {
            addMacroItem(ID_BUTTON_FIRST_MACRO + static_cast<UINT>(i), DeviceMacroName(theDeviceMacros[i]),
                         entry.isCustom() && entry.function == BF_MACRO && entry.parameter[0] == i);
        }
        menu->AppendPopup(new CMenuXPText(0, platform::loadUiString(kMacroString)), macros);
    }
    addFunction(menu, 32844);
    // Each menu reports only its own items, so every one of them is heard.
    for (CMenuXP* each : root->findChildren<CMenuXP*>()) {
        connect(each, &CMenuXP::commandChosen, this, [this](UINT id) {
            // Submenu headers carry command 0, so choosing a header does nothing.
            if (id != 0)
                OnCommand(id);
        });
    }
    return menu;
}

// Maps the page button to its slot and returns that slot's entry in EditedSettings, so every write
// goes into the edited copy, not the loaded one.
ButtonMapEntry& MouseButtonPage::CurrentEntry() {
    const MouseButtonSlot slot = pageButtons()[static_cast<std::size_t>(m_currentButton)].slot;
    return m_owner.EditedSettings().ButtonMap[static_cast<std::size_t>(slot)];
}

void MouseButtonPage::SetButtonFunction(const QString& caption, BYTE code) {
    const auto k = static_cast<std::size_t>(m_currentButton);
    // A function without a check option clears and hides the toggle, so the record is written with
    // the check off; the wheel directions never show theirs.
    if (!FunctionHasCheckOption(code)) {
        m_checked[k] = false;
        m_checks[k]->SetCheckedLook(false);
        m_checks[k]->hide();
    } else if (!toggleNeverShown(m_currentButton)) {
        m_checks[k]->show();
    }
    ShowCaption(m_currentButton, caption);
    // The caption is set before the record is written, and Changed comes last, so one assignment
    // gives one settings change.
    setButtonFunction(CurrentEntry(), code, m_checked[k]);
    Changed();
}

void MouseButtonPage::AssignKeyboardKey(const QString&, const BYTE* sixBytes) {
    // The keys are in the record before the one settings change.
    assignKeyboardKeys(CurrentEntry(),
                       std::span<const BYTE, BUTTON_PARAMETER_SIZE>(sixBytes, BUTTON_PARAMETER_SIZE));
    SetButtonFunction(platform::loadUiString(120), BF_KEYBOARD);
}

void MouseButtonPage::AssignInstantDpi(UINT value) {
    // The value goes in with the function code, then one apply.
    const auto k = static_cast<std::size_t>(m_currentButton);
    // Instant DPI never has a toggle, so the check is cleared and hidden whatever the button held
    // before.
    m_checked[k] = false;
    m_checks[k]->SetCheckedLook(false);
    m_checks[k]->hide();
    ShowCaption(m_currentButton, platform::loadUiString(244));
    assignInstantDpi(CurrentEntry(), value);
    Changed();
}

void MouseButtonPage::AssignMacro(UINT index) {
    if (index >= theDeviceMacros.size())
        return;
    // The macro's place is stored before SetButtonFunction writes BF_MACRO, so the code and its
    // parameter land together.
    CurrentEntry().parameter[0] = static_cast<BYTE>(index);
    SetButtonFunction(DeviceMacroName(theDeviceMacros[index]), BF_MACRO);
}

void MouseButtonPage::OnMenuDefault() {
    const int k = m_currentButton;
    ShowCaption(k, DefaultCaption(k));
    // A default-constructed entry makes the button do what it is named for again.
    CurrentEntry() = ButtonMapEntry{};
    if (!toggleNeverShown(k)) {
        m_checked[static_cast<std::size_t>(k)] = false;
        m_checks[static_cast<std::size_t>(k)]->SetCheckedLook(false);
        // After a reset only left, right and middle show a toggle, and it starts unticked; the
        // wheel toggles are left as they were.
        m_checks[static_cast<std::size_t>(k)]->setVisible(builtInTakesCheck(k));
    }
    Changed();
}

void MouseButtonPage::OnMenuKeyboard() {
    CButtonKeyboard* window = ButtonKeyboard();
    if (window == nullptr)
        return;
    // Packs the first eight encoded bytes into two little-endian words: bytes 01 02 03 04 give
    // 0x04030201. encode must therefore return at least eight bytes.
    const auto bytes = CurrentEntry().encode();
    const auto word = [&](std::size_t at) {
        return static_cast<DWORD>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                  static_cast<DWORD>(bytes[at + 3]) << 24);
    };
    window->ShowForButton(this, m_owner.Params().keyPickerOwnerKind, m_currentButton, word(0), word(4));
}

void MouseButtonPage::OnMenuInstantDpi() {
    // Only OK in the popup changes the record.
    m_instantDpi->ShowFor(this, instantDpiStored(CurrentEntry()));
}

void MouseButtonPage::OnCheck(int index) {
    const auto k = static_cast<std::size_t>(index);
    // Flips only BME_CHECK in the record of the clicked button's own slot, so a toggle works
    // without its menu ever being opened.
    m_checked[k] = !m_checked[k];
    m_checks[k]->SetCheckedLook(m_checked[k]);
    ButtonMapEntry& entry =
        m_owner.EditedSettings().ButtonMap[static_cast<std::size_t>(pageButtons()[k].slot)];
    entry.flags = static_cast<BYTE>(m_checked[k] ? entry.flags | BME_CHECK : entry.flags & ~BME_CHECK);
    Changed();
}

void MouseButtonPage::OnBnClickedMacro() {
    if (!m_owner.Params().deviceMacros)
        return;
    int result = IDCANCEL;
    {
        CMacroDlg manager(this);
        manager.m_nDeviceKind = MACRO_DEVICE_MOUSE;
        manager.m_DeviceUpdate.m_nEraseStep = MACRO_ERASE_BLOCK_MOUSE;
        manager.m_DeviceUpdate.SetTarget(m_owner.Params().deviceId());
        // The macro list is emptied before the modal manager runs.
        theDeviceMacros.clear();
        result = manager.DoModal();
    }
    if (result != IDOK)
        return;
    // Judged on what the page shows now, so a macro chosen since the last read counts too.
    MouseSettings& edited = m_owner.EditedSettings();
    // This copy lets the loop below recaption only the buttons whose record releaseDanglingMacros
    // changed.
    const MouseSettings before = edited;
    // When nothing was released, no button changed, and the page neither recaptions nor reports a
    // change.
    if (!releaseDanglingMacros(edited, theDeviceMacros.size()))
        return;
    const auto& buttons = pageButtons();
    for (std::size_t i = 0; i < PAGE_BUTTON_COUNT; ++i) {
        const auto slot = static_cast<std::size_t>(buttons[i].slot);
        if (edited.ButtonMap[slot] != before.ButtonMap[slot])
            ShowCaption(static_cast<int>(i), DefaultCaption(static_cast<int>(i)));
    }
    Changed();
}

void MouseButtonPage::RefreshFromSettings() {
    m_isLoading = true;
    const auto& buttons = pageButtons();
    for (std::size_t i = 0; i < PAGE_BUTTON_COUNT; ++i) {
        const int index = static_cast<int>(i);
        const ButtonMapEntry& entry =
            m_owner.LoadedSettings().ButtonMap[static_cast<std::size_t>(buttons[i].slot)];
        // The default caption goes first; ShowFunctionCaption replaces it only for a custom entry
        // with a known function, so any other entry keeps the default.
        ShowCaption(index, DefaultCaption(index));
        ShowFunctionCaption(index, entry);
        // The check bit is read even for the wheel directions, whose toggles then stay as they
        // were.
        m_checked[i] = (entry.flags & BME_CHECK) != 0;
        m_checks[i]->SetCheckedLook(m_checked[i]);
        if (toggleNeverShown(index))
            continue;
        const bool option = entry.isCustom() && FunctionHasCheckOption(entry.function);
        // A toggle shows for a custom function that has a check option, or for an uncustomised
        // left, right or middle button.
        m_checks[i]->setVisible(option || (!entry.isCustom() && builtInTakesCheck(index)));
    }
    m_isLoading = false;
}

void MouseButtonPage::ShowMacroNames() {
    const auto& buttons = pageButtons();
    for (std::size_t i = 0; i < PAGE_BUTTON_COUNT; ++i) {
        const ButtonMapEntry& entry =
            m_owner.EditedSettings().ButtonMap[static_cast<std::size_t>(buttons[i].slot)];
        // Reads EditedSettings, so buttons bound since the last load are renamed too.
        if (entry.isCustom() && entry.function == BF_MACRO)
            ShowFunctionCaption(static_cast<int>(i), entry);
    }
}

void MouseButtonPage::ShowFunctionCaption(int index, const ButtonMapEntry& entry) {
    // Uncustomised entries and function codes outside the table leave the caption as it is.
    if (!entry.isCustom() || entry.function >= BUTTON_FUNCTION_COUNT)
        return;
    if (entry.function == BF_MACRO) {
        const std::size_t macro = entry.parameter[0];
        // A macro place with no macro behind it shows an empty caption.
        ShowCaption(index,
                    macro < theDeviceMacros.size() ? DeviceMacroName(theDeviceMacros[macro]) : QString());
        return;
    }
    ShowCaption(index, GetButtonFunctionCaption(entry.function));
}

void MouseButtonPage::ShowCaption(int index, const QString& caption) {
    m_functions[static_cast<std::size_t>(index)]->SetCaption(caption, kCaptionFormat, kWhite);
}

QString MouseButtonPage::DefaultCaption(int index) const {
    return platform::loadUiString(pageButtons()[static_cast<std::size_t>(index)].defaultCaption);
}

void MouseButtonPage::Changed() {
    // Changes made while the page loads its own state are not reported to the owner.
    if (!m_isLoading)
        m_owner.OnSettingsChanged();
}

void MouseButtonPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& background = m_background.Image();
    // Without a background picture the page is filled with a flat dark colour instead.
    if (background.isNull())
        painter.fillRect(rect(), QColor(0x1c, 0x1f, 0x26));
    else
        painter.drawImage(0, 0, background);
}
