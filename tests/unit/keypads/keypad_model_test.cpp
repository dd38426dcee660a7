/*
 * Pins down the model data that differs between the BLE NumPad and the NumPad: reprogram magic,
 * application and boot-loader device ids, data-flash layer addresses and macro limits. For each
 * layer it also checks the block write sequence. That sequence erases and writes the layer's own
 * address with an erase length of 938 and ends with the apply command. The pauses after erase and
 * after finish differ by kind.
 */
#include "keypads/keypad_model.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Expected values for one kind. The layers, pauseAfterErase and pauseAfterFinish vectors run in
// parallel, with one entry per layer.
struct ModelCase {
    KeypadKind kind;
    const char* magic;
    WORD productId;
    WORD bootVendorId;
    WORD bootProductId;
    std::vector<DWORD> layers;
    std::vector<int> pauseAfterErase;
    std::vector<int> pauseAfterFinish;
    int macroDeviceKind;
    UINT macroChunkSize;
    UINT macroStoreLimit;
    UINT loadMacroStoreLimit;
};

TEST(KeypadModel, WhatSetsTheTwoKeypadsApart) {
    const ModelCase cases[] = {
        {KeypadKind::BleNumPad,
         "REPROGRAM00",
         0xE001,
         0x060B,
         0xE000,
         {0xC000},
         {200},
         {0},
         5,
         512,
         0xEA00,
         0xEA00},
        {KeypadKind::NumPad,
         "REPROGRAM02",
         0xC001,
         0x060B,
         0x2320,
         {0x1E800, 0x1F000},
         {40, 40},
         {500, 500},
         4,
         2048,
         0xE800,
         0xF000},
    };
    for (const ModelCase& c : cases) {
        const KeypadModel& model = keypadModel(c.kind);
        EXPECT_EQ(model.kind, c.kind);
        EXPECT_EQ(model.magic, c.magic);
        // Both kinds use vendor 0x1C6C for the application id; only the product id comes from the
        // case.
        EXPECT_EQ(model.applicationId, makeDeviceId(0x1C6C, c.productId));
        EXPECT_EQ(model.bootLoaderId, makeDeviceId(c.bootVendorId, c.bootProductId));
        // layers() is copied into a vector so its whole contents compare in one step. The BLE
        // NumPad has one layer and the NumPad two.
        EXPECT_EQ(std::vector<DWORD>(model.layers().begin(), model.layers().end()), c.layers);
        for (std::size_t layer = 0; layer < c.layers.size(); ++layer) {
            const BlockWriteSequence sequence = keypadLayerWriteSequence(c.kind, layer);
            EXPECT_EQ(sequence.region, REGION_DATAFLASH);
            EXPECT_EQ(sequence.eraseLength, 938u);
            EXPECT_EQ(sequence.eraseAddress, c.layers[layer]);
            EXPECT_EQ(sequence.writeAddress, c.layers[layer]);
            EXPECT_EQ(sequence.finishCode, HIDCMD_APPLY);
            EXPECT_EQ(sequence.pauseAfterEraseMs, c.pauseAfterErase[layer]);
            EXPECT_EQ(sequence.pauseAfterFinishMs, c.pauseAfterFinish[layer]);
        }
        EXPECT_EQ(model.macroDeviceKind, c.macroDeviceKind);
        EXPECT_EQ(model.macroChunkSize, c.macroChunkSize);
        EXPECT_EQ(model.macroStoreLimit, c.macroStoreLimit);
        // On the NumPad the load limit differs from the store limit (0xF000 against 0xE800), while
        // on the BLE NumPad both are 0xEA00.
        EXPECT_EQ(model.loadMacroStoreLimit, c.loadMacroStoreLimit);
    }
}

} // namespace
