/*
 * Shows the Color tab as a centred placeholder label saying its settings come later, and on each
 * refresh keeps the edited wheel light equal to the loaded one.
 */
#include "mouse/ui/mouse_later_pages.h"

#include "mouse/ui/mouse_model_dlg.h"

namespace {

void styleLater(QLabel& page, const char* name) {
    page.setObjectName(QString::fromLatin1(name));
    page.setText(QObject::tr("These settings come with a later version."));
    page.setAlignment(Qt::AlignCenter);
    page.setStyleSheet(QStringLiteral("color: #e8e8e8; background: #1c1f26;"));
}

} // namespace

MouseColorPage::MouseColorPage(MouseModelDlg& owner) : QLabel(&owner), m_owner(owner) {
    styleLater(*this, "COLOR");
}

void MouseColorPage::RefreshFromSettings() {
    // Any edit to the wheel light is undone here, so writes carry the loaded value.
    m_owner.EditedSettings().WheelLightOn = m_owner.LoadedSettings().WheelLightOn;
}
