// Windows of another process that runs the same window layer, as a second copy
// of the program does: never taken for this process's controls, also when the
// pointer rests on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/application.h"
#include "harness.h"
#include "ui/Unit1.h"

namespace wintest {
namespace {

struct Window {
    DWORD process;
    HWND found = nullptr;
};

BOOL CALLBACK FindVisibleOf(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Window*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && IsWindowVisible(window) && GetWindow(window, GW_CHILD) != nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
    return TRUE;
}

// This test program started again, holding a form with a button open.
class OtherCopy {
public:
    OtherCopy() {
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(exe) + L"\" --hold-form";
        STARTUPINFOW startup{sizeof startup};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_)) {
            return;
        }
        Window search{process_.dwProcessId};
        PumpUntil([&] {
            EnumWindows(FindVisibleOf, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        }, 20000);
        form_ = search.found;
    }
    ~OtherCopy() {
        if (process_.hProcess == nullptr) return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    HWND Form() const { return form_; }
    // Closes its form; true when it then ended normally.
    bool Close() const {
        PostMessageW(form_, WM_CLOSE, 0, 0);
        DWORD code = 1;
        return WaitForSingleObject(process_.hProcess, 10000) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(process_.hProcess, &code) && code == 0;
    }

private:
    PROCESS_INFORMATION process_{};
    HWND form_ = nullptr;
};

TEST(OtherProcessTest, ItsWindowsAreNeverTakenForThisProcesssControls) {
    MainWindow window;
    OtherCopy other;
    ASSERT_NE(other.Form(), nullptr) << "the other copy showed no form";

    std::vector<HWND> windows{other.Form()};
    EnumChildWindows(other.Form(), CollectChild, reinterpret_cast<LPARAM>(&windows));
    ASSERT_GE(windows.size(), 2u) << "the other copy's form has no button";
    for (HWND foreign : windows) EXPECT_EQ(forms::TWinControl::FromHandle(foreign), nullptr) << foreign;
    EXPECT_EQ(forms::TWinControl::FromHandle(window.Handle()), &*window) << "this process's own form is not found";

    // The hint display looks at the window under the pointer: the other copy's button.
    RECT button;
    GetWindowRect(windows[1], &button);
    SetCursorPos((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    std::string hint = "(untouched)";
    forms::Application.OnHint = [&](const std::string& text) { hint = text; };
    forms::Application.SetHint("(before)");
    forms::Application.Idle();
    forms::Application.OnHint = nullptr;
    EXPECT_EQ(hint, "") << "a hint was taken from the other copy's window";
    EXPECT_TRUE(other.Close()) << "the other copy did not end normally";
}

}  // namespace
}  // namespace wintest
