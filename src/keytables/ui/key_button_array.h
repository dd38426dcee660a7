#pragma once

#include "controls/ui/gdip_button.h"
#include "keytables/key_button_state.h"
#include "keytables/key_label_tables.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include <QObject>
#include <QPointer>

// The key buttons of one kind of window, which outlive every window of that kind: each key
// position keeps its button's state while no window exists, and a newly created window's
// buttons are given that state when they are bound. Position i is bound to the window's
// button with the control id of row i of the window's caption table.
//
// Only the user-interface thread touches a button: a change asked for on another thread is
// handed to the user-interface thread and made there, or dropped when the array has gone.
class KeyButtonArray : public QObject {
    Q_OBJECT
public:
    template <std::size_t N>
    explicit KeyButtonArray(const KeyLabelTable<N>& table) : KeyButtonArray(ControlIds(table)) {}
    explicit KeyButtonArray(std::vector<UINT> controlIds);
    ~KeyButtonArray() override;

    std::size_t size() const { return m_controlIds.size(); }
    UINT ControlId(std::size_t index) const { return m_controlIds.at(index); }
    const KeyButtonState& State(std::size_t index) const { return Keys().at(index).state; }
    // The bound button of a position, or nullptr while no window of the kind exists.
    CGdipButton* Button(std::size_t index) const { return Keys().at(index).button; }
    bool IsBound() const { return m_bound; }

    // Binds every position to the dialog's button with its control id and gives it the kept
    // state. False, binding nothing, when one of the ids has no button in the dialog.
    bool Bind(QWidget* dialog);
    // Keeps what the bound buttons hold now and lets go of them; the window calls it before
    // its buttons go. Hiding the window and clicks on the keys are kept as well.
    void Release();

    // A change of one key's state, made on the kept state and on the bound button.
    void Change(std::size_t index, std::function<void(KeyButtonState&)> change);
    void SetLowerText(std::size_t index, const QString& text, const QFont& font, UINT format,
                      COLORREF colour);
    void SetUpperText(std::size_t index, const QString& text, const QFont& font, UINT format,
                      COLORREF colour);
    void SetCheck(std::size_t index, bool checked);

    static void Capture(const CGdipButton& button, KeyButtonState& state);
    static void Apply(const KeyButtonState& state, CGdipButton& button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <std::size_t N>
    static std::vector<UINT> ControlIds(const KeyLabelTable<N>& table) {
        std::vector<UINT> ids;
        ids.reserve(N);
        for (const KeyLabel& label : table)
            ids.push_back(label.controlId);
        return ids;
    }
    void CaptureAll();

    struct Key {
        UINT controlId = 0;
        KeyButtonState state;
        QPointer<CGdipButton> button;
    };
    // Made when first asked for: the program keeps an array for every kind of window from its
    // start, and a start that shows none of them need not make their hundreds of states.
    std::vector<Key>& Keys() const;

    std::vector<UINT> m_controlIds;
    mutable std::once_flag m_keysMade;
    mutable std::vector<Key> m_keys;
    bool m_bound = false;
};
