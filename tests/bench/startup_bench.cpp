// The program against a truly bare Qt Widgets window (tolvarn-bare-window, built with the same
// flags and linking Qt Widgets alone, made the size of the program's first window), each in a
// fresh process, in one run:
// - start-up as a person sees it, for each first window the program can show: the hub (no
//   device), and the page it opens in the hub's place when one device is on the bus (Zephyk,
//   Harvex, NumPad): from the exec to the window mapped, as another client of an X server of
//   the run's own (Xvfb, with a session bus of its own, dbus-daemon, where it is installed, as
//   a desktop session has one) is told it; and from the exec to the first window painted, on the
//   offscreen platform; both in pairs with the bare window, over rounds of pairs, with the
//   machine's load;
// - memory: resident once idle (the hub shown, sent to the tray, started into the tray), and,
//   on X where Xvfb is installed, with every page opened once against simulated devices and
//   sent to the tray (a notification area, trayer, on that X server where it is installed, as
//   a desktop has one), then over further rounds of opening and hiding them;
// - threads: how many threads the process makes while a mouse window shows its Status tab,
//   which reads the mouse once a second.
// Targets: the hub mapped within 1.5 x the bare window's time and a page within 1.3 x
// (MapOnX x_bare); under 40 MiB in the tray after every page was opened (tray_MiB) and no
// growth over the rounds (growth_MiB); no thread made per read (threads_made).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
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
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

constexpr auto kProbeDeadline = std::chrono::seconds(120);
constexpr int kPageRounds = 20;
// Rounds of start-up pairs, and pairs in each round.
constexpr int kMapRounds = 8;
constexpr int kMapPairs = 12;
// How long the mouse window stays on its Status tab, at the program's own pace.
constexpr int kStatusSeconds = 60;
// The program's first windows: the hub with no device, and the page it opens in the hub's
// place with one device on the bus; the probe's mode for each.
struct FirstWindow {
    const char* device; // nothing: no device, the hub
    const char* probeMode;
};
constexpr FirstWindow kHubFirst{nullptr, "hub"};
constexpr const char* kHubTitle = "TolvarnControlCenter";
constexpr FirstWindow kZephykFirst{"zephyk", "page"};
constexpr FirstWindow kHarvexFirst{"harvex", "page"};
constexpr FirstWindow kNumPadFirst{"numpad", "page"};
constexpr const char* kAllDevices[] = {"split",   "numpad", "blenumpad", "marrowin",  "zephyk",
                                       "jostrel", "harvex", "harvexpro", "harvex3389"};

using Environment = std::map<std::string, std::string>;

Environment currentEnvironment() {
    Environment variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return variables;
}

std::optional<std::string> findInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

// A child process with its output on a pipe.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& arguments,
          const Environment& environment, bool quiet = true) {
        std::vector<std::string> argumentTexts{program};
        argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : argumentTexts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> environmentTexts;
        for (const auto& [name, value] : environment)
            environmentTexts.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& text : environmentTexts)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        if (quiet)
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        start = std::chrono::steady_clock::now();
        const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (spawned != 0) {
            close(pipeEnds[0]);
            m_pid = 0;
            return;
        }
        m_output = pipeEnds[0];
    }
    ~Child() {
        if (m_output >= 0)
            close(m_output);
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        // A program that does not end on its own is not waited for forever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // Reads until the output ends, or until wanted appears in it (then returns true).
    bool ReadUntil(const std::string& wanted, std::chrono::steady_clock::duration limit) {
        if (wanted.empty()) {
            ReadUntilDone([] { return false; }, limit);
            return false;
        }
        return ReadUntilDone([&] { return output.find(wanted) != std::string::npos; }, limit);
    }

    // Reads until a whole line that starts with key came.
    bool ReadLineOf(const std::string& key, std::chrono::steady_clock::duration limit) {
        return ReadUntilDone(
            [&] {
                const std::size_t at = output.find(key + " ");
                return at != std::string::npos && output.find('\n', at) != std::string::npos;
            },
            limit);
    }

    std::chrono::steady_clock::time_point start;
    std::string output;

private:
    template <class Done>
    bool ReadUntilDone(Done done, std::chrono::steady_clock::duration limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_output >= 0) {
            if (done())
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd reader{m_output, POLLIN, 0};
            if (poll(&reader, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[512];
            const ssize_t got = read(m_output, buffer, sizeof buffer);
            if (got <= 0) {
                close(m_output);
                m_output = -1;
                break;
            }
            output.append(buffer, static_cast<std::size_t>(got));
        }
        return done();
    }

    pid_t m_pid = 0;
    int m_output = -1;
};

// A private home, runtime folder and device bus, so that the program reads and writes no
// settings of the user and reaches nothing outside the machine.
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

    std::string Bus() const { return (m_path / "bus").string(); }

    // display empty: the offscreen platform.
    Environment Variables(const std::string& display) const {
        Environment variables = currentEnvironment();
        variables["HOME"] = m_path.string();
        variables["XDG_CONFIG_HOME"] = (m_path / "config").string();
        variables["XDG_RUNTIME_DIR"] = (m_path / "runtime").string();
        variables["TOLVARN_VHID_DIR"] = Bus();
        variables["TOLVARN_UPDATE_BASE"] = "http://127.0.0.1:9";
        variables["TOLVARN_WEB_BASE"] = "http://127.0.0.1:9";
        if (display.empty()) {
            variables["QT_QPA_PLATFORM"] = "offscreen";
            variables.erase("DISPLAY");
        } else {
            variables["QT_QPA_PLATFORM"] = "xcb";
            variables["DISPLAY"] = display;
        }
        variables.erase("WAYLAND_DISPLAY");
        return variables;
    }

private:
    std::filesystem::path m_path;
};

// An X server of the run's own, where Xvfb is installed.
class XServer {
public:
    XServer() {
        const std::optional<std::string> xvfb = findInPath("Xvfb");
        if (!xvfb)
            return;
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        std::vector<std::string> arguments{*xvfb,       "-displayfd",  std::to_string(pipeEnds[1]),
                                           "-nolisten", "tcp",         "-screen",
                                           "0",         "1280x1024x24"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        const int spawned = posix_spawn(&m_pid, xvfb->c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (spawned != 0) {
            m_pid = 0;
            close(pipeEnds[0]);
            return;
        }
        std::string number;
        pollfd reader{pipeEnds[0], POLLIN, 0};
        while (poll(&reader, 1, 10000) > 0) {
            char c = 0;
            if (read(pipeEnds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(pipeEnds[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~XServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

// A session bus of the run's own, where dbus-daemon is installed, as a desktop session has one:
// without one, libdbus starts one (forking dbus-launch) for every X client whose first window
// asks for the bus, as Qt's accessibility does, the bare window's as well.
class SessionBus {
public:
    SessionBus()
        : m_daemon(findInPath("dbus-daemon").value_or("dbus-daemon"),
                   {"--session", "--nofork", "--nopidfile", "--print-address"}, currentEnvironment()) {
        if (!m_daemon.Started() || !m_daemon.ReadUntil("\n", std::chrono::seconds(10)))
            return;
        m_address = m_daemon.output.substr(0, m_daemon.output.find('\n'));
    }

    // Empty where there is none.
    const std::string& Address() const { return m_address; }

private:
    Child m_daemon;
    std::string m_address;
};

// A client of the X server that is told of every window mapped on its screen, as a window
// manager is: the moment a window of a process appears there is the moment a person can see it.
class MapWatch {
public:
    explicit MapWatch(const std::string& display) : m_connection(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(m_connection) != 0)
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const xcb_void_cookie_t selected =
            xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, selected)) {
            std::free(error);
            return;
        }
        constexpr char kPidAtom[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof kPidAtom - 1, kPidAtom), nullptr);
        if (atom == nullptr)
            return;
        m_pidAtom = atom->atom;
        std::free(atom);
        m_ready = true;
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool Ready() const { return m_ready; }

    // Forgets what was mapped before: the windows of processes that have ended.
    void Forget() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    struct Mapped {
        std::chrono::steady_clock::time_point at;
        std::string size; // "<width>x<height>"
    };

    // When the first managed (not override-redirect) window of process pid larger than one
    // pixel was mapped, and its size. A hub that makes way for the one device's page is mapped
    // one pixel large, out of sight. passOver: a window title whose windows do not count.
    std::optional<Mapped> WaitForWindowOf(pid_t pid, std::chrono::steady_clock::duration limit,
                                          const std::string& passOver = {}) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        auto arrived = std::chrono::steady_clock::now();
        while (true) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (event == nullptr) {
                if (xcb_connection_has_error(m_connection) != 0)
                    return std::nullopt;
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    return std::nullopt;
                pollfd reader{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                poll(&reader, 1, static_cast<int>(left.count()));
                arrived = std::chrono::steady_clock::now();
                continue;
            }
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            const xcb_window_t window = map->window;
            const bool ours = mapped && map->override_redirect == 0 && PidOf(window) == pid;
            std::free(event);
            if (!ours)
                continue;
            const std::optional<std::string> size = SizeOf(window);
            if (size && (passOver.empty() || NameOf(window) != passOver))
                return Mapped{arrived, *size};
        }
    }

private:
    std::optional<pid_t> PidOf(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        std::optional<pid_t> pid;
        if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 4) {
            uint32_t value = 0;
            std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
            pid = static_cast<pid_t>(value);
        }
        std::free(reply);
        return pid;
    }

    std::string NameOf(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        std::string name;
        if (reply != nullptr && reply->format == 8)
            name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return name;
    }

    // Nothing for a window of one pixel or none.
    std::optional<std::string> SizeOf(xcb_window_t window) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        std::optional<std::string> size;
        if (geometry != nullptr && (geometry->width > 1 || geometry->height > 1))
            size = std::to_string(geometry->width) + "x" + std::to_string(geometry->height);
        std::free(geometry);
        return size;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
    bool m_ready = false;
};

std::optional<double> valueAfter(const std::string& output, const std::string& key) {
    const auto at = output.find(key + " ");
    if (at == std::string::npos)
        return std::nullopt;
    return std::strtod(output.c_str() + at + key.size() + 1, nullptr);
}

std::optional<std::string> textAfter(const std::string& output, const std::string& key) {
    const auto at = output.find(key + " ");
    if (at == std::string::npos)
        return std::nullopt;
    const auto from = at + key.size() + 1;
    return output.substr(from, output.find('\n', from) - from);
}

std::vector<double> valuesAfter(const std::string& output, const std::string& key) {
    std::vector<double> values;
    for (std::size_t at = output.find(key + " "); at != std::string::npos;
         at = output.find(key + " ", at + 1))
        values.push_back(std::strtod(output.c_str() + at + key.size() + 1, nullptr));
    return values;
}

struct ProbeResult {
    // From the exec, as the user waits for it, and from main().
    std::optional<double> firstPaintMs;
    std::optional<double> firstPaintFromMainMs;
    std::optional<double> firstPaintCpuMs;
    std::optional<double> residentMib;
    std::string output;
};

// paintOnly: the process is ended once it told its first paint.
ProbeResult runProbe(const std::string& program, const std::vector<std::string>& arguments,
                     const Environment& environment, bool paintOnly = false) {
    Child child(program, arguments, environment);
    ProbeResult result;
    if (!child.Started())
        return result;
    if (child.ReadUntil("first-paint-ms", kProbeDeadline))
        result.firstPaintMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - child.start).count();
    if (paintOnly)
        child.ReadLineOf("first-paint-size", kProbeDeadline);
    else
        child.ReadUntil({}, kProbeDeadline);
    result.output = child.output;
    result.firstPaintFromMainMs = valueAfter(child.output, "first-paint-ms");
    result.firstPaintCpuMs = valueAfter(child.output, "first-paint-cpu-ms");
    if (const auto kib = valueAfter(child.output, "rss-kib"); kib && *kib > 0)
        result.residentMib = *kib / 1024.0;
    return result;
}

// size: "<width>x<height>"; empty: the bare window's own.
ProbeResult runBare(const ProbeHome& home, const std::string& display, const std::string& size = {},
                    bool paintOnly = false) {
    std::vector<std::string> arguments;
    if (!size.empty())
        arguments = {"--size", size};
    return runProbe(TOLVARN_BARE_WINDOW, arguments, home.Variables(display), paintOnly);
}

ProbeResult runProgram(const ProbeHome& home, const std::string& display, const std::string& mode,
                       const std::vector<std::string>& more = {}, bool paintOnly = false) {
    std::vector<std::string> arguments{mode};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runProbe(TOLVARN_STARTUP_PROBE, arguments, home.Variables(display), paintOnly);
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The machine's load over the last minute: the other work that stretches both of a pair.
double loadNow() {
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : 0;
}

// The simulator in a process of its own, serving devices on the home's bus; ready once every
// device has its socket.
class Simulator {
public:
    Simulator(const ProbeHome& home, const std::vector<std::string>& devices)
        : m_child(TOLVARN_DEVSIM, withBus(home, devices), currentEnvironment()) {
        const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < waitUntil) {
            std::size_t sockets = 0;
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home.Bus()))
                ++sockets;
            if (sockets >= devices.size())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    static std::vector<std::string> withBus(const ProbeHome& home, const std::vector<std::string>& devices) {
        std::vector<std::string> arguments{"--bus", home.Bus()};
        arguments.insert(arguments.end(), devices.begin(), devices.end());
        return arguments;
    }

    Child m_child;
};

// The device of a first window on the bus of the home, where it has one.
void plugFor(std::optional<Simulator>& simulator, const ProbeHome& home, const FirstWindow& first) {
    if (first.device != nullptr)
        simulator.emplace(home, std::vector<std::string>{first.device});
}

// What the pairs of a start gave: the program's and the bare window's times, the ratio of
// each pair, the median ratio of each round, the load at each round's end.
struct Pairs {
    std::vector<double> bare, program, ratios, roundRatios, loads;
    // A second measure of each (the CPU time, the time from main), where there is one.
    std::vector<double> bareOther, programOther, otherRatios;
    std::vector<double> bareThird, programThird;

    void Tell(benchmark::State& state) const {
        state.counters["bare_ms"] = median(bare);
        state.counters["start_ms"] = median(program);
        state.counters["x_bare"] = median(ratios);
        state.counters["round_x_lo"] = *std::min_element(roundRatios.begin(), roundRatios.end());
        state.counters["round_x_hi"] = *std::max_element(roundRatios.begin(), roundRatios.end());
        state.counters["load"] = median(loads);
        state.counters["load_hi"] = *std::max_element(loads.begin(), loads.end());
    }
};

// Rounds of pairs, each pair's order swapped from the last. run(program) gives one start's
// measures (time, and optionally two more), nothing when it failed.
template <class Run>
bool runPairs(benchmark::State& state, Pairs& pairs, Run run) {
    for (auto _ : state) {
        std::vector<double> round;
        for (int pair = 0; pair < kMapPairs; ++pair) {
            std::optional<std::array<double, 3>> bare, program;
            if (pair % 2 == 0) {
                bare = run(false);
                program = run(true);
            } else {
                program = run(true);
                bare = run(false);
            }
            if (!bare || !program || (*bare)[0] <= 0)
                return false;
            pairs.bare.push_back((*bare)[0]);
            pairs.program.push_back((*program)[0]);
            round.push_back((*program)[0] / (*bare)[0]);
            pairs.bareOther.push_back((*bare)[1]);
            pairs.programOther.push_back((*program)[1]);
            if ((*bare)[1] > 0)
                pairs.otherRatios.push_back((*program)[1] / (*bare)[1]);
            pairs.bareThird.push_back((*bare)[2]);
            pairs.programThird.push_back((*program)[2]);
        }
        pairs.roundRatios.push_back(median(round));
        pairs.ratios.insert(pairs.ratios.end(), round.begin(), round.end());
        pairs.loads.push_back(loadNow());
    }
    return true;
}

// Exec to the first painted window on the offscreen platform, the program against the bare
// window of that window's size, in pairs over rounds as MapOnX takes them; the main thread's
// CPU time to that paint as well.
void StartUp(benchmark::State& state, FirstWindow first) {
    const std::string display; // offscreen
    ProbeHome home;
    std::optional<Simulator> simulator;
    plugFor(simulator, home, first);
    // The first start of each warms the file cache; the program's tells its window's size.
    const ProbeResult warm = runProgram(home, display, first.probeMode, {}, true);
    const std::optional<std::string> size = textAfter(warm.output, "first-paint-size");
    if (!warm.firstPaintMs || !size) {
        state.SkipWithError("the program's window was not painted: is tolvarn-startup-probe built?");
        return;
    }
    state.SetLabel(*size);
    runBare(home, display, *size, true);
    Pairs pairs;
    const bool ran = runPairs(state, pairs, [&](bool program) -> std::optional<std::array<double, 3>> {
        const ProbeResult run = program ? runProgram(home, display, first.probeMode, {}, true)
                                        : runBare(home, display, *size, true);
        if (!run.firstPaintMs || !run.firstPaintCpuMs || !run.firstPaintFromMainMs)
            return std::nullopt;
        return std::array<double, 3>{*run.firstPaintMs, *run.firstPaintCpuMs, *run.firstPaintFromMainMs};
    });
    if (!ran) {
        state.SkipWithError("a probe told nothing: are tolvarn-startup-probe and tolvarn-bare-window built?");
        return;
    }
    pairs.Tell(state);
    // The main thread's CPU time from the exec to the first paint: the work itself, which a
    // loaded machine stretches less than the time.
    state.counters["bare_cpu_ms"] = median(pairs.bareOther);
    state.counters["start_cpu_ms"] = median(pairs.programOther);
    state.counters["cpu_x_bare"] = median(pairs.otherRatios);
    // Without what every process pays before main(): loading and linking the libraries.
    state.counters["bare_main_ms"] = median(pairs.bareThird);
    state.counters["start_main_ms"] = median(pairs.programThird);
}
BENCHMARK_CAPTURE(StartUp, hub, kHubFirst)
    ->Iterations(kMapRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(StartUp, zephyk, kZephykFirst)
    ->Iterations(kMapRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(StartUp, harvex, kHarvexFirst)
    ->Iterations(kMapRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(StartUp, numpad, kNumPadFirst)
    ->Iterations(kMapRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Milliseconds from the exec to the first window of the process mapped, and its size;
// nothing when none came in time.
std::optional<std::pair<double, std::string>> mapMs(MapWatch& watch, const std::string& program,
                                                    const std::vector<std::string>& arguments,
                                                    const Environment& environment,
                                                    const std::string& passOver = {}) {
    watch.Forget();
    Child child(program, arguments, environment);
    if (!child.Started())
        return std::nullopt;
    const auto mapped = watch.WaitForWindowOf(child.Pid(), kProbeDeadline, passOver);
    if (!mapped)
        return std::nullopt;
    return std::make_pair(std::chrono::duration<double, std::milli>(mapped->at - child.start).count(),
                          mapped->size);
}

// The program itself, started as a person starts it (with no device, or with the one device
// whose page it shows first), against the bare window of its first window's size: exec to the
// window mapped on X, in pairs taken in turns (each pair's order swapped from the last), over
// rounds of pairs. x_bare is the median of the pairs' ratios.
void MapOnX(benchmark::State& state, FirstWindow first) {
    XServer server;
    if (server.Display().empty()) {
        state.SkipWithError("no Xvfb (Debian package xvfb): nothing measured on X");
        return;
    }
    MapWatch watch(server.Display());
    if (!watch.Ready()) {
        state.SkipWithError("the X server cannot be watched");
        return;
    }
    ProbeHome home;
    std::optional<Simulator> simulator;
    plugFor(simulator, home, first);
    Environment environment = home.Variables(server.Display());
    const SessionBus bus;
    if (!bus.Address().empty())
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus.Address();
    else
        environment.erase("DBUS_SESSION_BUS_ADDRESS");
    // A page comes up in the hub's place: the hub does not count, even where it is mapped.
    const std::string passOver = first.device != nullptr ? kHubTitle : "";
    // The first start of each warms the file cache; the program's tells its window's size.
    const auto warm = mapMs(watch, TOLVARN_PROGRAM, {}, environment, passOver);
    if (!warm) {
        state.SkipWithError("the program's window was not mapped: is tolvarn-control-center built?");
        return;
    }
    const std::vector<std::string> bareArguments{"--size", warm->second};
    state.SetLabel(warm->second + (bus.Address().empty() ? ", no session bus" : ""));
    mapMs(watch, TOLVARN_BARE_WINDOW, bareArguments, environment);
    Pairs pairs;
    const bool ran = runPairs(state, pairs, [&](bool program) -> std::optional<std::array<double, 3>> {
        const auto mapped = program ? mapMs(watch, TOLVARN_PROGRAM, {}, environment, passOver)
                                    : mapMs(watch, TOLVARN_BARE_WINDOW, bareArguments, environment);
        if (!mapped)
            return std::nullopt;
        return std::array<double, 3>{mapped->first, 0, 0};
    });
    if (!ran) {
        state.SkipWithError(
            "a window was not mapped: are tolvarn-control-center and tolvarn-bare-window built?");
        return;
    }
    pairs.Tell(state);
}
BENCHMARK_CAPTURE(MapOnX, hub, kHubFirst)
    ->Iterations(kMapRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(MapOnX, zephyk, kZephykFirst)
    ->Iterations(kMapRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(MapOnX, harvex, kHarvexFirst)
    ->Iterations(kMapRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(MapOnX, numpad, kNumPadFirst)
    ->Iterations(kMapRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Resident memory once idle with no device: the hub shown, sent to the tray after it was
// shown, and started into the tray.
void IdleMemory(benchmark::State& state) {
    ProbeHome home;
    std::vector<double> bare, hub, tray, hidden;
    for (auto _ : state) {
        const ProbeResult bareRun = runBare(home, {});
        const ProbeResult hubRun = runProgram(home, {}, "hub");
        const ProbeResult trayRun = runProgram(home, {}, "tray");
        const ProbeResult hiddenRun = runProgram(home, {}, "hidden");
        if (!bareRun.residentMib || !hubRun.residentMib || !trayRun.residentMib || !hiddenRun.residentMib) {
            state.SkipWithError("a probe told nothing");
            return;
        }
        bare.push_back(*bareRun.residentMib);
        hub.push_back(*hubRun.residentMib);
        tray.push_back(*trayRun.residentMib);
        hidden.push_back(*hiddenRun.residentMib);
    }
    state.counters["bare_MiB"] = median(bare);
    state.counters["hub_MiB"] = median(hub);
    state.counters["tray_MiB"] = median(tray);
    state.counters["hidden_MiB"] = median(hidden);
}
BENCHMARK(IdleMemory)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A notification area on the X server, as a desktop has one: trayer, where it is installed,
// running until it owns the tray's selection. The program's icon then lives in it.
class TrayHost {
public:
    explicit TrayHost(const std::string& display) {
        const std::optional<std::string> trayer = findInPath("trayer");
        if (!trayer)
            return;
        Environment environment = currentEnvironment();
        environment["DISPLAY"] = display;
        environment.erase("WAYLAND_DISPLAY");
        m_child.emplace(*trayer, std::vector<std::string>{"--edge", "bottom", "--align", "right"},
                        environment);
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection) == 0) {
            constexpr char kSelection[] = "_NET_SYSTEM_TRAY_S0";
            xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, sizeof kSelection - 1, kSelection), nullptr);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (atom != nullptr && !m_running && std::chrono::steady_clock::now() < deadline) {
                xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
                    connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
                m_running = owner != nullptr && owner->owner != XCB_NONE;
                std::free(owner);
                if (!m_running)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            std::free(atom);
        }
        xcb_disconnect(connection);
    }

    bool Running() const { return m_running; }

private:
    std::optional<Child> m_child;
    bool m_running = false;
};

// Every page opened once against its simulated device, the macro manager opened and closed,
// everything sent to the tray; then kPageRounds more rounds of the same. On X where Xvfb is
// installed, as the program lives on a desktop; else offscreen.
void PagesInTray(benchmark::State& state) {
    XServer server;
    const std::string& display = server.Display();
    std::optional<TrayHost> trayHost;
    if (!display.empty())
        trayHost.emplace(display);
    state.SetLabel(display.empty()                   ? "offscreen (no Xvfb)"
                   : trayHost && trayHost->Running() ? "X, trayer"
                                                     : "X, no notification area (no trayer)");
    for (auto _ : state) {
        ProbeHome home;
        const Simulator simulator(home, {std::begin(kAllDevices), std::end(kAllDevices)});
        const ProbeResult bare = runBare(home, display);
        const ProbeResult pages = runProgram(home, display, "pages", {std::to_string(kPageRounds)});
        const std::optional<double> tray = valueAfter(pages.output, "tray-rss-kib");
        const std::vector<double> cycles = valuesAfter(pages.output, "cycle-rss-kib");
        if (!bare.residentMib || !tray || cycles.size() != static_cast<std::size_t>(kPageRounds)) {
            state.SkipWithError("the page probe did not finish its rounds");
            return;
        }
        state.counters["bare_MiB"] = *bare.residentMib;
        state.counters["tray_MiB"] = *tray / 1024.0;
        state.counters["tray_over_bare_MiB"] = *tray / 1024.0 - *bare.residentMib;
        // Threads the program holds in the tray after the first round (the first told).
        if (const std::optional<double> threads = valueAfter(pages.output, "threads"))
            state.counters["tray_threads"] = *threads;
        state.counters["first_round_MiB"] = cycles.front() / 1024.0;
        state.counters["last_round_MiB"] = cycles.back() / 1024.0;
        state.counters["most_MiB"] = *std::max_element(cycles.begin(), cycles.end()) / 1024.0;
        // From the second round on: the first keeps what a page makes once (its widgets).
        state.counters["growth_MiB"] = (cycles.back() - cycles.front()) / 1024.0;
    }
}
BENCHMARK(PagesInTray)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A Harvex window on its Status tab for kStatusSeconds of the program's clock (shortened by
// TOLVARN_TIME_SCALE, which the probe passes on): the threads the process made meanwhile, and
// the seconds that stood for.
void StatusPoll(benchmark::State& state) {
    for (auto _ : state) {
        ProbeHome home;
        // Two devices, so that the hub shows itself rather than the one page.
        const Simulator simulator(home, {"harvex", "numpad"});
        const ProbeResult poll = runProgram(home, {}, "poll", {std::to_string(kStatusSeconds)});
        const std::optional<double> threads = valueAfter(poll.output, "poll-threads-made");
        const std::optional<double> reads = valueAfter(poll.output, "poll-reads");
        if (!threads || !reads) {
            state.SkipWithError("the mouse window did not reach its Status tab");
            return;
        }
        state.counters["seconds"] = kStatusSeconds;
        state.counters["threads_made"] = *threads;
        state.counters["status_reads"] = *reads;
    }
}
BENCHMARK(StatusPoll)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
