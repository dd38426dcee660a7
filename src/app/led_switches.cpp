/*
 * Sets the split keyboard's LEDs over HID from command-line tokens. SendLedSwitches reads the
 * current states, lets ApplyLedTokens change them, then writes all six back in one packet. LEDs
 * the command does not name keep what the keyboard reported, or kInitialLedStates when it did not
 * answer. ReadLedStates and WriteLedStates each open their own connection to the keyboard.
 * SendLedSwitchesOffThread runs that sequence on a worker while the caller keeps handling events.
 */
#include "app/led_switches.h"

#include "device/hid_transport.h"
#include "platform/worker.h"

#include <algorithm>

#include <QObject>
#include <QStringList>

void ApplyLedTokens(const QString& commandLine, LedStates& states, BYTE& ledIndex) {
    static const QString kLeds[LED_COUNT] = {QStringLiteral("led1"), QStringLiteral("led2"),
                                             QStringLiteral("led3"), QStringLiteral("led4"),
                                             QStringLiteral("led5"), QStringLiteral("led6")};
    const QStringList tokens = commandLine.split(QLatin1Char(' '));
    for (qsizetype position = 0; position < tokens.size(); ++position) {
        const QString& token = tokens[position];
        // An empty token, from two blanks in a row or an empty command line, ends parsing, so
        // every later token is ignored.
        if (token.isEmpty())
            return;
        // Even positions choose the LED and odd ones set it. For example, "led3 on led1 off" sets
        // index 2 on, then index 0 off. An unknown name keeps the previous index.
        if (position % 2 == 0) {
            const auto* led = std::find(std::begin(kLeds), std::end(kLeds), token);
            if (led != std::end(kLeds))
                ledIndex = static_cast<BYTE>(led - std::begin(kLeds));
            continue;
        }
        if (token == QLatin1String("off"))
            states[ledIndex] = LED_STATE_OFF;
        else if (token == QLatin1String("on"))
            states[ledIndex] = LED_STATE_ON;
        else if (token == QLatin1String("controloff"))
            states[ledIndex] = LED_STATE_CONTROL_OFF;
    }
}

bool ReadLedStates(LedStates& states) {
    CHidCmd command;
    if (!command.m_Io.Open(HID_VID, PID_DORLANITE))
        return false;
    const HID_CMD_PACKET request = commandPacket(HIDCMD_LED, LED_READ);
    DWORD sent = 0;
    if (!command.WriteReport(std::span<const BYTE>(request.data(), HID_CMD_PACKET_SIZE), sent))
        return false;
    HID_REPLY_PACKET reply{};
    DWORD received = 0;
    if (!command.ReadReport(reply, received))
        return false;
    // received counts the report id too; a reply without all six states is not used.
    if (received < 1 + LED_COUNT)
        return false;
    std::copy_n(reply.begin(), LED_COUNT, states.begin());
    return true;
}

bool WriteLedStates(const LedStates& states) {
    CHidCmd command;
    if (!command.m_Io.Open(HID_VID, PID_DORLANITE))
        return false;
    const HID_CMD_PACKET packet = ledSetPacket(states);
    DWORD sent = 0;
    if (!command.WriteReport(std::span<const BYTE>(packet.data(), LED_SET_PACKET_SIZE), sent))
        return false;
    // The keyboard answers; what it says does not matter.
    HID_REPLY_PACKET reply{};
    DWORD received = 0;
    command.ReadReport(reply, received);
    return true;
}

void SendLedSwitches(const QString& commandLine) {
    LedStates states = kInitialLedStates;
    BYTE ledIndex = 0;
    // A failed read leaves kInitialLedStates in place, so LEDs the command does not name are then
    // written with those values.
    ReadLedStates(states);
    ApplyLedTokens(commandLine, states, ledIndex);
    WriteLedStates(states);
}

void SendLedSwitchesOffThread(const QString& commandLine) {
    // One per send: a command line that arrives while another is sent goes out on its own
    // worker, never on this thread.
    platform::WorkerGuard guard;
    QObject receiver;
    platform::runOffThreadHandlingEvents(guard, &receiver, [&commandLine] { SendLedSwitches(commandLine); });
}
