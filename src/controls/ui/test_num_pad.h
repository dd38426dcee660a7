#pragma once

#include "controls/ui/shown_picture.h"
#include "platform/win_types.h"

#include <QDialog>
#include <QImage>
#include <QString>

// The message strip along the bottom of a keyboard or keypad page: a band of the fill
// colour with the names of the pressed keys centred on it in blue. The page writes the
// members and then calls update().
class CTestNumPad : public QDialog {
    Q_OBJECT
public:
    static constexpr UINT kStripImageId = 238;
    static constexpr COLORREF kTextColour = 0xFF0000; // blue

    // A child of the page; hidden until the page shows it.
    explicit CTestNumPad(QWidget* parent);
    ~CTestNumPad() override;

    COLORREF m_crFill = 0xFFFFFF;
    bool m_bShowText = false;
    QString m_strText;

    // Loads the strip image; the page calls it once after construction.
    bool OnInitDialog();
    bool HasStripImage() const { return !m_stripImage.Size().isEmpty(); }

    void PaintStrip(QPainter* painter, int left, int top, int right, int bottom);

    // The strip is part of its page: Enter and Esc do not close it.
    void accept() override {}
    void reject() override {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShownPicture m_stripImage{this};
};
