#include "keytables/ui/key_button_array.h"

#include "controls/ui/gdip_button.h"

#include <map>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

KeyButtonArray::KeyButtonArray(std::vector<UINT> controlIds) {
    m_keys.reserve(controlIds.size());
    for (const UINT id : controlIds)
        m_keys.push_back({id, {}, {}});
}

KeyButtonArray::~KeyButtonArray() {
    Release();
}

bool KeyButtonArray::Bind(QWidget* dialog) {
    if (dialog == nullptr)
        return false;
    // A window of this kind that is still there keeps what it showed.
    Release();
    std::map<UINT, CGdipButton*> byId;
    for (CGdipButton* button : dialog->findChildren<CGdipButton*>())
        byId.emplace(button->GetDlgCtrlID(), button);
    std::vector<CGdipButton*> found;
    found.reserve(m_keys.size());
    for (const Key& key : m_keys) {
        const auto at = byId.find(key.controlId);
        if (at == byId.end())
            return false;
        found.push_back(at->second);
    }
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        Key& key = m_keys[i];
        key.button = found[i];
        Apply(key.state, *found[i]);
        found[i]->installEventFilter(this);
        connect(found[i], &CGdipButton::clicked, this, [this, i] {
            // The button has flipped its check before this runs.
            if (CGdipButton* button = m_keys[i].button)
                m_keys[i].state.checked = button->GetCheck() != 0;
        });
    }
    m_bound = true;
    return true;
}

void KeyButtonArray::CaptureAll() {
    for (Key& key : m_keys) {
        if (key.button)
            Capture(*key.button, key.state);
    }
}

void KeyButtonArray::Release() {
    if (!m_bound)
        return;
    CaptureAll();
    for (Key& key : m_keys) {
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
        for (Key& key : m_keys) {
            if (key.button == watched)
                Capture(*key.button, key.state);
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyButtonArray::Change(std::size_t index, std::function<void(KeyButtonState&)> change) {
    if (index >= m_keys.size() || !change)
        return;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, index, change = std::move(change)]() mutable { Change(index, std::move(change)); },
            Qt::QueuedConnection);
        return;
    }
    Key& key = m_keys[index];
    // What the window did to the button itself is kept too.
    if (key.button)
        Capture(*key.button, key.state);
    change(key.state);
    if (key.button)
        Apply(key.state, *key.button);
}

void KeyButtonArray::SetLowerText(std::size_t index, const QString& text, const QFont& font, UINT format,
                                  COLORREF colour) {
    Change(index, [=](KeyButtonState& state) {
        state.lowerText = text;
        state.lowerFont = font;
        state.textFormat = format;
        state.lowerColour = colour;
        state.icon2Id = 0;
        state.icon2Type.clear();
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
        state.iconType.clear();
    });
}

void KeyButtonArray::SetCheck(std::size_t index, bool checked) {
    Change(index, [checked](KeyButtonState& state) { state.checked = checked && state.checkBox; });
}

void KeyButtonArray::Capture(const CGdipButton& button, KeyButtonState& state) {
    state.caption = button.m_strCaption;
    state.fontCaption = button.m_strFontCaption;
    state.upperText = button.m_strUpperText;
    state.lowerText = button.m_strLowerText;
    state.cornerText = button.m_strCornerText;
    state.toolTip = button.m_strToolTip;
    state.fontCaptionFont = button.m_lfFontCaption;
    state.upperFont = button.m_lfUpperText;
    state.lowerFont = button.m_lfLowerText;
    state.cornerFont = button.m_lfCornerText;
    state.captionColour = button.m_crCaption;
    state.upperColour = button.m_crUpperText;
    state.lowerColour = button.m_crLowerText;
    state.cornerColour = button.m_crCornerText;
    state.tint = button.m_crTint;
    state.textFormat = button.m_nTextFormat;
    state.imageId = button.m_nImageId;
    state.imageType = button.m_pImageType;
    state.checkedImageId = button.m_nCheckedImageId;
    state.checkedImageType = button.m_pCheckedImageType;
    state.iconId = button.m_nIconId;
    state.iconType = button.m_pIconType;
    state.icon2Id = button.m_nIcon2Id;
    state.icon2Type = button.m_pIcon2Type;
    state.overlayId = button.m_nOverlayId;
    state.overlayX = button.m_nOverlayX;
    state.overlayY = button.m_nOverlayY;
    state.overlayWidth = button.m_nOverlayWidth;
    state.overlayHeight = button.m_nOverlayHeight;
    state.hasCheckedImage = button.m_bHasCheckedImage;
    state.checkedLook = button.m_bCheckedLook;
    state.checkBox = button.m_bToggle;
    state.checked = button.GetCheck() != 0;
    state.autoRepeat = button.m_bAutoRepeat;
    state.noHandCursor = button.m_bNoHandCursor;
    state.doubleClickToggles = button.m_bDblClkToggles;
    state.disabledLook = button.m_bDisabledLook;
}

void KeyButtonArray::Apply(const KeyButtonState& state, CGdipButton& button) {
    button.m_strCaption = state.caption;
    button.m_strFontCaption = state.fontCaption;
    button.m_strUpperText = state.upperText;
    button.m_strLowerText = state.lowerText;
    button.m_strCornerText = state.cornerText;
    button.m_strToolTip = state.toolTip;
    button.m_lfFontCaption = state.fontCaptionFont;
    button.m_lfUpperText = state.upperFont;
    button.m_lfLowerText = state.lowerFont;
    button.m_lfCornerText = state.cornerFont;
    button.m_crCaption = state.captionColour;
    button.m_crUpperText = state.upperColour;
    button.m_crLowerText = state.lowerColour;
    button.m_crCornerText = state.cornerColour;
    button.m_crTint = state.tint;
    button.m_nTextFormat = state.textFormat;
    button.m_nImageId = state.imageId;
    button.m_pImageType = state.imageType;
    button.m_nCheckedImageId = state.checkedImageId;
    button.m_pCheckedImageType = state.checkedImageType;
    button.m_nIconId = state.iconId;
    button.m_pIconType = state.iconType;
    button.m_nIcon2Id = state.icon2Id;
    button.m_pIcon2Type = state.icon2Type;
    button.m_nOverlayId = state.overlayId;
    button.m_nOverlayX = state.overlayX;
    button.m_nOverlayY = state.overlayY;
    button.m_nOverlayWidth = state.overlayWidth;
    button.m_nOverlayHeight = state.overlayHeight;
    button.m_bHasCheckedImage = state.hasCheckedImage;
    button.m_bCheckedLook = state.checkedLook;
    button.m_bAutoRepeat = state.autoRepeat;
    button.m_bNoHandCursor = state.noHandCursor;
    button.m_bDblClkToggles = state.doubleClickToggles;
    button.m_bDisabledLook = state.disabledLook;
    button.SetCheckBoxStyle(state.checkBox);
    button.SetCheck(state.checked ? 1 : 0);
    // The state images are made again from the kept faces at the next paint.
    button.ResetStateImages();
    button.update();
}
