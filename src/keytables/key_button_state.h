#pragma once

#include "controls/button_look.h"

// What a key button holds between two windows of its kind: its whole look, texts, faces and
// check included. A window that is created again shows what its keys held when the last one
// went, until it sets them anew.
using KeyButtonState = ButtonLook;
