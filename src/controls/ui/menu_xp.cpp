#include "controls/ui/menu_xp.h"

#include "controls/draw_text.h"

#include <algorithm>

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
    return qobject_cast<const CMenuXP*>(widget);
}

QColor colour(const QWidget* widget, QColor CMenuXP::*member, QPalette::ColorRole fallback,
              const QPalette& palette) {
    if (const CMenuXP* menu = menuOf(widget); menu != nullptr && (menu->*member).isValid())
        return menu->*member;
    return palette.color(fallback);
}

class MenuXPStyle final : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || item == nullptr)
            return QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {1, std::max(2, pixelMetric(PM_IndicatorHeight, option, widget) / 2)};
        const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
        const qreal dpiX = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
        const qreal dpiY = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
        const QFontMetrics metrics(measuringFont());
        const QSize label(metrics.horizontalAdvance(QString(item->text).remove(QLatin1Char('&'))),
                          metrics.height());
        return MeasureMenuItem(label, kIconSize, false, dpiX, dpiY);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || item == nullptr) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QPalette& palette = option->palette;
        const QColor background = colour(widget, &CMenuXP::m_clrBackground, QPalette::Window, palette);
        const QColor selectedBar = colour(widget, &CMenuXP::m_clrSelectedBar, QPalette::Highlight, palette);
        const QRect row = option->rect;
        const int height = row.height();
        const bool selected = option->state.testFlag(State_Selected);
        const bool disabled = !option->state.testFlag(State_Enabled);
        const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;

        painter->save();
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            painter->fillRect(row, background);
            const int middle = row.top() + height / 2;
            painter->setPen(palette.color(QPalette::Dark));
            painter->drawLine(row.left(), middle, row.right(), middle);
            painter->setPen(palette.color(QPalette::Light));
            painter->drawLine(row.left(), middle + 1, row.right(), middle + 1);
            painter->restore();
            return;
        }

        // A disabled item under the mouse still gets the highlight, as in the classic look.
        painter->fillRect(row, selected ? selectedBar : background);

        const QRect cell(row.left(), row.top(), height, height);
        const bool hasIcon = !item->icon.isNull();
        if (hasIcon || checked) {
            QColor cellColour = background;
            if (checked && !selected)
                cellColour =
                    QColor(std::min(255, background.red() + 2), std::min(255, background.green() + 2),
                           std::min(255, background.blue() + 2));
            painter->fillRect(cell, cellColour);
            if (!disabled && (selected || checked)) {
                // One-pixel edge: sunken for a checked item, raised otherwise.
                const QColor topLeft = palette.color(checked ? QPalette::Dark : QPalette::Light);
                const QColor bottomRight = palette.color(checked ? QPalette::Light : QPalette::Dark);
                const QRect edge = cell.adjusted(0, 0, -1, -1);
                painter->setPen(topLeft);
                painter->drawLine(edge.topLeft(), edge.topRight());
                painter->drawLine(edge.topLeft(), edge.bottomLeft());
                painter->setPen(bottomRight);
                painter->drawLine(edge.bottomLeft(), edge.bottomRight());
                painter->drawLine(edge.topRight(), edge.bottomRight());
            }
            const QRect inner = cell.adjusted(2, 2, -2, -2);
            if (hasIcon) {
                item->icon.paint(painter, inner, Qt::AlignCenter, disabled ? QIcon::Disabled : QIcon::Normal);
            } else {
                QStyleOptionMenuItem mark = *item;
                mark.rect = inner;
                mark.state = option->state & ~State_Selected;
                QProxyStyle::drawPrimitive(PE_IndicatorMenuCheckMark, &mark, painter, widget);
            }
        }

        const QRect label(row.left() + height + 2, row.top(), row.width() - height - 2 - kIconSize, height);
        QColor text = selected
                          ? colour(widget, &CMenuXP::m_clrSelectedText, QPalette::HighlightedText, palette)
                          : colour(widget, &CMenuXP::m_clrText, QPalette::WindowText, palette);
        if (disabled)
            text = colour(widget, &CMenuXP::m_clrDisabledText, QPalette::PlaceholderText, palette);
        painter->setPen(text);
        painter->setFont(item->font);
        painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                          item->text.section(QLatin1Char('\t'), 0, 0));
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
            drawSubmenuArrow(*painter, QRect(row.right() + 1 - kIconSize, row.top(), kIconSize, height),
                             text);
        painter->restore();
    }

private:
    static constexpr int kIconSize = 16;

    // The classic solid arrow of an entry that opens a submenu, in the label's colour.
    static void drawSubmenuArrow(QPainter& painter, const QRect& column, const QColor& colour) {
        constexpr int kHalfHeight = 4;
        const QPoint tip(column.center().x() + kHalfHeight / 2, column.center().y());
        const QPolygon arrow({QPoint(tip.x() - kHalfHeight, tip.y() - kHalfHeight), tip,
                              QPoint(tip.x() - kHalfHeight, tip.y() + kHalfHeight)});
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawPolygon(arrow);
    }
};

QStyle* menuStyle() {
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
    const int height =
        std::max(static_cast<int>(static_cast<float>(labelSize.height() + 8) * scaleY), iconSize + 4);
    const int width =
        buttonOnly ? height
                   : static_cast<int>(static_cast<float>(labelSize.width() + 2 * iconSize + 12) * scaleX);
    return {width, height};
}

CMenuXP::CMenuXP(QWidget* parent) : QMenu(parent) {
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
    m_items.emplace_back(item);
    QAction* action = nullptr;
    if (item->m_bSeparator) {
        action = addSeparator();
    } else {
        action = new QAction(item->m_hIcon, item->m_strText, this);
        action->setData(item->m_nID);
        addAction(action);
    }
    // Qt menus have no column breaks; the requests are taken and dropped.
    m_bBreak = false;
    m_bBreakBar = false;
    return action != nullptr;
}

bool CMenuXP::AppendPopup(CMenuXPItem* item, CMenuXP* popup) {
    if (item == nullptr || popup == nullptr)
        return false;
    popup->setParent(this, popup->windowFlags());
    popup->setTitle(item->m_strText);
    popup->setIcon(item->m_hIcon);
    m_items.emplace_back(item);
    QAction* action = addMenu(popup);
    action->setData(item->m_nID);
    m_bBreak = false;
    m_bBreakBar = false;
    return true;
}

QAction* CMenuXP::FindAction(UINT id) const {
    for (QAction* action : actions()) {
        if (!action->isSeparator() && action->menu() == nullptr && action->data().toUInt() == id)
            return action;
    }
    return nullptr;
}

const CMenuXPItem* CMenuXP::FindItem(UINT id) const {
    for (const auto& item : m_items) {
        if (!item->m_bSeparator && item->m_nID == id)
            return item.get();
    }
    return nullptr;
}

const CMenuXPItem* CMenuXP::ItemAt(int position) const {
    if (position < 0 || position >= ItemCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(position)].get();
}

void CMenuXP::CheckMenuItem(UINT id, bool checked) {
    if (QAction* action = FindAction(id)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
}
