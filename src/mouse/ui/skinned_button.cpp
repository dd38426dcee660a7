/*
 * Builds the image-faced buttons of the mouse pages. setSkinnedBackgrounds then gives every button
 * and trackbar of a page one background picture, so it belongs after the page's controls exist.
 */
#include "mouse/ui/skinned_button.h"

#include "controls/ui/gdip_button.h"
#include "controls/ui/my_slider_control.h"

#include <QImage>

CGdipButton* makeSkinnedButton(QWidget* parent, const QString& name, UINT face, UINT checkedFace,
                               QRect where) {
    auto* button = new CGdipButton(parent);
    button->setObjectName(name);
    ButtonLook look;
    look.imageId = face;
    look.checkedImageId = checkedFace;
    // A checkedFace of 0 marks a button with no checked face.
    look.hasCheckedImage = checkedFace != 0;
    button->SetLook(look);
    button->setGeometry(where);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void setSkinnedBackgrounds(QWidget& page, UINT picture) {
    // Only direct children are reached; controls nested in inner widgets keep their own
    // backgrounds.
    for (CGdipButton* button : page.findChildren<CGdipButton*>(Qt::FindDirectChildrenOnly))
        button->SetBackgroundPicture(picture);
    for (CMySliderControl* trackbar : page.findChildren<CMySliderControl*>(Qt::FindDirectChildrenOnly))
        trackbar->SetBackgroundPicture(picture);
}
