#pragma once

#include "platform/ini.h"

#include <cstdint>

// The 23 numeric settings of the macro tools. Other code reads and writes the members
// of g_AppIni directly; Exchange(false) loads all of them, Exchange(true) saves them.
class CAppIni : public CIni {
public:
    // Used for GameWidth and GameHeight when no screen size can be had: they become
    // divisors, so they are never 0.
    static constexpr std::int32_t kFallbackScreenWidth = 1920;
    static constexpr std::int32_t kFallbackScreenHeight = 1080;

    CAppIni();
    ~CAppIni() override;

    // False when the store could not be read (every value then holds its default) or
    // could not be written.
    bool Exchange(bool save);

    // The virtual screen's size, or the fallback size when there is no screen.
    static std::int32_t DefaultGameWidth();
    static std::int32_t DefaultGameHeight();

    std::int32_t MacroOptions = 0;
    std::int32_t RecOptions = 0;
    std::int32_t EditOptions = 0;
    std::int32_t HangulKeyboard = 0;
    std::int32_t GameWidth = kFallbackScreenWidth;
    std::int32_t GameHeight = kFallbackScreenHeight;
    std::int32_t WindowSX = 0;
    std::int32_t WindowSY = 0;
    std::int32_t DebugSX = 0;
    std::int32_t DebugSY = 0;
    std::int32_t StatusSX = 0;
    std::int32_t StatusSY = 0;
    std::int32_t EventDelay = 0;
    std::int32_t KeyMacroRun = 0;
    std::int32_t KeyMacroRecord = 0;
    std::int32_t KeyMousePosCapture = 0;
    std::int32_t KeyMacroColorStart = 0;
    std::int32_t KeyMacroColorStop = 0;
    std::int32_t RecMouseDistance = 0;
    std::int32_t RecEventTimeInterval = 0;
    std::int32_t DelayTime = 0;
    std::int32_t SequenceStart = 0;
    std::int32_t MacroSel = 0;

private:
    void ExchangeAll(bool save);
};

// Built with the defaults; the program loads it before the hub starts and saves it after
// the hub has ended.
extern CAppIni g_AppIni;
