// The hub's start-up against a bare Qt window of the same size, each in a fresh process of the
// same executable: time to the first painted window, and memory held once idle (the hub shown,
// the hub sent to the tray after it was shown, and the program started into the tray).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

constexpr auto kProbeDeadline = std::chrono::seconds(30);

struct ProbeResult {
    // From the start of the process, as the user waits for it, and from main().
    std::optional<double> firstPaintMs;
    std::optional<double> firstPaintFromMainMs;
    std::optional<double> residentMib;
};

// A private home, runtime folder and empty device bus, so that the program finds no device,
// reads and writes no settings of the user and reaches nothing outside the machine.
class ProbeHome {
public:
    ProbeHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvarn-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
        for (const char* folder : {"runtime", "config", "bus"})
            std::filesystem::create_directories(m_path / folder);
        std::filesystem::permissions(m_path / "runtime", std::filesystem::perms::owner_all);
    }
    ~ProbeHome() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ProbeHome(const ProbeHome&) = delete;
    ProbeHome& operator=(const ProbeHome&) = delete;

    std::vector<std::string> environment() const {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            const auto equals = text.find('=');
            if (equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        variables["HOME"] = m_path.string();
        variables["XDG_CONFIG_HOME"] = (m_path / "config").string();
        variables["XDG_RUNTIME_DIR"] = (m_path / "runtime").string();
        variables["TOLVARN_VHID_DIR"] = (m_path / "bus").string();
        variables["TOLVARN_UPDATE_BASE"] = "http://127.0.0.1:9";
        if (variables["QT_QPA_PLATFORM"].empty())
            variables["QT_QPA_PLATFORM"] = "offscreen";
        std::vector<std::string> result;
        for (const auto& [name, value] : variables)
            result.push_back(name + "=" + value);
        return result;
    }

private:
    std::filesystem::path m_path;
};

std::optional<double> valueAfter(const std::string& output, const std::string& key) {
    const auto at = output.find(key + " ");
    if (at == std::string::npos)
        return std::nullopt;
    return std::strtod(output.c_str() + at + key.size() + 1, nullptr);
}

// Runs the probe in one mode to its end and reads what it told.
ProbeResult runProbe(const char* mode) {
    ProbeHome home;
    std::vector<std::string> environment = home.environment();
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = TOLVARN_STARTUP_PROBE;
    std::string modeArgument = mode;
    char* argv[] = {program.data(), modeArgument.data(), nullptr};

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> painted;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return {};
    }

    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + kProbeDeadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd reader{pipeEnds[0], POLLIN, 0};
        if (poll(&reader, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(got));
        if (!painted && output.find("first-paint-ms") != std::string::npos)
            painted = std::chrono::steady_clock::now();
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    ProbeResult result;
    if (painted)
        result.firstPaintMs = std::chrono::duration<double, std::milli>(*painted - start).count();
    result.firstPaintFromMainMs = valueAfter(output, "first-paint-ms");
    if (const auto kib = valueAfter(output, "rss-kib"); kib && *kib > 0)
        result.residentMib = *kib / 1024.0;
    return result;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Medians over the iterations, in the targets' terms: the hub's first paint (from the start of
// its process; paint_x_bare) within 1.5 x the bare window's, and under 40 MiB resident when
// idle in the tray (tray_MiB). main_paint_x_bare leaves out what every Qt program pays before
// main(): loading and linking the libraries.
void HubStartAgainstBareWindow(benchmark::State& state) {
    std::vector<double> barePaint, hubPaint, bareFromMain, hubFromMain, bareMemory, hubMemory, trayMemory,
        hiddenMemory;
    for (auto _ : state) {
        const ProbeResult bare = runProbe("bare");
        const ProbeResult hub = runProbe("hub");
        const ProbeResult tray = runProbe("tray");
        const ProbeResult hidden = runProbe("hidden");
        if (!bare.firstPaintMs || !hub.firstPaintMs || !bare.firstPaintFromMainMs ||
            !hub.firstPaintFromMainMs || !bare.residentMib || !hub.residentMib || !tray.residentMib) {
            state.SkipWithError("a probe told nothing: is tolvarn-startup-probe built?");
            return;
        }
        barePaint.push_back(*bare.firstPaintMs);
        hubPaint.push_back(*hub.firstPaintMs);
        bareFromMain.push_back(*bare.firstPaintFromMainMs);
        hubFromMain.push_back(*hub.firstPaintFromMainMs);
        bareMemory.push_back(*bare.residentMib);
        hubMemory.push_back(*hub.residentMib);
        trayMemory.push_back(*tray.residentMib);
        hiddenMemory.push_back(*hidden.residentMib);
    }
    const double bare = median(barePaint);
    const double hub = median(hubPaint);
    state.counters["bare_paint_ms"] = bare;
    state.counters["hub_paint_ms"] = hub;
    state.counters["paint_x_bare"] = bare > 0 ? hub / bare : 0;
    const double bareMain = median(bareFromMain);
    const double hubMain = median(hubFromMain);
    state.counters["main_paint_x_bare"] = bareMain > 0 ? hubMain / bareMain : 0;
    state.counters["bare_MiB"] = median(bareMemory);
    state.counters["hub_MiB"] = median(hubMemory);
    state.counters["tray_MiB"] = median(trayMemory);
    state.counters["hidden_MiB"] = median(hiddenMemory);
}
BENCHMARK(HubStartAgainstBareWindow)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
