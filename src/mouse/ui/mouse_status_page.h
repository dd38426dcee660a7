#pragma once

#include "controls/ui/shown_picture.h"
#include "mouse/mouse_model_params.h"
#include "platform/win_types.h"

#include <QPoint>
#include <QWidget>

class MouseModelDlg;

// The first tab: a read-only overview of what the mouse holds, painted from the owner's
// LoadedSettings. One class for every family.
class MouseStatusPage : public QWidget {
    Q_OBJECT
public:
    explicit MouseStatusPage(MouseModelDlg& owner);

    // Where the caption of the DPI UP or DPI DOWN button starts, for a model and a language.
    static QPoint DpiCaptionPosition(MouseModel model, bool up, LANGID language);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MouseModelDlg& m_owner;
    ShownPicture m_background{this};
};

using CHarvex3389Status = MouseStatusPage;
using CHarvexStatus = MouseStatusPage;
using CHarvexProStatus = MouseStatusPage;
