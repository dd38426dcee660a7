#pragma once

#include "controls/ui/menu_xp.h"
#include "controls/ui/shown_picture.h"
#include "platform/win_types.h"

#include <QPointer>
#include <QWidget>

class CDoubleClickTest;
class MouseModelDlg;
class QLabel;
class CGdipButton;
class CMySliderControl;

// The Advanced tab: lift-off distance, angle snap, wheel acceleration and power save in the
// mouse's record, and the desktop's double-click time, wheel lines and pointer speed that the
// owner keeps beside it. One class for every family; the lift-off labels are the model's.
class MouseAdvancedPage : public QWidget {
    Q_OBJECT
public:
    explicit MouseAdvancedPage(MouseModelDlg& owner);

    void RefreshFromSettings();

    // The lift-off popup's commands, as its items send them.
    void OnLiftOffCommand(UINT command);
    // The lift-off list, with the distance in use ticked; shown by the LOD button.
    CMenuXP* BuildLiftOffMenu();
    CDoubleClickTest* TestTile() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowValues();
    void Changed();
    CGdipButton* Arrow(int id, bool up, QRect where);

    QPointer<CMenuXP> m_liftOffMenu;

    MouseModelDlg& m_owner;
    bool m_refreshing = false;
    CGdipButton* m_liftOff = nullptr;
    CGdipButton* m_angleSnap = nullptr;
    CGdipButton* m_wheelAcceleration = nullptr;
    QLabel* m_powerSave = nullptr;
    QLabel* m_wheelLines = nullptr;
    QLabel* m_pointerSpeed = nullptr;
    CMySliderControl* m_doubleClick = nullptr;
    CDoubleClickTest* m_tile = nullptr;
    ShownPicture m_background{this};
};

using CHarvex3389Advanced = MouseAdvancedPage;
using CHarvexAdvanced = MouseAdvancedPage;
using CHarvexProAdvanced = MouseAdvancedPage;
