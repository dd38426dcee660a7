/*
 * Keeps the state of each key button of one kind of window across that window's lifetime and binds
 * it to a dialog's CGdipButton children by control id. Bind first releases any earlier binding and
 * finds every button before it changes anything. It then applies each kept state, watches each
 * button for Hide and listens for its clicks. Hide, clicks and Release copy each button's look
 * back into the kept state. Change edits the shown button when one is bound, and only the kept
 * state otherwise. The key list is built once by Keys(), and Release must run while the buttons
 * still exist.
 */
#include "keytables/ui/key_button_array.h"

#include "controls/ui/gdip_button.h"

#include <map>
#include <tuple>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

namespace {

// What a look's faces are drawn from: a button whose faces change lets go of those it built.
auto facesOf(const ButtonLook& look) {
    // Tuples compare field by field, so two looks have equal faces only when both image ids and
    // the checked-image flag all match.
    return std::make_tuple(look.imageId, look.checkedImageId, look.hasCheckedImage);
}

} // namespace

KeyButtonArray::KeyButtonArray(std::vector<UINT> controlIds) : m_controlIds(std::move(controlIds)) {}

std::vector<KeyButtonArray::Key>& KeyButtonArray::Keys() const {
    // call_once builds the list once even if several threads call Keys() first. Each position
    // starts with a default state and a null button.
    std::call_once(m_keysMade, [this] {
        m_keys.reserve(m_controlIds.size());
        for (const UINT id : m_controlIds)
            m_keys.push_back({id, {}, {}});
    });
    return m_keys;
}

KeyButtonArray::~KeyButtonArray() {
    // Detaches the filter and click connections from any still-bound buttons, and keeps their last
    // looks.
    Release();
}

bool KeyButtonArray::Bind(QWidget* dialog) {
    if (dialog == nullptr)
        return false;
    // A window of this kind that is still there keeps what it showed.
    Release();
    // emplace leaves the first entry in place, so when two children share an id, the first one
    // found is used.
    std::map<UINT, CGdipButton*> byId;
    for (CGdipButton* button : dialog->findChildren<CGdipButton*>())
        byId.emplace(button->GetDlgCtrlID(), button);
    std::vector<Key>& keys = Keys();
    std::vector<CGdipButton*> found;
    found.reserve(keys.size());
    // Every id is looked up before any position is touched, so a missing id returns false with
    // nothing bound and m_bound still false.
    for (const Key& key : keys) {
        const auto at = byId.find(key.controlId);
        if (at == byId.end())
            return false;
        found.push_back(at->second);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Key& key = keys[i];
        key.button = found[i];
        Apply(key.state, *found[i]);
        found[i]->installEventFilter(this);
        // The lambda captures the index rather than a Key reference, and rechecks the QPointer,
        // which turns null when the button is destroyed.
        connect(found[i], &CGdipButton::clicked, this, [this, i] {
            // The button has flipped its check before this runs.
            Key& clicked = Keys()[i];
            if (CGdipButton* button = clicked.button)
                clicked.state.checked = button->GetCheck() != 0;
        });
    }
    m_bound = true;
    return true;
}

void KeyButtonArray::CaptureAll() {
    for (Key& key : Keys()) {
        if (key.button)
            Capture(*key.button, key.state);
    }
}

void KeyButtonArray::Release() {
    if (!m_bound)
        return;
    // Capturing comes before detaching, so the looks the buttons hold at that moment become the
    // kept states.
    CaptureAll();
    for (Key& key : Keys()) {
        if (key.button) {
            key.button->removeEventFilter(this);
            disconnect(key.button, nullptr, this, nullptr);
        }
        key.button = nullptr;
    }
    m_bound = false;
}

bool KeyButtonArray::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        for (Key& key : Keys()) {
            // Several positions can hold the same button, so every match is captured.
            if (key.button == watched)
                Capture(*key.button, key.state);
        }
    }
    // The base filter is returned, so the Hide still reaches the button.
    return QObject::eventFilter(watched, event);
}

void KeyButtonArray::Change(std::size_t index, std::function<void(KeyButtonState&)> change) {
    // An out-of-range index or an empty function does nothing, on any thread.
    if (index >= size() || !change)
        return;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, index, change = std::move(change)]() mutable { Change(index, std::move(change)); },
            Qt::QueuedConnection);
        return;
    }
    Key& key = Keys()[index];
    CGdipButton* button = key.button;
    if (button == nullptr) {
        change(key.state);
        return;
    }
    // Changed where it is shown, so what the window did to the button itself is kept too, and
    // kept once: a keyboard page changes each of its keys several times as it opens.
    ButtonLook& shown = button->Look();
    const auto facesBefore = facesOf(shown);
    change(shown);
    key.state = shown;
    // Only a change of faces makes the button rebuild its images; any other edit just schedules a
    // repaint.
    if (facesOf(shown) != facesBefore)
        button->ResetStateImages();
    else
        button->update();
}

void KeyButtonArray::SetLowerText(std::size_t index, const QString& text, const QFont& font, UINT format,
                                  COLORREF colour) {
    Change(index, [=](KeyButtonState& state) {
        state.lowerText = text;
        state.lowerFont = font;
        // textFormat is shared by both halves, so setting the lower text also changes the upper
        // text's format.
        state.textFormat = format;
        state.lowerColour = colour;
        state.icon2Id = 0;
    });
}

void KeyButtonArray::SetUpperText(std::size_t index, const QString& text, const QFont& font, UINT format,
                                  COLORREF colour) {
    Change(index, [=](KeyButtonState& state) {
        state.upperText = text;
        state.upperFont = font;
        state.textFormat = format;
        state.upperColour = colour;
        state.iconId = 0;
    });
}

void KeyButtonArray::SetCheck(std::size_t index, bool checked) {
    // A key that is not a check box stays unchecked: SetCheck(i, true) with checkBox false stores
    // false.
    Change(index, [checked](KeyButtonState& state) { state.checked = checked && state.checkBox; });
}

void KeyButtonArray::Capture(const CGdipButton& button, KeyButtonState& state) {
    state = button.Look();
}

void KeyButtonArray::Apply(const KeyButtonState& state, CGdipButton& button) {
    // The faces are compared before SetLook, because afterwards the button's look would already
    // equal the state.
    const bool newFaces = facesOf(state) != facesOf(button.Look());
    button.SetLook(state);
    if (newFaces)
        button.ResetStateImages();
}
