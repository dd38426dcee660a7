#pragma once

#include "device/hid_protocol.h"

#include <array>

#include <QString>

// The split keyboard's six LEDs, set from the command line: "led1" to "led6", each
// followed by "on", "off" or "controloff".

using LedStates = std::array<BYTE, LED_COUNT>;

// What the states are before the keyboard has told its own: LED 1 "controloff", the
// others "off".
inline constexpr LedStates kInitialLedStates{LED_STATE_CONTROL_OFF, LED_STATE_OFF, LED_STATE_OFF,
                                             LED_STATE_OFF,         LED_STATE_OFF, LED_STATE_OFF};

// Applies the tokens of a command line to states. Tokens are separated by single blanks
// and read up to the first empty one; even tokens choose the LED (ledIndex), odd tokens
// set it. Anything not recognised, case included, changes nothing.
void ApplyLedTokens(const QString& commandLine, LedStates& states, BYTE& ledIndex);

// Reads the states from the split keyboard; false (states unchanged) when it does not
// answer with all six.
bool ReadLedStates(LedStates& states);

// Sends the states to the split keyboard; false when it could not be sent.
bool WriteLedStates(const LedStates& states);

// The whole command: read the keyboard's states, apply the tokens, send the states.
// Failures are silent; a keyboard that is missing receives nothing.
void SendLedSwitches(const QString& commandLine);

// SendLedSwitches on a worker: the calling thread goes on handling its events until the
// keyboard has been written to or given up on, so that no window stops answering.
void SendLedSwitchesOffThread(const QString& commandLine);
