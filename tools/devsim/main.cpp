// tolvarn-devsim: simulated devices of the family on a virtual HID bus folder.

#include "devsim/options.h"
#include "devsim/simulator.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <pthread.h>
#include <string_view>
#include <vector>

namespace {

// Builds the simulator on the bus folder, adds each named device unplugged, then loads any saved
// state. It applies the command-line settings over that state and plugs every device in, then
// blocks until SIGTERM or SIGINT. On exit it unplugs the devices and saves state; exceptions reach
// main.
int serve(const devsim::Options& options, const sigset_t& stopSignals) {
    devsim::Simulator simulator(options.busFolder);
    simulator.setEchoErrors(true);
    if (!options.transcriptFile.empty())
        simulator.setTranscriptFile(options.transcriptFile);

    // With --bootloader, a device starts in the --bootloader-kind given, else in its product's
    // default boot loader; for example, marrowin starts in NanoBootLoader.
    const auto startMode = [&](devsim::Product product) {
        if (!options.startInBootLoader)
            return devsim::Mode::Application;
        return options.bootLoader.value_or(devsim::defaultBootLoader(product));
    };
    std::vector<devsim::Device*> devices;
    for (const auto product : options.devices)
        devices.push_back(&simulator.addUnpluggedDevice(product, startMode(product), options.mouseLayout));

    if (!options.stateFolder.empty() && std::filesystem::is_directory(options.stateFolder))
        simulator.loadState(options.stateFolder);
    // What the command line says wins over the saved state.
    for (auto* device : devices) {
        if (options.bootLoader)
            device->setBootLoader(*options.bootLoader);
        // Runs after loadState so the mode from the command line replaces a mode read from the
        // saved state.
        if (options.startInBootLoader)
            device->setMode(startMode(*device->product()));
        if (options.version)
            device->setFirmwareVersion(*options.version);
        if (options.versionAfterFlash)
            device->setVersionAfterFlash(options.versionAfterFlash);
        if (options.resetDelay)
            device->setResetDelay(*options.resetDelay);
        if (options.faultsGiven)
            device->setFaults(options.faults);
        // Plugged in only after state and settings are applied, so a device's first appearance
        // already carries them.
        device->plugIn();
    }
    // Flushed at once so a process reading stdout through a pipe sees "ready" without waiting for
    // a buffer to fill.
    std::printf("ready\n");
    std::fflush(stdout);

    int signal = 0;
    // sigwait returns nonzero on failure; the loop retries until one of the blocked stop signals
    // is taken.
    while (sigwait(&stopSignals, &signal) != 0) {
    }
    for (auto* device : devices)
        device->unplug();
    if (!options.stateFolder.empty())
        simulator.saveState(options.stateFolder);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Skips argv[0]; the views point into argv, which outlives every use.
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = devsim::parseOptions(arguments);
    if (parsed.options.help) {
        std::fputs(devsim::usageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tolvarn-devsim: %s\nTry tolvarn-devsim --help.\n", parsed.error.c_str());
        // Exit code 2 marks a command-line error; 1 marks a failure while serving.
        return 2;
    }

    // Blocked before the serving thread exists, so only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a peer that has closed its socket then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        return serve(parsed.options, stopSignals);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "tolvarn-devsim: %s\n", problem.what());
        return 1;
    }
}
