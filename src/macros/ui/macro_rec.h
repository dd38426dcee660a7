#pragma once

#include "macros/macro.h"
#include "platform/ui/command_dialog.h"

// Stand-in for the macro recorder until it joins this tree: an empty window that ends when
// it is closed, with the recorder's members and calls.
class CMacroRec : public platform::CommandDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 273;
    explicit CMacroRec(QWidget* parent = nullptr) : CommandDialog(parent) {}

    CMacro* macro = nullptr;
};
