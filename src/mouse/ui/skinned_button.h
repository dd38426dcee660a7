#pragma once

#include "platform/win_types.h"

#include <QRect>
#include <QString>

class CGdipButton;
class QWidget;

// A button of the mouse pages: its face, its checked face (0: none) and its place.
CGdipButton* makeSkinnedButton(QWidget* parent, const QString& name, UINT face, UINT checkedFace,
                               QRect where);

// Gives the buttons and trackbars of page their area of picture as background.
void setSkinnedBackgrounds(QWidget& page, UINT picture);
