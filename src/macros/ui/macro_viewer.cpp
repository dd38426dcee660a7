/*
 * Shows one device macro read-only. Two fixed tables place the image buttons and the painted
 * labels, and the name and count edits are disabled. The radios ignore the mouse and take no
 * focus, so the repeat mode can only be read. OnInitDialog loads the background and then fills the
 * fields and list from `macro` through ShowRecord, so `macro` must be set before the dialog
 * initialises; while it is null everything stays empty. A key filter on the dialog, its buttons
 * and its list swallows Escape and turns Delete into a command that does nothing. Each paint
 * composes the title, labels and summary on a copy of the background before a single draw to the
 * window.
 */
#include "macros/ui/macro_viewer.h"

#include "controls/draw_text.h"
#include "controls/ui/gdip_button.h"
#include "macros/device_macro_list.h"
#include "macros/macro_event_text.h"
#include "macros/macro_list.h"
#include "macros/ui/macro_edit_look.h"
#include "platform/language.h"
#include "platform/string_table.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTreeWidget>

namespace {

constexpr UINT IDS_VIEW_REPEAT = 187;
constexpr UINT IDS_VIEW_NAME = 188;
constexpr UINT IDS_VIEW_INFINITE = 220;
constexpr UINT IDS_VIEW_WHEN_PRESSED = 221;
constexpr UINT IDS_VIEW_LOOP_COUNT = 222;
constexpr UINT IDS_VIEW_TITLE = 239;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(129, 129, 129);

struct ButtonPlace {
    UINT id;
    UINT face;
    QRect place;
    const char* name;
};
// Three repeat-mode radios, OK and close, each with its face image, its pixel place on the
// background and its object name.
constexpr ButtonPlace kButtons[] = {
    {CMacroViewer::IDC_VIEW_INFINITE, CMacroViewer::PNG_RADIO, {24, 190, 16, 16}, "infinite"},
    {CMacroViewer::IDC_VIEW_WHEN_PRESSED, CMacroViewer::PNG_RADIO, {24, 230, 16, 16}, "whenPressed"},
    {CMacroViewer::IDC_VIEW_LOOP_COUNT, CMacroViewer::PNG_RADIO, {24, 270, 16, 16}, "loopCount"},
    {IDOK, CMacroViewer::PNG_OK, {307, 689, 87, 26}, "ok"},
    {IDCANCEL, CMacroViewer::PNG_CLOSE, {662, 10, 12, 12}, "close"},
};

struct Label {
    UINT text;
    QRect place;
    UINT format;
};
// Also used for the summary line drawn in kStatusRect.
constexpr UINT kLabelLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
// The name label is right-aligned so it ends just left of the name edit at x 150; the others sit
// right of the radio column.
constexpr Label kLabels[] = {
    {IDS_VIEW_NAME, {22, 68, 100, 22}, DT_RIGHT | DT_VCENTER | DT_SINGLELINE},
    {IDS_VIEW_REPEAT, {48, 145, 100, 16}, kLabelLeft},
    {IDS_VIEW_INFINITE, {48, 190, 100, 16}, kLabelLeft},
    {IDS_VIEW_WHEN_PRESSED, {48, 230, 100, 16}, kLabelLeft},
    {IDS_VIEW_LOOP_COUNT, {48, 270, 100, 16}, kLabelLeft},
};

} // namespace

CMacroViewer::CMacroViewer(QWidget* parent) : CommandDialog(parent) {
    setObjectName(QStringLiteral("MacroViewer"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetDragMoves(true);
    setFixedSize(kWidth, kHeight);

    for (const ButtonPlace& entry : kButtons) {
        CGdipButton* button =
            MakeMacroButton(this, entry.id, entry.face, 0, entry.place, QLatin1String(entry.name));
        // The dialog filters each button's keys, so Escape and Delete are handled the same way
        // while a button has focus.
        button->installEventFilter(this);
        m_buttons.push_back(button);
    }
    // The radios only show the mode.
    for (UINT id : {IDC_VIEW_INFINITE, IDC_VIEW_WHEN_PRESSED, IDC_VIEW_LOOP_COUNT}) {
        CGdipButton* radio = Button(id);
        ButtonLook look = radio->Look();
        // The checked face is what ShowRecord switches through SetCheckedLook to mark the macro's
        // mode.
        look.checkedImageId = PNG_RADIO_SELECTED;
        look.hasCheckedImage = true;
        radio->SetLook(look);
        radio->setAttribute(Qt::WA_TransparentForMouseEvents);
        radio->setFocusPolicy(Qt::NoFocus);
    }

    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("name"));
    m_editName->setGeometry(150, 68, 187, 22);
    // A starting limit only; ShowRecord raises it to the length of a longer name.
    m_editName->setMaxLength(MACRO_NAME_EDIT_CHARS);
    m_editName->setEnabled(false);
    m_editCount = new QLineEdit(this);
    m_editCount->setObjectName(QStringLiteral("count"));
    m_editCount->setGeometry(48, 300, 68, 22);
    m_editCount->setEnabled(false);

    m_listItems = new QTreeWidget(this);
    m_listItems->setObjectName(QStringLiteral("items"));
    m_listItems->setGeometry(158, 130, 427, 556);
    m_listItems->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listItems->installEventFilter(this);
    // Filtering the dialog's own keys as well as its children's covers every place focus can be.
    installEventFilter(this);

    m_commands.on(IDOK, [this](UINT) { OnOK(); });
    m_commands.on(IDCANCEL, [this](UINT) { OnCancel(); });
    // Delete is turned into this command, and the command deliberately does nothing.
    m_commands.on(IDC_VIEW_NOTHING, [](UINT) {});
}

CMacroViewer::~CMacroViewer() = default;

CGdipButton* CMacroViewer::Button(UINT id) const {
    return FindMacroButton(m_buttons, id);
}

bool CMacroViewer::OnInitDialog() {
    m_background = LoadMacroBackground(PNG_BACKGROUND, QSize(kWidth, kHeight));
    // The fixed size follows the loaded image, and the window is then centred on the work area at
    // that size.
    setFixedSize(m_background.size());
    setGeometry(CentredOnWorkArea(size()));
    setWindowTitle(QStringLiteral("Macro View"));

    SetMacroButtonCaption(*Button(IDOK), QStringLiteral("OK"));

    m_images = MacroRowImages();
    SetUpMacroItemList(*m_listItems);
    ShowRecord();
    return true;
}

void CMacroViewer::ShowRecord() {
    if (macro == nullptr)
        return;
    // The limit is for typing; a record's name is shown whole.
    const QString name = DeviceMacroName(*macro);
    m_editName->setMaxLength(std::max<int>(MACRO_NAME_EDIT_CHARS, static_cast<int>(name.size())));
    m_editName->setText(name);
    // The count shown is derived from `repeat` by DeviceMacroPlayCount, whatever the mode.
    m_editCount->setText(QString::number(DeviceMacroPlayCount(macro->repeat)));

    // repeat -1 gives mode 1 (infinite), -2 gives mode 2 (while pressed), and any other value
    // gives mode 3. So repeat 5 gives mode 3, and only selected[2], the loop-count radio, shows
    // checked.
    repeatMode = macro->repeat == -1 ? 1 : macro->repeat == -2 ? 2 : 3;
    const UINT selected[] = {IDC_VIEW_INFINITE, IDC_VIEW_WHEN_PRESSED, IDC_VIEW_LOOP_COUNT};
    for (int mode = 1; mode <= 3; ++mode)
        Button(selected[mode - 1])->SetCheckedLook(mode == repeatMode);

    const LANGID language = GetUiLangId();
    const std::vector<DeviceMacroLine> lines =
        DeviceMacroLines(*macro, DeviceMacroArea::FromSettings(), language);
    for (const DeviceMacroLine& line : lines) {
        auto* row = new QTreeWidgetItem(m_listItems, {line.text});
        // An empty line (image 0) shows no picture.
        if (line.image > 0)
            row->setIcon(0, MacroRowImage(m_images, line.image));
        // Every row keeps its picture number under Qt::UserRole, including 0 for an empty line.
        row->setData(0, Qt::UserRole, line.image);
    }
    // The summary uses the number of lines and the macro's total delay. Only kStatusRect is
    // repainted for it.
    statusText = FormatMacroSummary(static_cast<int>(lines.size()),
                                    static_cast<std::int64_t>(DeviceMacroTotalDelay(*macro)), language);
    update(kStatusRect);
}

bool CMacroViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true consumes Escape, so it never reaches the dialog's own key handling.
        if (key->key() == Qt::Key_Escape)
            return true;
        if (key->key() == Qt::Key_Delete) {
            platform::PostCommand(this, IDC_VIEW_NOTHING);
            return true;
        }
    }
    return CommandDialog::eventFilter(watched, event);
}

void CMacroViewer::paintEvent(QPaintEvent*) {
    // The buttons are given the background once, at the first paint after it loaded. If loading
    // failed, they never get it and the flag stays set.
    if (m_bFirstErase && !m_background.isNull()) {
        for (CGdipButton* button : m_buttons)
            button->SetBackground(m_background);
        m_bFirstErase = false;
    }
    // Painting on this copy detaches it from m_background through Qt's implicit sharing, so each
    // paint starts again from the bare background.
    QImage memory =
        m_background.isNull() ? QImage(size(), QImage::Format_ARGB32_Premultiplied) : m_background;
    {
        QPainter graphics(&memory);
        graphics.setRenderHint(QPainter::TextAntialiasing);
        graphics.setFont(makeFont(36, 700, uiFontFace()));
        graphics.setPen(colorFromRef(kWhite));
        // The title is drawn at 36 px bold white across the top 40 pixels; the labels and summary
        // below are 16 px bold grey.
        DrawTextFormat(graphics, platform::loadUiString(IDS_VIEW_TITLE), QRect(20, 0, width() - 20, 40),
                       DT_LEFT | DT_SINGLELINE);
        graphics.setFont(makeFont(16, 700, uiFontFace()));
        graphics.setPen(colorFromRef(kGrey));
        for (const Label& label : kLabels)
            DrawTextFormat(graphics, platform::loadUiString(label.text), label.place, label.format);
        DrawTextFormat(graphics, statusText, kStatusRect, kLabelLeft);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), memory);
}
