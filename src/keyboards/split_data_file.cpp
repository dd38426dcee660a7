/*
 * Builds the open and save dialogs' file filters by putting the data-file suffix into two fixed
 * texts that differ only by a space.
 */
#include "keyboards/split_data_file.h"

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString QxdOpenFilter() {
    return QStringLiteral("TolvarnControlCenter Data file (*.%1)").arg(fromUtf8(QXD_SUFFIX));
}

QString QxdSaveFilter() {
    return QStringLiteral("TolvarnControlCenterData file (*.%1)").arg(fromUtf8(QXD_SUFFIX));
}
