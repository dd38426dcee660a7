#pragma once

#include "keytables/key_label_tables.h"

#include <array>
#include <cstddef>

#include <QString>

// A window's working copy of its key captions: empty until the window fills it from the
// caption table chosen for the language, and read by the window afterwards.
template <std::size_t N>
using KeyLabelArray = std::array<QString, N>;

template <std::size_t N>
void FillKeyLabels(KeyLabelArray<N>& labels, const KeyLabelTable<N>& table) {
    for (std::size_t i = 0; i < N; ++i)
        labels[i] = table[i].Text();
}
