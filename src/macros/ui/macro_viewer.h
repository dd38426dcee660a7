#pragma once

#include "device/device_macro.h"
#include "macros/device_macro_text.h"
#include "platform/ui/command_dialog.h"

#include <array>
#include <vector>

#include <QIcon>
#include <QImage>
#include <QString>

class CGdipButton;
class QLineEdit;
class QTreeWidget;

// Shows one device macro, read-only: its name, its repeat mode and count, and a line for
// each step and each pause, with keyboard reports turned back into the keys that went down
// or up. The macro manager opens it for a double-clicked device macro.
class CMacroViewer : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 811;
    static constexpr UINT IDC_VIEW_NAME = 1019;
    static constexpr UINT IDC_VIEW_COUNT = 1013;
    static constexpr UINT IDC_VIEW_ITEMS = 1471;
    static constexpr UINT IDC_VIEW_INFINITE = 1536;
    static constexpr UINT IDC_VIEW_WHEN_PRESSED = 1537;
    static constexpr UINT IDC_VIEW_LOOP_COUNT = 1538;
    static constexpr UINT IDC_VIEW_NOTHING = 1008; // Delete posts it; it does nothing

    static constexpr UINT PNG_BACKGROUND = 259;
    static constexpr UINT PNG_RADIO = 261;
    static constexpr UINT PNG_RADIO_SELECTED = 262;
    static constexpr UINT PNG_OK = 242;
    static constexpr UINT PNG_CLOSE = 243;
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 730;
    static constexpr QRect kStatusRect{158, 90, 427, 26};

    explicit CMacroViewer(QWidget* parent = nullptr);
    ~CMacroViewer() override;

    // The record shown; set before the dialog runs.
    const DeviceMacro* macro = nullptr;

    QString statusText;
    int repeatMode = 3;

    QLineEdit& NameEdit() const { return *m_editName; }
    QLineEdit& CountEdit() const { return *m_editCount; }
    QTreeWidget& ItemList() const { return *m_listItems; }
    CGdipButton* Button(UINT id) const;
    // The line pictures: 1 keyboard, 2 mouse, 3 pause (0, an empty line, shows none).
    const std::vector<QIcon>& Images() const { return m_images; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowRecord();

    QImage m_background;
    std::vector<CGdipButton*> m_buttons;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editCount = nullptr;
    QTreeWidget* m_listItems = nullptr;
    std::vector<QIcon> m_images;
    bool m_bFirstErase = true;
};
