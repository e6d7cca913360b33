#include "application.h"

#include <commctrl.h>

#include "form.h"
#include "gbk.h"

namespace forms {

TApplication Application;

int Scale(int pixels) {
    static const int dpi = [] {
        WindowDC screen(nullptr);
        return GetDeviceCaps(screen.get(), LOGPIXELSY);
    }();
    return MulDiv(pixels, dpi, 96);
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
}

void TApplication::Run() {
    if (main_form_ != nullptr) {
        STARTUPINFOW startup{sizeof startup};
        GetStartupInfoW(&startup);
        const int asked = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
        const int show = asked == SW_SHOWMAXIMIZED     ? SW_SHOWMAXIMIZED
                         : asked == SW_SHOWMINNOACTIVE ? SW_SHOWMINNOACTIVE
                                                       : SW_SHOWNORMAL;
        ShowWindow(main_form_->Handle(), show);
        if (show != SW_SHOWMINNOACTIVE) SetForegroundWindow(main_form_->Handle());
    }
    MSG message;
    while (!terminated_) {
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) Idle();
        if (!GetMessageW(&message, nullptr, 0, 0)) break;
        ProcessMessage(message);
    }
    DestroyForms();
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::ProcessMessage(MSG& message) {
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (auto* form = dynamic_cast<TForm*>(TWinControl::FromHandle(root))) {
        if (HACCEL keys = form->Accelerators(); keys != nullptr && TranslateAcceleratorW(root, keys, &message)) return;
        if (IsDialogMessageW(root, &message)) return;  // Tab, Enter and the default button
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void TApplication::Idle() {
    POINT cursor;
    GetCursorPos(&cursor);
    std::string hint;
    for (TWinControl* control = TWinControl::FromHandle(WindowFromPoint(cursor)); control != nullptr && hint.empty();
         control = control->Parent()) {
        POINT point = cursor;
        ScreenToClient(control->Handle(), &point);
        hint = control->HintAt(point);
    }
    SetHint(hint);
}

void TApplication::SetHint(const std::string& gbk_hint) {
    if (gbk_hint == last_hint_) return;
    last_hint_ = gbk_hint;
    if (OnHint) OnHint(gbk_hint);
}

int TApplication::MessageBox(std::string_view gbk_text, std::string_view gbk_caption, UINT flags) {
    HWND owner = GetActiveWindow();
    if (owner == nullptr && main_form_ != nullptr) owner = main_form_->Handle();
    return ::MessageBoxW(owner, Widen(gbk_text).c_str(), Widen(gbk_caption).c_str(), flags);
}

void TApplication::ShowException(const std::exception& failure) {
    std::string message = failure.what();
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    MessageBox(message, title_, MB_OK | MB_ICONSTOP);
}

void TApplication::ReportSafely(const std::exception& failure) noexcept {
    try {
        ShowException(failure);
    } catch (...) {
        // Nothing is left to report with; the program goes on.
    }
}

void TApplication::DestroyForms() {
    while (!forms_.empty()) forms_.pop_back();
    main_form_ = nullptr;
}

}  // namespace forms
