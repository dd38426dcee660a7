/*
 * Tells the user once per device node why a device could not be opened, and afterwards only for
 * reads or writes the user asked for. Its return value tells the caller whether the device is
 * refused at the moment.
 */
#include "device/ui/open_refused.h"

#include "device/hid_transport.h"
#include "platform/prompts.h"

#include <optional>
#include <set>
#include <string>

bool tellOpenRefused(DeviceId id, bool onRequest, const QString& outcome) {
    // No recorded refusal means there is nothing to tell.
    const std::optional<HidOpenRefusal> refusal = LastHidOpenRefusal(id);
    if (!refusal)
        return false;
    // Told on the user-interface thread alone.
    static std::set<std::string> toldNodes;
    QString text;
    // insert succeeds only the first time a node path is seen, and that time the full reason is
    // shown. Later, only onRequest calls get the short sentence; otherwise text stays empty and
    // nothing is shown.
    if (toldNodes.insert(refusal->path).second)
        text = outcome.isEmpty() ? refusal->message : outcome + QStringLiteral(".\n\n") + refusal->message;
    else if (onRequest)
        text =
            QStringLiteral("%1: the device node %2 cannot be opened, as told before.")
                .arg(outcome.isEmpty() ? QStringLiteral("Nothing was read from the device or written to it")
                                       : outcome,
                     QString::fromStdString(refusal->path));
    if (!text.isEmpty())
        platform::prompts().message(text, platform::PromptButtons::Ok, platform::PromptIcon::Warning);
    // Returns true even when nothing was shown, so the caller stays quiet.
    return true;
}
