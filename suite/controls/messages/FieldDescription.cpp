/*
 * Finds a text that explains the control with the keyboard focus, its own hint before the label
 * paired with it, and shows it in a message box unless the text is empty.
 */
#include "suite/controls/messages/FieldDescription.h"

#include "suite/controls/messages/ShowMessageDlg.h"

std::wstring FocusedFieldDescription(std::initializer_list<TLabelledField> fields) {
    HWND focus = GetFocus();
    std::wstring text;
    if (ui::Window* focused = ui::Window::FromHandle(focus)) text = focused->Hint();
    for (const auto& [field, label] : fields)
        if (field->Handle() == focus && text.empty()) text = label->Text();
    return text;
}

void ShowFocusedFieldDescription(std::initializer_list<TLabelledField> fields) {
    const std::wstring text = FocusedFieldDescription(fields);
    if (!text.empty()) ShowMessageDialog(text, mdtCustom);
}
