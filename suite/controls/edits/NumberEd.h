#pragma once
// Numeric input: an edit that holds a signed 64-bit value and shows it in decimal, hexadecimal,
// octal or binary (with the base's prefix, digit groups and byte groups), a range edit that
// clamps the value to its limits and refuses to let the focus go while its text lies outside
// them, and the small up/down buttons that step such an edit.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/runtime/Exceptions.h"
#include "platform/ui/controls/StdControls.h"
#include "suite/core/text/NumberUtils.h"

// How a number edit writes its value.
struct TNumberFormat {
    TNumMode mode = nmDecimal;
    int bits = 32;
    int digits = 0;  // 0: automatic (not for nmDecimal)
    int groupDigits = 0;
    bool prefix = true;
    bool bytes = false;
};

// The automatic digit count: Bits x ln 2 / ln base + 0.5 with ties to even, exact for the
// bases 2, 8 and 16.
int AutoNumberDigits(TNumMode mode, int bits);
// The text a number edit shows for `value`.
std::wstring FormatNumberText(std::int64_t value, const TNumberFormat& format);
// Reads a number edit's text; `inputMode` is the base without prefix. A group that is no number
// counts as 0 and sets `convertError` (which an empty text leaves as it was).
std::int64_t ReadNumberText(const std::wstring& text, bool prefix, TNumMode inputMode, bool& convertError);
// Whether `key` may be typed in `mode` (control characters and the blank always may).
bool IsNumberChar(wchar_t key, TNumMode mode);
// The base a text is read in: its prefix's, else decimal.
TNumMode ModeOfPrefix(wchar_t first);

// A value left outside the limits of a range edit.
class EUserRangeError : public rtl::Exception {
public:
    EUserRangeError(std::int64_t min, std::int64_t max, TNumMode mode);
};

enum class TNumAlignment { Left, Right, Center };

struct NumberEditParams {
    ui::Bounds bounds{};
    unsigned anchors = ui::kDefaultAnchors;
    ui::Align align = ui::Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    bool readOnly = false;
    bool autoSelect = true;
    TNumAlignment alignment = TNumAlignment::Left;
    TNumberFormat format{};
    std::int64_t value = 0;
};

class TNumberEdit : public ui::Edit {
public:
    TNumberEdit() = default;
    ~TNumberEdit() override { DestroyHandle(); }
    void Create(ui::Window& parent, const NumberEditParams& params);

    // The value of the text as it stands (does not change the stored value).
    virtual std::int64_t Value();
    virtual void SetValue(std::int64_t value);
    void IncrementValue(int delta) { SetValue(value_ + delta); }
    bool CheckError() const noexcept { return convertError_; }

    const TNumberFormat& Format() const noexcept { return format_; }
    // Shows the stored value again in the new form.
    void SetFormat(const TNumberFormat& format);
    void SetNumMode(TNumMode mode);

    std::function<void()> OnExit;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    virtual bool IsValidChar(wchar_t key);
    // Leaving the control: the text is shown again in the standard form.
    virtual void DoExit();
    void ExitNumberEdit();
    std::int64_t ReadText();

    std::int64_t value_ = 0;
    bool convertError_ = false;
    TNumberFormat format_{};
    TNumMode inputMode_ = nmDecimal;
    bool autoSelect_ = true;
};

struct RangeEditParams {
    ui::Bounds bounds{};
    unsigned anchors = ui::kDefaultAnchors;
    ui::Align align = ui::Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    bool readOnly = false;
    TNumAlignment alignment = TNumAlignment::Left;
    TNumberFormat format{};
    std::int64_t value = 0;
    std::int64_t minValue = 0;
    std::int64_t maxValue = 100;
    bool rangeCheck = true;
};

class TRangeEdit : public TNumberEdit {
public:
    TRangeEdit() = default;
    void Create(ui::Window& parent, const RangeEditParams& params);

    // The text's value clamped to the limits: a value typed out of range and confirmed with
    // Enter (no focus change, so no exit check) never reaches the caller unclamped.
    std::int64_t Value() override;
    void SetValue(std::int64_t value) override;
    std::int64_t MinValue() const noexcept { return min_; }
    std::int64_t MaxValue() const noexcept { return max_; }
    void SetMinValue(std::int64_t value);
    void SetMaxValue(std::int64_t value);
    bool RangeCheck = true;
    bool RangeError() const noexcept { return rangeError_; }

    // Shows a range error (a test or an unattended run replaces the message box).
    std::function<void(const EUserRangeError& error)> OnRangeError;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void DoExit() override;

private:
    static constexpr UINT kCheckRange = WM_APP + 0x113;
    std::int64_t Clamp(std::int64_t value) const;
    void CheckRange();

    std::int64_t min_ = 0;
    std::int64_t max_ = 100;
    bool rangeError_ = false;
};

enum class TUpDownAlign { Left, Right };

struct NumUpDownParams {
    ui::Bounds bounds{0, 0, 16, 21};
    unsigned anchors = ui::kDefaultAnchors;
    ui::Align align = ui::Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
    int increment = 1;
    TUpDownAlign alignButton = TUpDownAlign::Right;
};

class TNumUpDown : public ui::Control {
public:
    TNumUpDown() = default;
    ~TNumUpDown() override;
    void Create(ui::Window& parent, const NumUpDownParams& params);

    TNumberEdit* Associate() const noexcept { return associate_; }
    // Raises rtl::Exception "%s is already associated with %s" when another up/down control of
    // the same parent steps `edit`; an edit of another parent is not associated.
    void SetAssociate(TNumberEdit* edit);
    int Increment = 1;
    TUpDownAlign AlignButton() const noexcept { return alignButton_; }
    void SetAlignButton(TUpDownAlign value);
    void UpStep();
    void DownStep();

    std::function<void()> OnUpClick;
    std::function<void()> OnDownClick;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void PlaceBesideAssociate();
    void Paint(HDC dc);
    RECT UpRect() const;
    RECT DownRect() const;

    TNumberEdit* associate_ = nullptr;
    TUpDownAlign alignButton_ = TUpDownAlign::Right;
    bool upDown_ = false;
    bool downDown_ = false;
    bool focused_ = false;
};
