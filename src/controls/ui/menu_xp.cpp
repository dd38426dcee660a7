/*
 * Draws a QMenu in its own flat or classic look: one shared proxy style hands each menu-item row's
 * sizing and painting to the CMenuXP that shows it. The menu keeps the CMenuXPItem descriptions it
 * was given, in m_items and paired with the QActions made from them. Qt calls initStyleOption
 * before sizing or drawing a row, which records that row's item, and the style passes StyledItem()
 * on to MeasureItem and DrawItem for its icon size and button-only flag. A side-bar item only
 * widens the left margin, and paintEvent paints its gradient bar there after Qt's rows. Triggered
 * actions come out as commandChosen with the item's id.
 */
#include "controls/ui/menu_xp.h"

#include "controls/draw_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>

namespace {

// The font that labels are measured in: Arial in a 20-pixel cell, with the character set the
// user-interface language asks for.
QFont measuringFont() {
    return makeFont(20, 400, QStringLiteral("Arial"));
}

const CMenuXP* menuOf(const QWidget* widget) {
    // Null for any widget that is not a CMenuXP, so the style falls back to its base for other
    // widgets.
    return qobject_cast<const CMenuXP*>(widget);
}

// The rounding multiply-divide of the system: a * b / c to the nearest, halves away from 0.
int mulDiv(int a, int b, int c) {
    // The product is taken in 64 bits so it cannot overflow int, and rounding works on its
    // magnitude: 1*1/2 gives (2+2)/4 = 1, and -1*1/2 gives -1. Callers here pass a positive c.
    const long long product = static_cast<long long>(a) * b;
    const long long rounded = (std::llabs(product) * 2 + c) / (2LL * c);
    return static_cast<int>(product < 0 ? -rounded : rounded);
}

// The menu's rows are drawn and measured by the menu itself; the style only hands them over.
class MenuXPStyle final : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const CMenuXP* menu = menuOf(widget);
        // Only menu-item rows of a CMenuXP are measured by the menu; everything else keeps the
        // base style's size.
        if (type != CT_MenuItem || item == nullptr || menu == nullptr)
            return QProxyStyle::sizeFromContents(type, option, contents, widget);
        // StyledItem is the item recorded for this row in initStyleOption; it is null for an
        // action that came from neither AppendItem nor AppendPopup.
        return menu->MeasureItem(*item, menu->StyledItem());
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const CMenuXP* menu = menuOf(widget);
        if (element != CE_MenuItem || item == nullptr || menu == nullptr) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        menu->DrawItem(*painter, *item, menu->StyledItem());
    }

    // As in the system's menus, the mouse makes a disabled row the selected one; each look
    // decides whether that shows.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Menu_AllowActiveAndDisabled && menuOf(widget) != nullptr)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

constexpr int kIconSize = 16;

// The classic solid arrow of an entry that opens a submenu, in the label's colour.
void drawSubmenuArrow(QPainter& painter, const QRect& column, const QColor& colour) {
    constexpr int kHalfHeight = 4;
    // The tip sits 2 pixels right of the column's centre and the base 4 pixels left of the tip, 8
    // pixels tall: a 16-wide column at x 100 has its centre at 107, so the tip is at 109 and the
    // base at 105.
    const QPoint tip(column.center().x() + kHalfHeight / 2, column.center().y());
    const QPolygon arrow({QPoint(tip.x() - kHalfHeight, tip.y() - kHalfHeight), tip,
                          QPoint(tip.x() - kHalfHeight, tip.y() + kHalfHeight)});
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawPolygon(arrow);
}

// A one-pixel edge around rect: sunken (dark top and left) or raised (light top and left).
void drawEdge(QPainter& painter, const QRect& rect, bool sunken, const QPalette& palette) {
    const QColor topLeft = palette.color(sunken ? QPalette::Dark : QPalette::Light);
    const QColor bottomRight = palette.color(sunken ? QPalette::Light : QPalette::Dark);
    // The lines run along the rect's top and left pixels and one pixel inside its right and
    // bottom.
    const QRect edge = rect.adjusted(0, 0, -1, -1);
    painter.setPen(topLeft);
    painter.drawLine(edge.topLeft(), edge.topRight());
    painter.drawLine(edge.topLeft(), edge.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(edge.bottomLeft(), edge.bottomRight());
    painter.drawLine(edge.topRight(), edge.bottomRight());
}

QStyle* menuStyle() {
    // A QPointer, so that after the style has been deleted with the application the next call
    // makes a new one rather than returning a dangling pointer.
    static QPointer<MenuXPStyle> style;
    if (style.isNull()) {
        style = new MenuXPStyle;
        // Goes with the application, after every menu.
        style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

} // namespace

CMenuXPText::CMenuXPText(UINT id, const QString& text, const QIcon& icon) {
    m_nID = id;
    m_strText = text;
    m_hIcon = icon;
}

QSize MeasureMenuItem(const QSize& labelSize, int iconSize, bool buttonOnly, qreal dpiX, qreal dpiY) {
    const float scaleX = static_cast<float>(dpiX / 96.0);
    const float scaleY = static_cast<float>(dpiY / 96.0);
    // Sizes scale from 96 DPI. Example: a label 60 by 23 at 120 DPI with 16-pixel icons gives
    // height max((23+8)*1.25 = 38.75, 20) = 38 and width (60+32+12)*1.25 = 130; a button-only row
    // is 38 by 38.
    const int height =
        std::max(static_cast<int>(static_cast<float>(labelSize.height() + 8) * scaleY), iconSize + 4);
    const int width =
        buttonOnly ? height
                   : static_cast<int>(static_cast<float>(labelSize.width() + 2 * iconSize + 12) * scaleX);
    return {width, height};
}

CMenuXP::CMenuXP(QWidget* parent) : QMenu(parent) {
    // Every CMenuXP shares the one style, which tells menus apart by the widget it is given.
    setStyle(menuStyle());
    connect(this, &QMenu::triggered, this, [this](QAction* action) {
        // Actions of a popup reach its own menu; only the menu that holds them reports them.
        if (action->parent() == this)
            emit commandChosen(action->data().toUInt());
    });
}

CMenuXP::~CMenuXP() = default;

bool CMenuXP::AppendItem(CMenuXPItem* item) {
    if (item == nullptr)
        return false;
    // m_items keeps every item in append order, side bars and separators included; ItemAt indexes
    // this order.
    m_items.emplace_back(item);
    // Qt lays a menu out in one column (more only where the screen is too short for it): a
    // break request is taken and dropped.
    m_bBreak = false;
    m_bBreakBar = false;
    // A side-bar item makes no action; only the left margin changes. A later side-bar item
    // replaces the earlier one as the bar shown.
    if (item->m_bSideBar) {
        m_sideBar = item;
        setContentsMargins(SideBarWidth(), 0, 0, 0);
        return true;
    }
    QAction* action = nullptr;
    if (item->m_bSeparator) {
        action = addSeparator();
    } else {
        action = new QAction(item->m_hIcon, item->m_strText, this);
        action->setData(item->m_nID);
        addAction(action);
    }
    m_actionItems.emplace_back(action, item);
    // Whether an action was made for the item.
    return action != nullptr;
}

bool CMenuXP::AppendPopup(CMenuXPItem* item, CMenuXP* popup) {
    if (item == nullptr || popup == nullptr)
        return false;
    // Passing the popup's own window flags keeps it a popup window under its new parent.
    popup->setParent(this, popup->windowFlags());
    popup->setTitle(item->m_strText);
    popup->setIcon(item->m_hIcon);
    m_items.emplace_back(item);
    QAction* action = addMenu(popup);
    // The submenu's action carries the id too, but FindAction skips it.
    action->setData(item->m_nID);
    m_actionItems.emplace_back(action, item);
    m_bBreak = false;
    m_bBreakBar = false;
    return true;
}

QAction* CMenuXP::FindAction(UINT id) const {
    for (QAction* action : actions()) {
        // Only plain command actions of this menu match, not those inside submenus; with duplicate
        // ids the first in order wins.
        if (!action->isSeparator() && action->menu() == nullptr && action->data().toUInt() == id)
            return action;
    }
    return nullptr;
}

const CMenuXPItem* CMenuXP::FindItem(UINT id) const {
    for (const auto& item : m_items) {
        if (!item->m_bSeparator && !item->m_bSideBar && item->m_nID == id)
            return item.get();
    }
    return nullptr;
}

const CMenuXPItem* CMenuXP::ItemAt(int position) const {
    // Positions count every appended item, separators, popups and the side bar included.
    if (position < 0 || position >= ItemCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(position)].get();
}

const CMenuXPItem* CMenuXP::ItemOf(const QAction* action) const {
    for (const auto& [held, item] : m_actionItems) {
        if (held == action)
            return item;
    }
    return nullptr;
}

void CMenuXP::CheckMenuItem(UINT id, bool checked) {
    if (QAction* action = FindAction(id)) {
        // An action becomes checkable on its first check, so a row shows no check state until
        // then.
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

int CMenuXP::SideBarWidth() const {
    // The bar's row is the icon size wide plus the pixel the measure adds, and it is drawn
    // three pixels wider.
    return m_sideBar == nullptr ? 0 : m_sideBar->m_nSize + 1 + 3;
}

void CMenuXP::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    // The menu measures or draws this row next, through its style.
    m_styledItem = ItemOf(action);
}

QColor CMenuXP::Background() const {
    // An invalid colour means unset, and the palette's colour is used instead.
    return m_clrBackground.isValid() ? m_clrBackground : palette().color(QPalette::Window);
}

QColor CMenuXP::SelectedBar() const {
    return m_clrSelectedBar.isValid() ? m_clrSelectedBar : palette().color(QPalette::Highlight);
}

QColor CMenuXP::IconArea() const {
    return m_clrIconArea.isValid() ? m_clrIconArea : Background();
}

QSize CMenuXP::MeasureItem(const QStyleOptionMenuItem& option, const CMenuXPItem* item) const {
    const int iconSize = item != nullptr ? item->m_nSize : kIconSize;
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        // A separator is half the check indicator's height, at least 2: an indicator 13 high gives
        // 6.
        const int checkHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
        return {1, std::max(2, checkHeight / 2)};
    }
    const QScreen* screen = this->screen();
    // Without a screen the scale is 1.
    const qreal dpiX = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
    const qreal dpiY = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    const bool buttonOnly = item != nullptr && item->m_bButtonOnly;
    const QFontMetrics metrics(measuringFont());
    // The label is measured in the fixed measuring font, not the row's font, with every '&'
    // removed.
    const QSize label(metrics.horizontalAdvance(QString(option.text).remove(QLatin1Char('&'))),
                      metrics.height());
    return MeasureMenuItem(label, iconSize, buttonOnly, dpiX, dpiY);
}

void CMenuXP::DrawItem(QPainter& painter, const QStyleOptionMenuItem& option, const CMenuXPItem* item) const {
    const QRect row = option.rect;
    const int height = row.height();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool disabled = !option.state.testFlag(QStyle::State_Enabled);
    // Only checkable rows can show as checked.
    const bool checked = option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked;
    const bool flat = m_nStyle == kStyleFlat;
    const int iconSize = item != nullptr ? item->m_nSize : kIconSize;

    painter.save();
    painter.setClipRect(row);
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        // A separator is the plain background with a dark line over a light one across its middle.
        DrawBackground(painter, row, false, false);
        const int middle = row.top() + height / 2;
        painter.setPen(option.palette.color(QPalette::Dark));
        painter.drawLine(row.left(), middle, row.right(), middle);
        painter.setPen(option.palette.color(QPalette::Light));
        painter.drawLine(row.left(), middle + 1, row.right(), middle + 1);
        if (flat)
            DrawIconColumn(painter, QRect(row.left(), row.top(), iconSize + 4, iconSize + 4), false, false,
                           false);
        painter.restore();
        return;
    }

    DrawBackground(painter, row, selected, disabled);
    // The icon cell is a square as high as the row at its left end.
    const QRect square(row.left(), row.top(), height, height);
    if (flat)
        DrawIconColumn(painter, square, selected, disabled, checked);
    const bool buttonOnly = item != nullptr && item->m_bButtonOnly;
    // A button-only row is one cell as wide as the row and draws no label.
    const QRect cell = buttonOnly ? row : square;
    const bool hasIcon = !option.icon.isNull();
    // An icon takes the place of the check mark when both apply.
    if (hasIcon || checked) {
        DrawButton(painter, cell, selected, disabled, checked);
        const QRect inner = cell.adjusted(2, 2, -2, -2);
        if (hasIcon)
            DrawIcon(painter, inner, option.icon, selected, disabled);
        else
            DrawCheckMark(painter, inner, option);
    }
    if (!buttonOnly) {
        // The label starts 2 pixels past the icon square and leaves iconSize at the right for the
        // submenu arrow: a row 200 wide and 38 high with 16-pixel icons gets a label 144 wide.
        const QRect label(row.left() + height + 2, row.top(), row.width() - height - 2 - iconSize, height);
        QColor text = selected
                          ? (m_clrSelectedText.isValid() ? m_clrSelectedText
                                                         : option.palette.color(QPalette::HighlightedText))
                          : (m_clrText.isValid() ? m_clrText : option.palette.color(QPalette::WindowText));
        // The disabled colour wins over the selected one.
        if (disabled)
            text = m_clrDisabledText.isValid() ? m_clrDisabledText
                                               : option.palette.color(QPalette::PlaceholderText);
        painter.setPen(text);
        painter.setFont(option.font);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                         option.text.section(QLatin1Char('\t'), 0, 0));
        if (option.menuItemType == QStyleOptionMenuItem::SubMenu)
            drawSubmenuArrow(painter, QRect(row.right() + 1 - iconSize, row.top(), iconSize, height), text);
    }
    painter.restore();
}

void CMenuXP::DrawBackground(QPainter& painter, const QRect& rect, bool selected, bool disabled) const {
    const bool flat = m_nStyle == kStyleFlat;
    // In the classic look a disabled item under the mouse still gets the highlight.
    const bool highlighted = flat ? selected && !disabled : selected;
    FillSolid(painter, rect, highlighted ? SelectedBar() : Background());
    if (flat && highlighted) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // The flat highlight gets a one-pixel black frame inside the row.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void CMenuXP::DrawButton(QPainter& painter, const QRect& rect, bool selected, bool disabled,
                         bool checked) const {
    if (m_nStyle == kStyleFlat) {
        // In the flat look only a checked, enabled, unselected cell is filled, in the selection
        // colour.
        if (checked && !disabled && !selected)
            DrawBackground(painter, rect, true, false);
        return;
    }
    QColor cellColour = Background();
    // In the classic look a checked but unselected cell is 2 lighter per channel, capped at 255;
    // an enabled cell then gets a sunken edge if checked, else a raised one if selected.
    if (checked && !selected)
        cellColour = QColor(std::min(255, cellColour.red() + 2), std::min(255, cellColour.green() + 2),
                            std::min(255, cellColour.blue() + 2));
    FillSolid(painter, rect, cellColour);
    if (!disabled && (selected || checked))
        drawEdge(painter, rect, checked, palette());
}

void CMenuXP::DrawIcon(QPainter& painter, const QRect& rect, const QIcon& icon, bool selected,
                       bool disabled) const {
    (void)selected;
    if (disabled) {
        DrawDisabledIcon(painter, rect, icon, palette());
        return;
    }
    icon.paint(&painter, rect, Qt::AlignCenter, QIcon::Normal);
}

void CMenuXP::DrawSideBar(QPainter& painter, const QRect& rect, const QIcon& icon,
                          const QString& label) const {
    (void)icon; // the bar shows its caption only
    // Three pixels wider than the row, which SideBarWidth allows for.
    const QRect bar = rect.adjusted(0, 0, 3, 0);
    painter.drawImage(bar.topLeft(),
                      CreateGradientBitmap(m_clrSideBarStart, m_clrSideBarEnd, bar.width(), bar.height()));
    if (label.isEmpty())
        return;
    painter.save();
    painter.setFont(makeFont(16, 700, QStringLiteral("Arial")));
    painter.setPen(Qt::white);
    // Reading upwards from the bottom, the tops of the letters to the left.
    painter.translate(bar.left() + 2, bar.bottom() + 1 - 4);
    painter.rotate(-90);
    DrawTextAt(painter, QPoint(0, 0), label);
    painter.restore();
}

void CMenuXP::DrawCheckMark(QPainter& painter, const QRect& rect, const QStyleOptionMenuItem& option) const {
    QStyleOptionMenuItem mark = option;
    mark.rect = rect;
    // With the selected flag cleared the style draws the mark as on an unselected row.
    mark.state = option.state & ~QStyle::State_Selected;
    style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &mark, &painter, this);
}

void CMenuXP::DrawIconColumn(QPainter& painter, const QRect& rect, bool selected, bool disabled,
                             bool checked) const {
    (void)checked;
    if (m_nStyle != kStyleFlat)
        return;
    // A selected, enabled row lets its highlight cover the icon column.
    if (!selected || disabled)
        FillSolid(painter, rect, IconArea());
}

void CMenuXP::paintEvent(QPaintEvent* event) {
    // Qt paints the rows first; the bar then fills the left margin that AppendItem set aside.
    QMenu::paintEvent(event);
    if (m_sideBar == nullptr)
        return;
    QStyleOption option;
    option.initFrom(this);
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_MenuHMargin, &option, this);
    // The bar's own row is the width less the three pixels its drawing adds.
    QPainter painter(this);
    // Example: a bar of width 20 is passed as 17, and DrawSideBar's 3 extra pixels bring it back
    // to 20.
    DrawSideBar(painter, QRect(frame + margin, frame, SideBarWidth() - 3, height() - 2 * frame),
                m_sideBar->m_hIcon, m_sideBar->m_strText);
}

void CMenuXP::DrawDisabledIcon(QPainter& painter, const QRect& rect, const QIcon& icon,
                               const QPalette& palette) {
    if (rect.isEmpty() || icon.isNull())
        return;
    constexpr int kWhiteEnough = 240;
    const QImage picture = icon.pixmap(rect.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    // The icon drawn on white and taken to one bit: every pixel that is not white becomes
    // the mask, so a white symbol on a coloured ground shows as a hole in it.
    QImage mask(picture.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int alpha = qAlpha(pixel);
            // Over white: the pixel's grey level blended with 255 by its opacity.
            const int grey = (qGray(pixel) * alpha + 255 * (255 - alpha)) / 255;
            if (grey < kWhiteEnough)
                mask.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    }
    const auto paintMask = [&](const QPoint& at, const QColor& colour) {
        QImage tinted = mask;
        QPainter tint(&tinted);
        // SourceIn keeps the mask's shape and gives it the one colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), colour);
        tint.end();
        painter.drawImage(QRect(at, rect.size()), tinted);
    };
    // The light copy one pixel down and right goes first and the dark copy over it, so the icon
    // looks pressed into the menu.
    paintMask(rect.topLeft() + QPoint(1, 1), palette.color(QPalette::Light));
    paintMask(rect.topLeft(), palette.color(QPalette::Dark));
}

void CMenuXP::FillSolid(QPainter& painter, const QRect& rect, const QColor& colour) {
    painter.fillRect(rect, colour);
}

QImage CMenuXP::CreateGradientBitmap(const QColor& from, const QColor& to, int width, int height) {
    if (width <= 0 || height <= 0)
        return {};
    // 256 entries from the first colour at 0 to the second at 255, each channel stepped with
    // rounding.
    std::array<QRgb, 256> ramp{};
    for (int i = 0; i < 256; ++i) {
        ramp[static_cast<std::size_t>(i)] = qRgb(from.red() + mulDiv(to.red() - from.red(), i, 255),
                                                 from.green() + mulDiv(to.green() - from.green(), i, 255),
                                                 from.blue() + mulDiv(to.blue() - from.blue(), i, 255));
    }
    QImage image(width, height, QImage::Format_RGB32);
    for (int fromBottom = 0; fromBottom < height; ++fromBottom) {
        // Example: in a bitmap 100 high the row 50 from the bottom uses entry 128 and the top row
        // 253; bitmaps taller than 512 would round their top rows to 256, hence the cap at 255.
        const int entry = std::min(255, mulDiv(256, fromBottom, height));
        const QRgb colour = ramp[static_cast<std::size_t>(entry)];
        // Rows are counted from the bottom, so the first colour lies at the bottom and the second
        // at the top.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(height - 1 - fromBottom));
        std::fill(line, line + width, colour);
    }
    return image;
}
