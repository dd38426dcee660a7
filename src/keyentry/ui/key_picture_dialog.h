#pragma once

#include "keyentry/key_picture_layout.h"
#include "keytables/key_label_tables.h"
#include "platform/ui/command_dialog.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include <QImage>

class CGdipButton;
class CMemCDC;
class KeyButtonArray;
class QPainter;

// The borderless dialog of an on-screen keyboard: the keyboard picture with a skinned button
// over every key, OK under the keys and a small close button (Cancel) in the top right
// corner. It is dragged by any free spot. What a key does is the derived dialog's business.
class CKeyPictureDialog : public platform::CommandDialog {
    Q_OBJECT
public:
    // Makes the dialog's controls: the first keyCount keys of the picture with their control
    // ids (check boxes when keysToggle, else push buttons), OK (IDOK) and Cancel (IDCANCEL).
    CKeyPictureDialog(std::size_t keyCount, bool keysToggle, QWidget* parent);
    ~CKeyPictureDialog() override;

    std::size_t KeyCount() const { return m_keyControls.size(); }

    // The program-wide key arrays of the picker's kind (Arrays::Current()), or the picker's
    // own, made from defaultLabels, when the program built none.
    template <class Arrays, class Labels>
    static Arrays& PickerArrays(std::unique_ptr<Arrays>& own, const Labels& defaultLabels) {
        if (Arrays::Current() == nullptr)
            own = std::make_unique<Arrays>(defaultLabels);
        return *Arrays::Current();
    }
    // The key-button array keeps what the keys hold while no picker exists: it lets go of
    // this picker's keys when it holds them.
    template <class Arrays>
    void ReleasePickerArrays() const {
        Arrays* arrays = Arrays::Current();
        if (arrays != nullptr && arrays->buttons.IsBound() && arrays->buttons.Button(0) == KeyControl(0))
            arrays->buttons.Release();
    }
    // The dialog's control of key index; nullptr outside the picture.
    CGdipButton* KeyControl(std::size_t index) const;
    CGdipButton& OkButton() const { return *m_btnOk; }
    CGdipButton& CancelButton() const { return *m_btnCancel; }

    KeyPictureLayout Layout() const { return m_layout; }
    // The picture as the dialog paints it (over opaque black); null before the dialog is made.
    const QImage& Picture() const { return m_hPicture; }
    bool FirstErase() const { return m_bFirstErase; }

protected:
    // The picture with its keys, laid out for layoutLanguage and captioned from captions
    // (the table chosen for the caption language): keys is the kind's key-button array,
    // bound to this dialog, and labels its working captions, both keyCount long.
    void BuildKeyPicture(KeyButtonArray& keys, std::span<QString> labels, std::span<const KeyLabel> captions,
                         LANGID layoutLanguage);

    // The first erase gives every button the picture under it; later erases draw nothing.
    bool OnEraseBkgnd(QPainter* dc);
    void OnPaint(QPainter* dc);
    void CaptureButtonBackgrounds(CMemCDC& memory);

    void paintEvent(QPaintEvent* event) override;

private:
    void LoadPicture(UINT pngId);
    void PlaceOverParent();

    std::vector<CGdipButton*> m_keyControls;
    CGdipButton* m_btnOk;
    CGdipButton* m_btnCancel;
    QImage m_hPicture;
    bool m_keysToggle;
    bool m_bFirstErase = true;
    KeyPictureLayout m_layout = KeyPictureLayout::Ansi;
};
