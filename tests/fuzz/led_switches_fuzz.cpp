// LED switches from the command line, against a short reference of the token rule.
#include "app/command_line.h"
#include "app/led_switches.h"
#include "fuzz_input.h"

#include <QStringList>

namespace {

void referenceTokens(const QString& commandLine, LedStates& states, BYTE& ledIndex) {
    const char16_t* const leds[] = {u"led1", u"led2", u"led3", u"led4", u"led5", u"led6"};
    qsizetype position = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype blank = commandLine.indexOf(QLatin1Char(' '), start);
        const QString token = commandLine.mid(start, blank < 0 ? -1 : blank - start);
        if (token.isEmpty())
            return;
        if (position % 2 == 0) {
            for (BYTE i = 0; i < LED_COUNT; ++i) {
                if (token == QString::fromUtf16(leds[i]))
                    ledIndex = i;
            }
        } else if (token == QLatin1String("on")) {
            states[ledIndex] = LED_STATE_ON;
        } else if (token == QLatin1String("off")) {
            states[ledIndex] = LED_STATE_OFF;
        } else if (token == QLatin1String("controloff")) {
            states[ledIndex] = LED_STATE_CONTROL_OFF;
        }
        if (blank < 0)
            return;
        start = blank + 1;
        ++position;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString commandLine =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LedStates states = kInitialLedStates;
    BYTE ledIndex = 0;
    ApplyLedTokens(commandLine, states, ledIndex);
    LedStates expectedStates = kInitialLedStates;
    BYTE expectedIndex = 0;
    referenceTokens(commandLine, expectedStates, expectedIndex);
    FUZZ_CHECK(states == expectedStates);
    FUZZ_CHECK(ledIndex == expectedIndex && ledIndex < LED_COUNT);
    for (const BYTE state : states)
        FUZZ_CHECK(state <= LED_STATE_CONTROL_OFF);

    // The command line is put together from the arguments after the program's name and asks only to show the
    // hub when it is empty or exactly the hide switch.
    const QStringList arguments = commandLine.split(QLatin1Char('\n'));
    const QString joined = commandLineFromArguments(arguments);
    FUZZ_CHECK(joined == arguments.mid(1).join(QLatin1Char(' ')));
    FUZZ_CHECK(isShowCommandLine(commandLine) ==
               (commandLine.isEmpty() || commandLine == QLatin1String(kHideSwitch)));
    return 0;
}
