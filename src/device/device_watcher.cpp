#include "device/device_watcher.h"

#include "platform/clock.h"
#include "platform/hid_backend.h"

#include <algorithm>
#include <deque>
#include <map>
#include <tuple>

#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcWatcher, "tolvarn.device.watcher", QtWarningMsg)

struct SeenNode {
    DeviceNode node;
    platform::HidNodeStamp stamp;
};

// The same node in the same life. The collection index is left out: it is counted from the
// other entries of the interface, and a stray entry beside a node must not make it new.
bool sameLife(const SeenNode& a, const SeenNode& b) {
    return a.node.path == b.node.path && a.node.vendorId == b.node.vendorId &&
           a.node.productId == b.node.productId && a.node.interfaceNumber == b.node.interfaceNumber &&
           a.node.usagePage == b.node.usagePage && a.node.usage == b.node.usage && a.stamp == b.stamp;
}

bool contains(const std::vector<SeenNode>& nodes, const SeenNode& node) {
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const SeenNode& other) { return sameLife(other, node); });
}

// One enumeration as nodes. An interface with several top-level collections is listed once
// per collection (hidraw: one node listed again and again; the virtual bus: one socket
// each); its entries are numbered from 1 in the order listed, as the system numbers COLnn.
std::vector<SeenNode> enumerateNodes() {
    std::vector<SeenNode> nodes;
    using InterfaceKey = std::tuple<WORD, WORD, int, std::string>;
    std::map<InterfaceKey, std::vector<std::size_t>> interfaces;
    for (const platform::HidInterfaceInfo& info : platform::hidBackend().enumerate(0, 0)) {
        SeenNode seen;
        seen.node.path = info.path;
        seen.node.vendorId = info.vendorId;
        seen.node.productId = info.productId;
        seen.node.interfaceNumber = info.interfaceNumber;
        seen.node.usagePage = info.usagePage;
        seen.node.usage = info.usage;
        seen.stamp = info.stamp;
        // Some hidapi versions list a collection more than once.
        if (contains(nodes, seen))
            continue;
        const InterfaceKey key{info.vendorId, info.productId, info.interfaceNumber,
                               info.interfaceKey.empty() ? info.path : info.interfaceKey};
        interfaces[key].push_back(nodes.size());
        nodes.push_back(std::move(seen));
    }
    for (const auto& [key, members] : interfaces) {
        if (members.size() < 2)
            continue;
        for (std::size_t i = 0; i < members.size(); ++i)
            nodes[members[i]].node.collection = static_cast<int>(i + 1);
    }
    return nodes;
}

} // namespace

QString deviceNameIds(WORD vendorId, WORD productId) {
    return QString::asprintf("VID_%04X&PID_%04X", vendorId, productId);
}

QString DeviceNode::Name() const {
    QString name = deviceNameIds(vendorId, productId);
    if (interfaceNumber >= 0)
        name += QString::asprintf("&MI_%02X", static_cast<unsigned>(interfaceNumber));
    if (collection > 0)
        name += QString::asprintf("&COL%02d", collection);
    return (name + QLatin1Char('#') + QString::fromStdString(path)).toUpper();
}

struct DeviceWatcher::State {
    struct Receiver {
        QObject* key = nullptr; // only compared: it may be gone
        QPointer<QObject> alive;
        std::vector<DeviceId> ids;
        Handler onArrival;
        Handler onRemoval;
        QMetaObject::Connection onDestroyed;
        bool active = true;

        bool wants(DeviceId id) const {
            return ids.empty() || std::find(ids.begin(), ids.end(), id) != ids.end();
        }
    };
    struct Delivery {
        std::shared_ptr<Receiver> receiver;
        bool arrival = false;
        DeviceNode node;
    };

    explicit State(DeviceWatcher& owner) : owner(owner) {}

    DeviceWatcher& owner;
    // What tells of changes, for the backend it was made for; or the fallback poll.
    std::weak_ptr<platform::HidBackend> followedBackend;
    bool following = false;
    std::unique_ptr<platform::HidChangeMonitor> monitor;
    QPointer<QSocketNotifier> notifier; // a child of owner
    QTimer fallbackTimer;
    std::vector<SeenNode> seen;
    std::vector<DeviceNode> present;
    std::vector<std::shared_ptr<Receiver>> receivers;
    // One queue for every receiver: a handler that runs a nested event loop (a message box)
    // lets later polls go on, and each receiver still hears of a node in the order it changed.
    std::deque<Delivery> deliveries;

    // Enumerates and queues what changed since the last enumeration.
    void Refresh() {
        std::vector<SeenNode> now = enumerateNodes();
        std::vector<DeviceNode> gone;
        std::vector<DeviceNode> came;
        for (const SeenNode& old : seen)
            if (!contains(now, old))
                gone.push_back(old.node);
        for (const SeenNode& node : now)
            if (!contains(seen, node))
                came.push_back(node.node);
        seen = std::move(now);
        present.clear();
        for (const SeenNode& node : seen)
            present.push_back(node.node);
        // Removals first: a node that restarted under the same path goes before it comes back.
        Queue(gone, false);
        Queue(came, true);
    }

    void Queue(const std::vector<DeviceNode>& nodes, bool arrival) {
        for (const DeviceNode& node : nodes)
            for (const auto& receiver : receivers)
                if (receiver->wants(node.Id()))
                    deliveries.push_back({receiver, arrival, node});
    }

    void Deliver() {
        while (!deliveries.empty()) {
            const Delivery delivery = std::move(deliveries.front());
            deliveries.pop_front();
            const Receiver& receiver = *delivery.receiver;
            if (!receiver.active || receiver.alive.isNull())
                continue;
            const Handler& handler = delivery.arrival ? receiver.onArrival : receiver.onRemoval;
            if (handler)
                handler(delivery.node);
        }
    }

    void Drop(QObject* key) {
        std::erase_if(receivers, [key](const std::shared_ptr<Receiver>& receiver) {
            if (receiver->key != key)
                return false;
            receiver->active = false;
            QObject::disconnect(receiver->onDestroyed);
            return true;
        });
        if (receivers.empty())
            StopFollowing();
    }

    // Follows the backend in use (tests replace it) by its monitor, else by the fallback poll.
    void Follow() {
        const std::shared_ptr<platform::HidBackend> backend = platform::currentHidBackend();
        if (following && followedBackend.lock() == backend)
            return;
        StopFollowing();
        following = true;
        followedBackend = backend;
        std::string why;
        monitor = backend->watchChanges(why);
        if (!monitor) {
            StartFallbackPoll(QString::fromStdString(why));
            return;
        }
        notifier = new QSocketNotifier(monitor->descriptor(), QSocketNotifier::Read, &owner);
        QObject::connect(notifier, &QSocketNotifier::activated, &owner, [this] { OnChange(); });
        qCInfo(lcWatcher).noquote() << "device watcher: woken by"
                                    << QString::fromStdString(monitor->description());
    }

    void StartFallbackPoll(const QString& why) {
        qCWarning(lcWatcher).noquote()
            << "device watcher: no change notifications (" + why + "); listing the devices every"
            << kFallbackPollPeriodMs << "ms";
        fallbackTimer.start(platform::Clock::scaledMs(kFallbackPollPeriodMs));
    }

    void StopFollowing() {
        following = false;
        followedBackend.reset();
        DropNotifier();
        monitor.reset();
        fallbackTimer.stop();
    }

    // It may be in the middle of telling of a change; it is told to wait on nothing before
    // its descriptor is closed.
    void DropNotifier() {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
        notifier = nullptr;
    }

    void OnChange() {
        if (!monitor || !monitor->takeEvents())
            return;
        if (!monitor->working()) {
            DropNotifier();
            const QString what = QString::fromStdString(monitor->description());
            monitor.reset();
            StartFallbackPoll(what + QStringLiteral(" ended"));
        }
        owner.Poll();
    }
};

DeviceWatcher::DeviceWatcher() : m_state(std::make_unique<State>(*this)) {
    connect(&m_state->fallbackTimer, &QTimer::timeout, this, [this] { Poll(); });
}

DeviceWatcher::~DeviceWatcher() = default;

DeviceWatcher& DeviceWatcher::Instance() {
    // Never destroyed: windows unwatch from their destructors, also while the program ends.
    static DeviceWatcher* const instance = new DeviceWatcher();
    return *instance;
}

void DeviceWatcher::Watch(QObject* receiver, std::vector<DeviceId> ids, Handler onArrival,
                          Handler onRemoval) {
    if (receiver == nullptr)
        return;
    // Followed before the enumeration, so that no change falls between the two.
    m_state->Follow();
    // What changed since the last enumeration goes to those who watched then; the
    // newcomer's baseline is this one.
    m_state->Refresh();
    auto entry = std::make_shared<State::Receiver>();
    entry->key = receiver;
    entry->alive = receiver;
    entry->ids = std::move(ids);
    entry->onArrival = std::move(onArrival);
    entry->onRemoval = std::move(onRemoval);
    entry->onDestroyed =
        connect(receiver, &QObject::destroyed, this, [this, receiver] { m_state->Drop(receiver); });
    m_state->receivers.push_back(std::move(entry));
    // Handlers never run inside Watch: the caller may be half made.
    if (!m_state->deliveries.empty())
        QMetaObject::invokeMethod(
            this, [this] { m_state->Deliver(); }, Qt::QueuedConnection);
}

void DeviceWatcher::Unwatch(QObject* receiver) {
    m_state->Drop(receiver);
}

const std::vector<DeviceNode>& DeviceWatcher::Present() const {
    return m_state->present;
}

void DeviceWatcher::Poll() {
    if (!m_state->receivers.empty())
        m_state->Follow();
    m_state->Refresh();
    m_state->Deliver();
}

bool DeviceWatcher::FollowsEvents() const {
    return m_state->monitor != nullptr;
}
