#pragma once

#include <QWidget>

// The hub's floating key-combination window, kept in g_pButtonKeyboard. For now an empty
// borderless window that stays on top and is hidden until a page shows it.
class ButtonKeyboardWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 296;
    static constexpr int kHeight = 184;
    explicit ButtonKeyboardWindow(QWidget* hub);
};
