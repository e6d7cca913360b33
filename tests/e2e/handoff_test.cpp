// The hand-offs to the shell: a recorder program stands in for the browser and
// the mail program and notes the address and show command each command hands over.

#include <algorithm>
#include <string>
#include <vector>

#include "ui/control_ids.h"
#include "varnel_test.h"

namespace e2e {
namespace {

namespace ids = varnel::ids;

// Makes `command` the shell's open command of a URL scheme for as long as it
// lives, then puts back what was there. Wine's ShellExecute looks the command
// up in HKEY_CLASSES_ROOT, which under Wine is HKLM\Software\Classes alone
// (HKCU\Software\Classes is not consulted).
class ShellHandler {
public:
    ShellHandler(const std::wstring& scheme, const std::wstring& command)
        : path_(L"Software\\Classes\\" + scheme + L"\\shell\\open\\command") {
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                            &disposition) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        created_ = disposition == REG_CREATED_NEW_KEY;
        DWORD size = 0;
        if (RegQueryValueExW(key_, nullptr, nullptr, &old_type_, nullptr, &size) == ERROR_SUCCESS) {
            old_value_.resize(size);
            had_value_ = RegQueryValueExW(key_, nullptr, nullptr, &old_type_, old_value_.data(), &size) ==
                         ERROR_SUCCESS;
        }
        registered_ = RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                     static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    ~ShellHandler() {
        if (key_ == nullptr) return;
        if (had_value_) {
            RegSetValueExW(key_, nullptr, 0, old_type_, old_value_.data(), static_cast<DWORD>(old_value_.size()));
        } else {
            RegDeleteValueW(key_, nullptr);
        }
        RegCloseKey(key_);
        if (created_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, path_.c_str());
    }
    ShellHandler(const ShellHandler&) = delete;
    ShellHandler& operator=(const ShellHandler&) = delete;
    bool registered() const { return registered_; }

private:
    std::wstring path_;
    HKEY key_ = nullptr;
    bool created_ = false, had_value_ = false, registered_ = false;
    DWORD old_type_ = REG_SZ;
    std::vector<BYTE> old_value_;
};

// What the recorder noted, a line per start: show command, TAB, the address.
std::wstring Recorded(const std::wstring& record) { return FromUtf8(ReadBytes(record).value_or("")); }

struct HandOff {
    const char* command;
    bool button;   // a toolbar button; otherwise a menu entry
    int id;
    bool asks;     // the official site asks first
    const wchar_t* address;
    int show;
};

const HandOff kHandOffs[] = {
    {"feedback button", true, ids::kFeedback, false, L"http://tarvik.example", SW_SHOWMAXIMIZED},
    {"Tarvik entry", false, ids::kTarvik, false, L"http://tarvik.example", SW_SHOWMAXIMIZED},
    {"official site", false, ids::kOfficialSite, true, L"http://www.orvane.example", SW_SHOWMAXIMIZED},
    {"contact", false, ids::kContact, false, L"mailto:support@orvane.example?subject=Varnel反馈", SW_SHOWNORMAL},
    {"advertising", false, ids::kAdvertising, false, L"mailto:support@orvane.example?subject=Orvane广告合作",
     SW_SHOWNORMAL},
};

using HandOffs = VarnelTest;

TEST_F(HandOffs, EachCommandHandsItsAddressOverWithItsShowCommand) {
    const std::wstring recorder = PathFromEnvironment(L"VARNEL_E2E_RECORDER");
    ASSERT_FALSE(recorder.empty()) << "VARNEL_E2E_RECORDER must name the recorder program";
    const std::wstring record = folder_ + L"\\handed-over.txt";
    // The program, and through the shell the recorder, inherit it.
    SetEnvironmentVariableW(L"VARNEL_E2E_RECORD", record.c_str());
    const std::wstring command = L"\"" + recorder + L"\" \"%1\"";
    ShellHandler http(L"http", command), mailto(L"mailto", command);
    ASSERT_TRUE(http.registered() && mailto.registered()) << "cannot register the recorder with the shell";
    ASSERT_NO_FATAL_FAILURE(Launch());

    const auto start = [&](const HandOff& h) { h.button ? app_->Press(h.id) : app_->Choose(h.id); };
    const auto answer = [&](int button) {
        const auto question = app_->WaitForDialog();
        ASSERT_TRUE(question) << "no question";
        EXPECT_TEXT(question->caption, L"Orvane");
        EXPECT_TEXT(question->text, L"是否立即访问Orvane官方网站？");
        EXPECT_EQ(question->buttons, (std::vector<int>{IDYES, IDNO}));
        ClickButton(question->handle, button);
        ASSERT_TRUE(app_->WaitForNoDialog());
    };

    std::wstring expected;
    int handed_over = 0;
    for (const HandOff& h : kHandOffs) {
        SCOPED_TRACE(h.command);
        if (h.asks) {
            // No hands over nothing: a later command would find an extra entry before its own.
            start(h);
            ASSERT_NO_FATAL_FAILURE(answer(IDNO));
            ASSERT_TRUE(app_->Settle());
            start(h);
            ASSERT_NO_FATAL_FAILURE(answer(IDYES));
        } else {
            start(h);
        }
        expected += std::to_wstring(h.show) + L"\t" + h.address + L"\n";
        ++handed_over;
        ASSERT_TRUE(WaitUntil([&] {
            const std::wstring recorded = Recorded(record);
            return std::count(recorded.begin(), recorded.end(), L'\n') >= handed_over;
        })) << "nothing was handed over";
        ASSERT_TEXT(Recorded(record), expected);
    }
    EXPECT_TRUE(app_->Dialogs().empty());
}

}  // namespace
}  // namespace e2e
