/*
 * Track a device's nodes by path and derive one link state from them. Arrived and Removed update
 * the path sets, and Update then recomputes the state. Because paths are kept rather than counts,
 * a repeated arrival or the removal of an unknown node is harmless. Reset rebuilds everything from
 * a snapshot of the present nodes.
 */
#include "devicepage/link_state.h"

#include <algorithm>

namespace {

bool isInterface(const DeviceNode& node, const OwnInterface& own) {
    return node.interfaceNumber == own.interfaceNumber &&
           (own.collection == 0 || node.collection == own.collection);
}

} // namespace

const char* linkStateName(LinkState state) {
    switch (state) {
    case LinkState::Absent:
        return "absent";
    case LinkState::Application:
        return "application";
    case LinkState::BootLoader:
        return "boot loader";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

LinkTracker::LinkTracker(DeviceId applicationId, std::vector<DeviceId> bootLoaderIds,
                         std::vector<OwnInterface> interfaces)
    : m_applicationId(applicationId), m_bootLoaderIds(std::move(bootLoaderIds)),
      m_interfaces(std::move(interfaces)), m_ownPaths(m_interfaces.size()) {}

void LinkTracker::Reset(const std::vector<DeviceNode>& present) {
    for (std::set<std::string>& paths : m_ownPaths)
        paths.clear();
    m_commandPaths.clear();
    m_bootPaths.clear();
    m_state = LinkState::Absent;
    for (const DeviceNode& node : present)
        Arrived(node);
}

bool LinkTracker::IsOwn(const DeviceNode& node) const {
    return node.Id() == m_applicationId &&
           std::any_of(m_interfaces.begin(), m_interfaces.end(),
                       [&node](const OwnInterface& own) { return isInterface(node, own); });
}

bool LinkTracker::IsBootLoader(const DeviceNode& node) const {
    return std::find(m_bootLoaderIds.begin(), m_bootLoaderIds.end(), node.Id()) != m_bootLoaderIds.end();
}

bool LinkTracker::Arrived(const DeviceNode& node) {
    if (IsBootLoader(node))
        m_bootPaths.insert(node.path);
    for (std::size_t i = 0; i < m_interfaces.size(); ++i) {
        if (node.Id() == m_applicationId && isInterface(node, m_interfaces[i]))
            m_ownPaths[i].insert(node.path);
    }
    // The command layer opens the vendor collection on whichever interface lists it: a mouse
    // may carry it beside its consumer control on MI_02.
    if (node.Id() == m_applicationId && node.usage == 0)
        m_commandPaths.insert(node.path);
    return Update();
}

bool LinkTracker::Removed(const DeviceNode& node) {
    // The id is not checked: a path that no set holds is simply not found.
    m_bootPaths.erase(node.path);
    for (std::set<std::string>& paths : m_ownPaths)
        paths.erase(node.path);
    m_commandPaths.erase(node.path);
    return Update();
}

bool LinkTracker::Update() {
    const auto present = [](const std::set<std::string>& paths) { return !paths.empty(); };
    // The emptiness check keeps a tracker with no own interfaces from ever reaching Application,
    // since all_of over no sets is true.
    const bool all = !m_ownPaths.empty() && std::all_of(m_ownPaths.begin(), m_ownPaths.end(), present) &&
                     !m_commandPaths.empty();
    const bool any = std::any_of(m_ownPaths.begin(), m_ownPaths.end(), present);
    LinkState next = m_state;
    if (all)
        next = LinkState::Application;
    else if (!any || m_state != LinkState::Application)
        next = m_bootPaths.empty() ? LinkState::Absent : LinkState::BootLoader;
    // Between the first and the last of its interfaces the device keeps the state it had.
    const bool changed = next != m_state;
    m_state = next;
    return changed;
}

std::vector<DeviceId> LinkTracker::WatchedIds() const {
    // The application id comes first, then the boot-loader ids in their given order.
    std::vector<DeviceId> ids{m_applicationId};
    ids.insert(ids.end(), m_bootLoaderIds.begin(), m_bootLoaderIds.end());
    return ids;
}
