#pragma once

#include "mouse/button_map_entry.h"
#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <span>

// One mouse profile: everything a mouse of the family can be set to, as 59 little-endian
// 32-bit words (the nine button entries take 18 of them).

inline constexpr std::size_t MOUSE_SETTINGS_SIZE = 236;
inline constexpr std::size_t DPI_STAGE_COUNT = 5;
inline constexpr std::size_t RESERVED12_WORDS = 4;
inline constexpr std::size_t LOGO_COLOR_SLOT_COUNT = 6;

// Byte offsets of the fields.
struct MouseSettingsLayout {
    static constexpr std::size_t PollingRateIndex = 0;
    static constexpr std::size_t SparkLightMode = 4;
    static constexpr std::size_t SparkColor = 8;
    static constexpr std::size_t Reserved12 = 12;
    static constexpr std::size_t DpiStage = Reserved12 + 4 * RESERVED12_WORDS;
    static constexpr std::size_t WheelLightOn = 32;
    static constexpr std::size_t LiftOffCode = 36;
    static constexpr std::size_t AngleSnap = 40;
    static constexpr std::size_t WheelAcceleration = 44;
    static constexpr std::size_t DpiStageMask = 48;
    static constexpr std::size_t DpiX = 52;
    static constexpr std::size_t StageColor = DpiX + 4 * DPI_STAGE_COUNT;
    static constexpr std::size_t LogoMode = StageColor + 4 * DPI_STAGE_COUNT;
    static constexpr std::size_t LogoColor = 96;
    static constexpr std::size_t LogoColors = 100;
    static constexpr std::size_t PowerSaveMs = LogoColors + 4 * LOGO_COLOR_SLOT_COUNT;
    static constexpr std::size_t ButtonMap = 128;
    static constexpr std::size_t DpiY = ButtonMap + BUTTON_MAP_ENTRY_SIZE * MOUSE_BUTTON_COUNT;
    static constexpr std::size_t XySeparation = DpiY + 4 * DPI_STAGE_COUNT;
    static constexpr std::size_t Reserved224 = 224;
    static constexpr std::size_t DoubleClickProtection = 228;
    static constexpr std::size_t Reserved232 = 232;
};
static_assert(MouseSettingsLayout::DpiStage == 28);
static_assert(MouseSettingsLayout::DpiStageMask + 4 == MouseSettingsLayout::DpiX);
static_assert(MouseSettingsLayout::StageColor == 72);
static_assert(MouseSettingsLayout::LogoMode == 92);
static_assert(MouseSettingsLayout::PowerSaveMs == 124);
static_assert(MouseSettingsLayout::PowerSaveMs + 4 == MouseSettingsLayout::ButtonMap);
static_assert(MouseSettingsLayout::DpiY == 200);
static_assert(MouseSettingsLayout::XySeparation == 220);
static_assert(MouseSettingsLayout::Reserved232 + 4 == MOUSE_SETTINGS_SIZE);
static_assert(MOUSE_SETTINGS_SIZE == 59 * 4);

using DpiValues = std::array<DWORD, DPI_STAGE_COUNT>;
using StageColors = std::array<COLORREF, DPI_STAGE_COUNT>;
using LogoColorSlots = std::array<DWORD, LOGO_COLOR_SLOT_COUNT>;
using ButtonMapEntries = std::array<ButtonMapEntry, MOUSE_BUTTON_COUNT>;

// Every byte of the record is a member, so two records are equal exactly when their
// 236-byte images are; the change tracking relies on that. A new record is all zero.
struct MouseSettings {
    DWORD PollingRateIndex = 0; // 0..9: 1000 / (10 - index) Hz
    DWORD SparkLightMode = 0;
    COLORREF SparkColor = 0;
    std::array<DWORD, RESERVED12_WORDS> Reserved12{};
    DWORD DpiStage = 0; // 0..4
    DWORD WheelLightOn = 0;
    DWORD LiftOffCode = 0; // 0 off; 3, 4, 1, 2: the model's first to fourth distance
    DWORD AngleSnap = 0;
    DWORD WheelAcceleration = 0;
    DWORD DpiStageMask = 0; // bit i: stage i + 1 on
    DpiValues DpiX{};
    StageColors StageColor{};
    DWORD LogoMode = 0;
    DWORD LogoColor = 0;
    LogoColorSlots LogoColors{};
    DWORD PowerSaveMs = 0;
    ButtonMapEntries ButtonMap{};
    DpiValues DpiY{};
    DWORD XySeparation = 0;
    DWORD Reserved224 = 0;
    DWORD DoubleClickProtection = 0;
    DWORD Reserved232 = 0;

    std::array<BYTE, MOUSE_SETTINGS_SIZE> encode() const;
    static MouseSettings decode(std::span<const BYTE, MOUSE_SETTINGS_SIZE> bytes);

    friend bool operator==(const MouseSettings&, const MouseSettings&) = default;
};

// DPI of stages 1 to 5 that the Default button and a fresh Superspeed page use.
inline constexpr DpiValues DEFAULT_BUTTON_DPI{800, 1000, 1600, 2400, 4800};
inline constexpr StageColors DEFAULT_STAGE_COLORS{0x00FFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF};
inline constexpr DWORD DPI_STAGE_MASK_ALL = 0x1F;

// What a mouse window shows before anything was read from its mouse.
MouseSettings initialLoadedSettings();

// The record a slot that was never written for the model reads as. The two reserved words
// at 224 and 232 are kept from previous, the record the slot is read into.
MouseSettings defaultMouseRecord(const MouseSettings& previous);
