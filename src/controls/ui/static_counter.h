#pragma once

#include "controls/static_counter_layout.h"

#include <QColor>
#include <QString>
#include <QWidget>

// A static text painted as seven-segment digits, like a digital clock. Owners only set
// the text; dragging or clicking adjusts a value when mouse input reaches the control.
class CStaticCounter : public QWidget {
    Q_OBJECT
public:
    explicit CStaticCounter(QWidget* parent = nullptr);

    void SetText(const QString& text);
    const QString& Text() const { return m_text; }
    // A whole number with at least three digits; a number with two decimals.
    void Display(int value);
    void Display(float value);

    // Set before the first paint: the segment metrics are fixed then.
    void SetShowBottomStrip(bool show) { m_bShowBottomStrip = show; }

    float Value() const { return m_fValue; }
    bool m_bAdjustable = true;
    int m_nMinimumCharacters = 0;
    QColor m_clrBackground = QColor(0, 0, 0);
    QColor m_clrSegment = QColor(100, 255, 100);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowValue();
    QColor DimColour() const;

    int m_nLastMoveX = 0;
    int m_nBottomStripHeight = 10;
    bool m_bShowDimmed = true;
    bool m_bMetricsDone = false;
    QString m_text = QStringLiteral("0");
    float m_fMin = 0.0f;
    float m_fMax = 100.0f;
    int m_nDragStartX = 0;
    counter::Metrics m_metrics;
    float m_fValue = 0.0f;
    bool m_bShowBottomStrip = true;
    bool m_bLeftDrag = false;
    bool m_bRightDrag = false;
    bool m_bFloatMode = false;
};
