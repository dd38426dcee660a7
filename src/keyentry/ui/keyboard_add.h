#pragma once

#include "keyentry/ui/key_picture_dialog.h"
#include "keytables/ui/key_window_arrays.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

class QKeyEvent;

// The on-screen single-key picker of the macro editor's Add Keyboard dialog: the 105-key
// picture; a click on a key, or a key released while the picker has the focus, stores that
// key's HID usage in m_nUsage and ends the dialog with IDOK. OK ends it with IDOK and the
// usage unchanged, Cancel with IDCANCEL; Escape does not close it.
class CKeyboardAdd : public CKeyPictureDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 789;
    static constexpr UINT IDC_KEY_LEFT_ALT = 1079;

    explicit CKeyboardAdd(QWidget* pParent);
    ~CKeyboardAdd() override;

    // Set to 0 by the caller before DoModal.
    int m_nUsage = 0;

    // The usage each key stores, in picture order.
    static int UsageOfKey(std::size_t index);
    // The key a released key message picks (virtual key and key data); none when the
    // table lists no key for it.
    static std::optional<std::size_t> KeyOfRelease(UINT vk, std::uint32_t keyData);

    // A key release: posts the key's command.
    void KeyUp(UINT vk, std::uint32_t keyData);

protected:
    bool OnInitDialog() override;
    void DoDataExchange();
    // Windows keys, Space, Enter and Escape press no button; F1 does nothing.
    bool PreTranslateMessage(const QKeyEvent& event);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnKeyButton(UINT controlId);
    KeyButtonArray& KeyButtons();
    std::span<QString> KeyLabels();

    std::unique_ptr<KeyboardAddKeyArrays> m_ownArrays;
};
