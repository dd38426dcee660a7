#pragma once

#include "keyboards/ui/full_keyboard_page.h"

// The Zephyk page; its physical layout is the one the keyboard reports.
class CZephykDlg : public FullKeyboardPage {
    Q_OBJECT
public:
    static constexpr UINT IDD = 848;
    static const FullPageSettings kSettings;

    explicit CZephykDlg(QWidget* hub);
    ~CZephykDlg() override;
};
