/*
 * Creates the hub's borderless, always-on-top tool window with a dark background and no content.
 */
#include "app/button_keyboard_window.h"

ButtonKeyboardWindow::ButtonKeyboardWindow(QWidget* hub)
    : QWidget(hub, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ButtonKeyboard"));
    setStyleSheet(QStringLiteral("background: #1b2230;"));
}
