#pragma once

#include "platform/win_types.h"

#include <memory>
#include <vector>

#include <QColor>
#include <QIcon>
#include <QMenu>
#include <QSize>
#include <QString>

// One item of a CMenuXP: a label with an optional icon, owned by the menu that holds it.
class CMenuXPItem {
public:
    static constexpr DWORD kMagic = 0x0505A0A0;

    CMenuXPItem() = default;
    virtual ~CMenuXPItem() = default;
    CMenuXPItem(const CMenuXPItem&) = delete;
    CMenuXPItem& operator=(const CMenuXPItem&) = delete;

    DWORD m_dwMagic = kMagic;
    UINT m_nID = 0;
    bool m_bSeparator = false;
    bool m_bSideBar = false;
    bool m_bButtonOnly = false;
    QString m_strText;
    QIcon m_hIcon;
    int m_nSize = 16; // icon size in pixels
};

class CMenuXPText : public CMenuXPItem {
public:
    CMenuXPText(UINT id, const QString& text, const QIcon& icon = QIcon());
};

// The size of a text item: (label + 8) high, at least the icon size + 4, and the label
// with room for the icon column on both sides, scaled from 96 dpi to the screen's.
QSize MeasureMenuItem(const QSize& labelSize, int iconSize, bool buttonOnly, qreal dpiX, qreal dpiY);

// The program's popup menu: every item is drawn by the menu itself in the classic look
// (highlight bar, icons in a raised or sunken cell, the system check mark where a checked
// item has no icon). Chosen items are reported by their command id.
class CMenuXP : public QMenu {
    Q_OBJECT
public:
    explicit CMenuXP(QWidget* parent = nullptr);
    ~CMenuXP() override;

    // Appends the item with the pending column-break requests, which are then cleared.
    // The menu owns the item from now on.
    bool AppendItem(CMenuXPItem* item);
    // Appends the item as the entry that opens popup; the popup becomes a child of this
    // menu and goes with it.
    bool AppendPopup(CMenuXPItem* item, CMenuXP* popup);
    void CheckMenuItem(UINT id, bool checked);

    QAction* FindAction(UINT id) const;
    const CMenuXPItem* FindItem(UINT id) const;
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    const CMenuXPItem* ItemAt(int position) const;

    bool m_bBreak = false;
    bool m_bBreakBar = false;
    int m_nStyle = 0; // 0 classic, 2 flat
    QColor m_clrBackground;
    QColor m_clrSelectedBar;
    QColor m_clrText;
    QColor m_clrSelectedText;
    QColor m_clrDisabledText;
    QColor m_clrSideBarStart = QColor(0, 0, 192);
    QColor m_clrSideBarEnd = QColor(0, 0, 0);
    QColor m_clrIconArea;

signals:
    void commandChosen(UINT id);

private:
    std::vector<std::unique_ptr<CMenuXPItem>> m_items;
};
