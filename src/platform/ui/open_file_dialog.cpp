/*
 * A non-native open dialog with a progress strip added under its grid layout. After the first
 * show, a timer advances the strip by a fixed step each period until it is full, and then stops.
 */
#include "platform/ui/open_file_dialog.h"

#include <algorithm>

#include <QGridLayout>
#include <QProgressBar>

namespace platform {
namespace {

// 6 dialog units of the strip's template at the dialog font.
constexpr int kStripHeight = 10;

} // namespace

OpenFileDialog::OpenFileDialog(QWidget* parent, const QString& title, const QString& start,
                               const QString& filter)
    : QFileDialog(parent, title, start, filter), m_strip(new QProgressBar(this)),
      m_timers(this, [this](UINT) { Step(); }) {
    // The Qt-drawn dialog is used so that layout() is its own grid, which the strip can join.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    m_strip->setRange(0, kStripFull);
    m_strip->setValue(0);
    m_strip->setTextVisible(false);
    m_strip->setFixedHeight(kStripHeight);
    m_strip->setObjectName(QStringLiteral("openProgressStrip"));
    // The strip takes a new bottom row spanning every column. With any other kind of layout it is
    // added to no layout.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_strip, grid->rowCount(), 0, 1, grid->columnCount());
}

QString OpenFileDialog::Choose(QWidget* parent, const QString& title, const QString& start,
                               const QString& filter) {
    OpenFileDialog dialog(parent, title, start, filter);
    // In ExistingFile mode an accepted dialog yields the chosen path; value(0) gives an empty
    // string when the list is empty.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void OpenFileDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    // The timer starts only on the first show, so hiding and showing again does not restart the
    // strip.
    if (m_started)
        return;
    m_started = true;
    m_timers.SetTimer(kStripTimerId, kStripPeriodMs);
}

void OpenFileDialog::Step() {
    // Clamped so the last step never goes past kStripFull. Once the strip is full, the timer is
    // killed.
    m_strip->setValue(std::min(kStripFull, m_strip->value() + kStripStep));
    if (m_strip->value() >= kStripFull)
        m_timers.KillTimer(kStripTimerId);
}

} // namespace platform
