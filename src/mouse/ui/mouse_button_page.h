#pragma once

#include "controls/ui/menu_xp.h"
#include "controls/ui/shown_picture.h"
#include "keyentry/key_combination_owner.h"
#include "mouse/button_functions.h"
#include "mouse/ui/instant_dpi_dlg.h"
#include "platform/commands.h"

#include <array>

#include <QPointer>
#include <QWidget>

class CGdipButton;
class MouseModelDlg;

// The BUTTON tab of every mouse: nine skinned buttons captioned with their functions. A
// click opens the function menu; the choice goes into the button's record in EditedSettings
// and the window applies it at once. KEYBOARD hands over to the key-combination window,
// INSTANT DPI to the page's own popup; the families with device macros also list them and
// open the macro manager.
class MouseButtonPage : public QWidget,
                        public platform::CommandReceiver,
                        public IKeyCombinationOwner,
                        public IInstantDpiOwner {
    Q_OBJECT
public:
    static constexpr UINT IDC_MACRO = 1140;
    static constexpr UINT IDC_RANDOM_CHECK = 22;

    explicit MouseButtonPage(MouseModelDlg& owner);
    ~MouseButtonPage() override;

    void RefreshFromSettings();
    // The buttons on a device macro name the macro now at its place in theDeviceMacros.
    void ShowMacroNames();

    // The function menu of page button index (0 to 8), built afresh; shown by a click.
    CMenuXP* OpenFunctionMenu(int index);
    CMenuXP* FunctionMenu() const { return m_menu; }
    int CurrentButton() const { return m_currentButton; }

    void AssignKeyboardKey(const QString& text, const BYTE* sixBytes) override;
    void AssignInstantDpi(UINT value) override;
    void AssignMacro(UINT index);
    void OnMenuDefault();

    CGdipButton* FunctionButton(int index) const { return m_functions[static_cast<std::size_t>(index)]; }
    CGdipButton* CheckToggle(int index) const { return m_checks[static_cast<std::size_t>(index)]; }
    CGdipButton* MacroButton() const { return m_macro; }
    CInstantDPI* InstantDpi() const { return m_instantDpi; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ButtonMapEntry& CurrentEntry();
    void SetButtonFunction(const QString& caption, BYTE code);
    void ShowCaption(int index, const QString& caption);
    QString DefaultCaption(int index) const;
    void ShowFunctionCaption(int index, const ButtonMapEntry& entry);
    void ShowCheck(int index);
    void OnMenuKeyboard();
    void OnMenuInstantDpi();
    void OnCheck(int index);
    void OnBnClickedMacro();
    void Changed();

    MouseModelDlg& m_owner;
    bool m_isLoading = false;
    int m_currentButton = 0;
    std::array<bool, PAGE_BUTTON_COUNT> m_checked{};
    bool m_randomChecked = false;
    std::array<CGdipButton*, PAGE_BUTTON_COUNT> m_functions{};
    std::array<CGdipButton*, PAGE_BUTTON_COUNT> m_checks{};
    CGdipButton* m_random = nullptr;
    CGdipButton* m_macro = nullptr;
    CInstantDPI* m_instantDpi = nullptr;
    QPointer<CMenuXP> m_menu;
    ShownPicture m_background{this};
};

using CHarvex3389Button = MouseButtonPage;
using CHarvexButton = MouseButtonPage;
using CHarvexProButton = MouseButtonPage;
using CJostrelButton = MouseButtonPage;
