/*
 * A fixed-size dialog that edits a single delay in milliseconds. OnInitDialog fills the texts,
 * chooses an edit or add title and sets the edit's starting text. OnOK clamps the entry and writes
 * it both to the event and to the remembered default, then closes with IDOK.
 */
#include "macros/ui/add_delay.h"

#include "macros/macro_strings.h"
#include "macros/ui/macro_edit_look.h"
#include "platform/app_ini.h"
#include "platform/string_table.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CAddDelay::CAddDelay(QWidget* parent) : CommandDialog(parent) {
    setObjectName(QStringLiteral("AddDelay"));
    setFont(MacroItemDialogFont());
    setFixedSize(230, 84);
    m_delayLabel = new QLabel(this);
    m_delayLabel->setGeometry(12, 14, 60, 22);
    m_delay = new QLineEdit(this);
    m_delay->setObjectName(QStringLiteral("delay"));
    m_delay->setGeometry(76, 14, 90, 22);
    m_msLabel = new QLabel(this);
    m_msLabel->setGeometry(172, 14, 50, 22);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(76, 48, 90, 26);
    ok->setDefault(true);
    BindButton(ok, IDOK);
    m_commands.on(IDOK, [this](UINT) { OnOK(); });
}

CAddDelay::~CAddDelay() = default;

bool CAddDelay::OnInitDialog() {
    m_delayLabel->setText(platform::loadUiString(IDS_MACRO_DELAY));
    m_msLabel->setText(platform::loadUiString(IDS_MS));
    const QString delayWord = platform::loadUiString(IDS_MACRO_DELAY);
    // A nonzero type means an existing item is being edited. A zero type means a new delay, which
    // starts from the last value entered.
    if (event.type != 0) {
        setWindowTitle(QStringLiteral("%1 %2").arg(delayWord, platform::loadUiString(IDS_EDIT)));
    } else {
        setWindowTitle(QStringLiteral("%1 %2").arg(delayWord, platform::loadUiString(IDS_MACRO_ADD)));
        event = MacroEvent::delay(g_AppIni.DelayTime);
    }
    if ((event.p2 & 0xFF & MACRO_DELAY_KIND_MASK) != 0)
        m_delay->setText(QString::asprintf("%0.3f", 1.0));
    else
        m_delay->setText(QString::number(event.p1));
    move(x, y);
    return true;
}

void CAddDelay::OnOK() {
    // The entry is clamped to 0 through MACRO_ITEM_DELAY_MAX, so "-5" becomes 0.
    const int ms = static_cast<int>(std::clamp(ReadEditNumber(m_delay->text()), 0LL, MACRO_ITEM_DELAY_MAX));
    // Stored so that the next added delay starts with this value.
    g_AppIni.DelayTime = ms;
    // Only type and the new milliseconds are kept; p2 and p3 are reset to 0.
    event = MacroEvent{event.type, ms, 0, 0};
    EndDialog(static_cast<int>(IDOK));
}
