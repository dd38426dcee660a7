#include "mouse/ui/mouse_status_page.h"

#include "controls/draw_text.h"
#include "mouse/button_function_caption.h"
#include "mouse/button_functions.h"
#include "mouse/superspeed_values.h"
#include "mouse/ui/mouse_model_dlg.h"
#include "platform/language.h"
#include "platform/resource_images.h"
#include "platform/string_table.h"

#include <QPainter>

namespace {

QColor fromColorref(COLORREF colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QString buttonCaption(const ButtonMapEntry& entry, UINT defaultString) {
    return entry.isCustom() ? GetButtonFunctionCaption(entry.function)
                            : platform::loadUiString(defaultString);
}

} // namespace

MouseStatusPage::MouseStatusPage(MouseModelDlg& owner) : QWidget(&owner), m_owner(owner) {
    setObjectName(QStringLiteral("STATUS"));
}

QPoint MouseStatusPage::DpiCaptionPosition(MouseModel model, bool up, LANGID language) {
    if (model != MouseModel::Jostrel) {
        // The Korean DPI UP starts 4 pixels further left; DPI DOWN keeps its place.
        if (up)
            return QPoint(language == platform::LANGID_KOREAN ? 482 : 486, 156);
        return QPoint(486, 182);
    }
    // The Jostrel's DPI buttons sit in the right-hand column; the Korean face runs wider,
    // so that column starts 6 pixels further left. DPI DOWN goes one line below DPI: 4
    // pixels above it, the two captions would be drawn over each other.
    const int x = language == platform::LANGID_KOREAN ? 498 : 504;
    return up ? QPoint(x, 186) : QPoint(x, 206);
}

void MouseStatusPage::paintEvent(QPaintEvent*) {
    const MouseSettings& s = m_owner.LoadedSettings();
    QPainter painter(this);
    m_background.SetId(static_cast<UINT>(m_owner.Params().statusBackground));
    painter.fillRect(rect(), QColor(0x1c, 0x1f, 0x26));
    painter.drawImage(0, 0, m_background.Image());
    // The captions of the LED and the buttons, and the frame of the values.
    painter.setFont(makeFont(-11, 400, uiFontFace()));
    painter.setPen(QColor(0xa0, 0xa6, 0xb0));
    DrawTextAt(painter, QPoint(60, 93), QStringLiteral("WHEEL LED"));
    DrawTextAt(painter, QPoint(60, 172), QStringLiteral("SIDE 1"));
    DrawTextAt(painter, QPoint(60, 227), QStringLiteral("SIDE 2"));
    DrawTextAt(painter, QPoint(486, 140), QStringLiteral("DPI BUTTONS"));
    painter.drawRect(QRect(544, 14, 176, 70));
    // Without the mouse there is nothing to read: only the picture shows.
    if (!m_owner.IsConnected() || m_owner.isMinimized())
        return;

    const MouseModel model = m_owner.Params().model;
    painter.setFont(makeFont(12, 700, uiFontFace()));
    // The Jostrel writes its values in green, the other families in blue.
    painter.setPen(fromColorref(model == MouseModel::Jostrel ? 0x00FF00 : 0xC29300));
    const auto text = [&](int x, int y, const QString& value) { DrawTextAt(painter, QPoint(x, y), value); };

    const std::size_t stage = dpiStageIndexOrFirst(s.DpiStage);
    if (s.WheelLightOn != 0)
        painter.fillRect(QRect(QPoint(161, 92), QPoint(199, 107)), fromColorref(s.StageColor[stage]));
    else
        text(161, 92, QStringLiteral("OFF"));
    text(156, 171, buttonCaption(s.ButtonMap[MB_FORWARD], 136));
    text(156, 226, buttonCaption(s.ButtonMap[MB_BACK], 137));
    const LANGID language = GetUiLangId();
    const QPoint up = DpiCaptionPosition(model, true, language);
    const QPoint down = DpiCaptionPosition(model, false, language);
    if (model == MouseModel::Jostrel) {
        // The Jostrel names DPI UP plainly "DPI".
        const auto jostrelCaption = [](const ButtonMapEntry& entry, UINT defaultString) {
            return entry.isCustom() ? jostrelStatusCaption(entry.function)
                                    : platform::loadUiString(defaultString);
        };
        text(up.x(), up.y(), jostrelCaption(s.ButtonMap[MB_DPI_UP], 245));
        text(down.x(), down.y(), jostrelCaption(s.ButtonMap[MB_DPI_DOWN], 247));
    } else {
        text(up.x(), up.y(), buttonCaption(s.ButtonMap[MB_DPI_UP], 246));
        text(down.x(), down.y(), buttonCaption(s.ButtonMap[MB_DPI_DOWN], 247));
    }
    text(554, 23, QStringLiteral("DPI : %1 DPI").arg(s.DpiX[stage]));
    text(554, 44, QStringLiteral("POLLING RATE : %1 Hz").arg(statusPollingRateHz(s.PollingRateIndex)));
    text(554, 63, QStringLiteral("POWER SAVE TIME : ") + statusPowerSaveText(s.PowerSaveMs));
}
