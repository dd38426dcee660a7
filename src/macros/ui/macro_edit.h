#pragma once

#include "macros/macro.h"
#include "platform/ui/command_dialog.h"

// Stand-in for the macro editor until it joins this tree: an empty window that ends when it
// is closed, with the editor's members and calls.
class CMacroEdit : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 790;
    explicit CMacroEdit(QWidget* parent = nullptr) : CommandDialog(parent) {}

    CMacro* macro = nullptr;
    int skipIndex = -1;
};
