#pragma once

#include "platform/win_types.h"

#include <QBrush>
#include <QFont>
#include <QLineEdit>

// A read-only edit that shows a value in colours its page chooses, in a 16-pixel bold
// font of the user interface's face. The page writes the members and then calls update();
// the background is painted with the brush, so a changed background colour shows only once
// the page has made the brush again (CreateBackgroundBrush).
class CReadOnlyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CReadOnlyEdit(QWidget* parent = nullptr);
    ~CReadOnlyEdit() override;

    COLORREF m_crText = 0;
    COLORREF m_crBackground = 0;
    // Empty until the page makes it; an empty brush paints no background.
    QBrush m_brBackground;

    // The brush from the current background colour, replacing the earlier one.
    void CreateBackgroundBrush();
    const QFont& TextFont() const { return m_font; }
    // The 16-pixel bold face of every read-only edit.
    static QFont EditFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
};
