// SPDX-License-Identifier: Apache-2.0
// The main window's own behaviour: the plate entry's byte limit, the options,
// the plate table and list it is created with, status panel 0 while a menu is
// open, the Run command with its transcript (with today's place and the
// check), status panel and input-error box, and the path of user.ini.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "forms/application.h"
#include "gbk/gbk.h"
#include "ui/user_ini.h"
#include "harness.h"
#include "lookup/plate_table.h"
#include "tests/timeouts.h"
#include "ui/Unit1.h"
#include "ui/control_ids.h"

namespace wintest {
namespace {

namespace ids = varnel::ids;

// A popup menu of this process on the screen.
HWND OpenMenuOfThisProcess() {
    HWND menu = nullptr;
    while ((menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(menu, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(menu)) return menu;
    }
    return nullptr;
}

// Posts Alt + `key` (down and up) as the keyboard delivers it to the focus.
void PostAltKey(HWND focus, UINT key) {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM alt_down = 1 << 29;
    PostMessageW(focus, WM_SYSKEYDOWN, key, 1 | scan | alt_down);
    PostMessageW(focus, WM_SYSKEYUP, key, 1 | scan | alt_down | 0xC0000000);
}

// Whether `thread` is in a menu's loop.
bool InMenuMode(DWORD thread) {
    GUITHREADINFO info{sizeof info};
    return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) != 0;
}

// From a helper thread: Escape closes the open menu, and a second one leaves
// the menu bar of `window` (of `thread`), as with the real keyboard.
void EscapeFromMenu(HWND window, DWORD thread) {
    PostKey(window, VK_ESCAPE);
    for (int i = 0; i < 500 && OpenMenuOfThisProcess() != nullptr; ++i) Sleep(10);
    if (InMenuMode(thread)) PostKey(window, VK_ESCAPE);
}

// Whether the menu bar of `window` shows the entry `id` checked.
bool MenuShowsChecked(const MainWindow& window, int id) {
    return (GetMenuState(GetMenu(window.Handle()), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

class MainWindowTest : public testing::Test {
protected:
    HWND Entry() const { return window->telEdit.Handle(); }

    // The entry holding `text`, with the caret at its end or all of it selected.
    void Prepare(const std::string& text, bool select_all) const {
        window->telEdit.SetText(text);
        const int end = GetWindowTextLengthW(Entry());
        SendMessageW(Entry(), EM_SETSEL, select_all ? 0 : end, end);
    }

    MainWindow window;
};

TEST_F(MainWindowTest, TypingIntoThePlateEntryStopsAt12GbkBytes) {
    struct Case {
        const char* name;
        std::string before;
        bool select_all;
        std::wstring typed;
        std::string after;
    };
    const Case cases[] = {
        {"five digits fit after 沪A0001, the sixth is refused", "沪A0001", false, L"123456", "沪A000112345"},
        {"a Chinese character fits while 10 bytes are present", "沪A0001234", false, L"京", "沪A0001234京"},
        {"a Chinese character is refused with 11 bytes present, a digit still fits", "沪A00012345", false, L"京9",
         "沪A000123459"},
        {"a character GBK cannot hold is refused", "沪A", false, L"\x0E01" L"1", "沪A1"},
        {"so is one a code page would read as a look-alike, not taken for a digit", "沪A", false, L"\x00B2" L"1",
         "沪A1"},
        {"typing replaces a full entry's selection", "沪A0001京京x", true, L"京", "京"},
    };
    const Selection opened = SelectionOf(Entry());
    EXPECT_EQ(opened.start, 0u);
    EXPECT_EQ(opened.end, 6u) << "the entry's text, 沪A0001, is not selected whole when the window opens";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.before, c.select_all);
        Type(Entry(), c.typed);
        EXPECT_EQ(window->telEdit.Text(), c.after);
        EXPECT_TRUE(WindowTextOf(Entry()) == gbk::Widen(c.after)) << "the entry shows other characters";
    }
}

TEST_F(MainWindowTest, APasteIntoThePlateEntryIsCutAtACharacterBoundary) {
    struct Case {
        const char* name;
        std::string before;
        std::wstring pasted;
        std::string after;
    };
    const Case cases[] = {
        {"fits whole", "沪A", L"0001", "沪A0001"},
        {"a Chinese character that would pass 12 bytes is left out whole", "沪A0001", L"京京京", "沪A0001京京"},
        {"cut after the last character that fits", "沪A00012", L"3京45", "沪A000123京4"},
        {"characters GBK cannot hold are left out", "沪", L"A\x0E01" L"1", "沪A1"},
        {"nothing fits into a full entry", "沪A0001京京x", L"1", "沪A0001京京x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.before, false);
        Paste(Entry(), c.pasted);
        EXPECT_EQ(window->telEdit.Text(), c.after);
    }
}

// The menu is used as with the keyboard: Alt+O opens Options with its top entry,
// 自动调整精度, highlighted, and Enter, pressed once the menu is open, chooses it.
TEST_F(MainWindowTest, TheOptionStartsCheckedAndChoosingItByKeyboardTogglesIt) {
    EXPECT_TRUE(window->MainMenu1.Find(ids::kAutoAdjust)->Checked());
    EXPECT_TRUE(MenuShowsChecked(window, ids::kAutoAdjust));
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "chosen twice" : "chosen once");
        Helper enter(OpenMenuOfThisProcess, [this](HWND) { PostKey(window.Handle(), VK_RETURN); });
        PostAltKey(GetFocus(), 'O');
        EXPECT_TRUE(PumpUntil([&] { return window->MainMenu1.Find(ids::kAutoAdjust)->Checked() == checked; }));
        EXPECT_TRUE(enter.Finish()) << "the Options menu did not open";
        EXPECT_EQ(MenuShowsChecked(window, ids::kAutoAdjust), checked) << "the menu shows another state";
    }
}

// 附注今日归属地 and 附注号牌校验 start unchecked in every new window, also
// after one where they were left checked, and each choice toggles its own
// entry and does nothing else: by keyboard (Alt+O opens Options at its top
// entry, Down reaches the entry, Enter chooses it) and as a command of the menu.
TEST(AnnotationOptionTest, StartUncheckedInEveryWindowAndEachChoiceTogglesItsOwn) {
    const struct {
        const char* name;
        int id;
        int other;  // the other annotation, which stays as it is
        int downs;  // Down presses from Options' top entry
    } options[] = {
        {"附注今日归属地", ids::kTodayPlace, ids::kPlateCheck, 1},
        {"附注号牌校验", ids::kPlateCheck, ids::kTodayPlace, 2},
    };
    for (const auto& option : options) {
        for (const bool keyboard : {true, false}) {
            SCOPED_TRACE(std::string(option.name) + (keyboard ? " by keyboard" : " as a menu command"));
            MainWindow window;
            const forms::TMenuItem& item = *window->MainMenu1.Find(option.id);
            EXPECT_FALSE(item.Checked()) << "a new window starts with it checked";
            EXPECT_FALSE(MenuShowsChecked(window, option.id)) << "the menu shows it checked at the start";
            for (const bool checked : {true, false, true}) {
                SCOPED_TRACE(checked ? "checking it" : "unchecking it");
                std::optional<Helper> keys;
                if (keyboard) {
                    keys.emplace(OpenMenuOfThisProcess, [&window, &option](HWND) {
                        for (int i = 0; i < option.downs; ++i) PostKey(window.Handle(), VK_DOWN);
                        PostKey(window.Handle(), VK_RETURN);
                    });
                    PostAltKey(GetFocus(), 'O');
                } else {
                    window.ChooseMenu(option.id);
                }
                EXPECT_TRUE(PumpUntil([&] { return item.Checked() == checked; }));
                if (keys) {
                    EXPECT_TRUE(keys->Finish()) << "the Options menu did not open";
                }
                EXPECT_EQ(MenuShowsChecked(window, option.id), checked) << "the menu shows another state";
                EXPECT_TRUE(window->MainMenu1.Find(ids::kAutoAdjust)->Checked()) << "自动调整精度 changed";
                EXPECT_FALSE(window->MainMenu1.Find(option.other)->Checked()) << "the other annotation changed";
                EXPECT_EQ(window->Transcript.Text(), "") << "choosing it wrote into the results area";
            }
        }
    }
}

TEST_F(MainWindowTest, IsCreatedWithThePlateTableInItsListedOrder) {
    const std::vector<std::string_view>& listing = varnel::PlateListing();
    ASSERT_NE(window->PlateTable, nullptr);
    ASSERT_EQ(window->PlateTable->Count(), 402u);
    ASSERT_EQ(listing.size(), 402u);
    ASSERT_EQ(window->qglist.Count(), 402u);
    for (std::size_t i = 0; i < listing.size(); ++i) {
        ASSERT_EQ(window->PlateTable->Row(i), listing[i]) << "row " << i;
        ASSERT_EQ(window->qglist.Item(i), listing[i]) << "qglist, item " << i;
    }
}

// Opening a menu by keyboard empties status panel 0. Escape closes the menu
// and a second one leaves the menu bar, as with the real keyboard.
TEST_F(MainWindowTest, OpeningAMenuEmptiesStatusPanel0) {
    forms::Application.SetHint("运行项目");
    ASSERT_EQ(window->StatusBar1.PanelText(0), "运行项目");
    const DWORD thread = GetCurrentThreadId();
    std::string panel_while_open = "(not read)";
    std::atomic<bool> closed{false};
    Helper escape(OpenMenuOfThisProcess, [&](HWND) {
        panel_while_open = window->StatusBar1.PanelText(0);
        EscapeFromMenu(window.Handle(), thread);
        closed = true;
    });
    PostAltKey(GetFocus(), 'F');
    EXPECT_TRUE(PumpUntil([&] { return closed && !InMenuMode(thread); }, 10000))
        << "the menu did not open, or not close";
    EXPECT_TRUE(escape.Finish()) << "the File menu did not open";
    EXPECT_EQ(panel_while_open, "");
    EXPECT_EQ(window->StatusBar1.PanelText(0), "");
}

// While a menu is open, panel 0 shows the hint of the highlighted entry, and
// nothing for an entry without one. Options is walked with the arrow keys from
// its top entry (Down passes over the separator), and closed from the entry
// that has a hint.
TEST_F(MainWindowTest, StatusPanel0ShowsTheHintOfTheHighlightedMenuEntry) {
    const std::string hint = "在搜索结果后附注号牌今日归属地";
    const std::string check_hint = "在搜索结果后附注号牌校验";
    struct Step {
        UINT key;  // pressed first, if any
        int position;
        std::string panel;
    };
    const Step steps[] = {
        {0, 0, ""},               // 自动调整精度, highlighted as the menu opens
        {VK_DOWN, 1, hint},       // 附注今日归属地
        {VK_DOWN, 2, check_hint}, // 附注号牌校验
        {VK_DOWN, 4, ""},         // Tarvik
        {VK_UP, 2, check_hint},
        {VK_UP, 1, hint},
    };
    forms::Application.SetHint("运行项目");
    const DWORD thread = GetCurrentThreadId();
    const HMENU options = GetSubMenu(GetMenu(window.Handle()), 1);
    std::vector<std::string> panels;
    std::atomic<bool> closed{false};
    Helper walk(OpenMenuOfThisProcess, [&](HWND) {
        for (const Step& step : steps) {
            if (step.key != 0) PostKey(window.Handle(), step.key);
            // The menu highlights an entry and tells the window in one go; the
            // panel's text is read by a message the window takes only after that.
            bool highlighted = false;
            for (unsigned long i = 0; i < testtime::Scaled(500) && !highlighted; ++i) {
                highlighted = (GetMenuState(options, step.position, MF_BYPOSITION) & MF_HILITE) != 0;
                if (!highlighted) Sleep(10);
            }
            panels.push_back(highlighted ? window->StatusBar1.PanelText(0)
                                         : "(entry " + std::to_string(step.position) + " not highlighted)");
        }
        EscapeFromMenu(window.Handle(), thread);
        closed = true;
    });
    PostAltKey(GetFocus(), 'O');
    EXPECT_TRUE(PumpUntil([&] { return closed && !InMenuMode(thread); }, 15000))
        << "the menu did not open, or not close";
    EXPECT_TRUE(walk.Finish()) << "the Options menu did not open";
    std::vector<std::string> expected;
    for (const Step& step : steps) expected.push_back(step.panel);
    EXPECT_EQ(panels, expected);
    EXPECT_EQ(window->StatusBar1.PanelText(0), "") << "the hint stayed after the menu closed";
}

TEST_F(MainWindowTest, RunWritesTheTranscriptAndThePrecisionPanel) {
    const char kUntouched[] = "(untouched)";
    struct Case {
        const char* name;
        std::string entry;
        bool auto_adjust;
        std::wstring typed_before;  // typed into the results area first
        std::string transcript;
        std::string panel;
    };
    const Case cases[] = {
        {"沪A0001", "沪A0001", true, L"", SearchOfHuA0001(), "当前搜索精度：低"},
        {"after a line the user typed and did not end", "沪A0001", true, L"abc", "abc" + SearchOfHuA0001(),
         "当前搜索精度：低"},
        {"match over 8 bytes", "沪A,上海", true, L"", Lines({"", "您所查的号码是：沪A,上海", "上海市区"}),
         "当前搜索精度：中"},
        {"no pass of 6 bytes or more leaves the panel", "沪AM", true, L"",
         Lines({"", "您所查的号码是：沪AM", "上海市营运客车专用牌照"}), kUntouched},
        {"option off starts at 6 bytes", "a12", false, L"", Lines({"", "您所查的号码是：A12", "没有找到A12的记录。"}),
         "当前搜索精度：低"},
        {"the plate is normalised, the entry kept", "京b-123", true, L"",
         Lines({"", "您所查的号码是：京B123", "北京市出租车"}), "当前搜索精度：低"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Transcript.Clear();
        window->Memo1.SetFocus();
        Type(window->Memo1.Handle(), c.typed_before);
        window->StatusBar1.SetPanelText(1, kUntouched);
        if (window->MainMenu1.Find(ids::kAutoAdjust)->Checked() != c.auto_adjust) window.ChooseMenu(ids::kAutoAdjust);
        window->telEdit.SetText(c.entry);

        BoxAnswer no_box(window.Handle(), IDOK);
        window.PressButton(ids::kRun);
        EXPECT_FALSE(no_box.Finish().seen) << "a box came";

        EXPECT_EQ(window->Transcript.Text(), c.transcript);
        EXPECT_EQ(window->StatusBar1.PanelText(1), c.panel);
        EXPECT_TRUE(window->ToolBar1.ButtonEnabled(ids::kRun)) << "Run stayed disabled";
        EXPECT_EQ(window->telEdit.Text(), c.entry);
    }
}

TEST_F(MainWindowTest, RunRejectsAShortPlateWithTheInputErrorBox) {
    for (const char* entry : {"", "沪-"}) {
        SCOPED_TRACE(entry);
        window->telEdit.SetText(entry);
        window->StatusBar1.SetPanelText(1, "当前搜索精度：中");
        window->Memo1.SetText("abc");
        window->Memo1.SetFocus();

        BoxAnswer answer(window.Handle(), IDOK);
        window.PressButton(ids::kRun);
        const MessageBoxSeen box = answer.Finish();

        ASSERT_TRUE(box.seen) << "no input-error box came";
        EXPECT_EQ(box.owner, window.Handle());
        EXPECT_EQ(box.caption, "输入错误");
        EXPECT_EQ(box.text, "请正确输入您要查找车牌号码（如：沪A0001）");
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_HAND));
        EXPECT_EQ(GetFocus(), Entry()) << "the focus did not go back to the plate entry";
        EXPECT_EQ(window->Transcript.Text(), "abc");
        EXPECT_EQ(window->StatusBar1.PanelText(1), "当前搜索精度：中");
        EXPECT_TRUE(window->ToolBar1.ButtonEnabled(ids::kRun));
    }
}

// The results area and the precision panel, written by the search through its
// sink, note whether Run was enabled at each write, and how often the area changed.
struct WritesSeen {
    HWND toolbar;
    int writes = 0;
    int while_run_enabled = 0;
    int area_changes = 0;
};

LRESULT CALLBACK NoteWrite(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    if (message == EM_REPLACESEL || message == SB_SETTEXTW) {
        auto* seen = reinterpret_cast<WritesSeen*>(data);
        ++seen->writes;
        if (message == EM_REPLACESEL) ++seen->area_changes;
        if (SendMessageW(seen->toolbar, TB_ISBUTTONENABLED, ids::kRun, 0) != 0) ++seen->while_run_enabled;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

// Runs a search of `entry` and expects `transcript` in the area, written in one
// change while Run is disabled, or, for a rejected plate, the input-error box
// and no change.
void ExpectSearchWrites(MainWindow& window, const std::string& entry, const std::string& transcript, bool rejected) {
    window->telEdit.SetText(entry);
    WritesSeen seen{window->ToolBar1.Handle()};
    ASSERT_TRUE(SetWindowSubclass(window->Memo1.Handle(), NoteWrite, 1, reinterpret_cast<DWORD_PTR>(&seen)));
    BoxAnswer box(window.Handle(), IDOK);
    window.PressButton(ids::kRun);
    const bool box_seen = box.Finish().seen;
    RemoveWindowSubclass(window->Memo1.Handle(), NoteWrite, 1);

    EXPECT_EQ(box_seen, rejected) << (rejected ? "no input-error box came" : "a box came");
    EXPECT_EQ(window->Transcript.Text(), transcript);
    EXPECT_EQ(seen.area_changes, rejected ? 0 : 1) << "changes of the results area";
    EXPECT_EQ(seen.while_run_enabled, 0) << "Run was enabled while the search wrote";
}

TEST_F(MainWindowTest, RunIsDisabledWhileTheSearchWritesItsLinesInOneChange) {
    WritesSeen seen{window->ToolBar1.Handle()};
    const HWND written[] = {window->Memo1.Handle(), window->StatusBar1.Handle()};
    for (HWND target : written) {
        ASSERT_TRUE(SetWindowSubclass(target, NoteWrite, 1, reinterpret_cast<DWORD_PTR>(&seen)));
    }
    window.PressButton(ids::kRun);  // the entry holds 沪A0001
    for (HWND target : written) RemoveWindowSubclass(target, NoteWrite, 1);

    EXPECT_EQ(window->Transcript.Text(), SearchOfHuA0001());
    EXPECT_GT(seen.writes, 0);
    EXPECT_EQ(seen.while_run_enabled, 0) << "Run was enabled while the search wrote";
    EXPECT_EQ(seen.area_changes, 1) << "the search's lines reached the results area one by one";
    EXPECT_TRUE(window->ToolBar1.ButtonEnabled(ids::kRun)) << "Run stayed disabled";
}

// With 附注今日归属地 checked, a search's last line is the plate's place today
// (the plate as the search normalised it), after its regions or its not-found
// line, in the search's one change of the area while Run is disabled;
// unchecked, the lines are those of before. A rejected plate adds nothing.
TEST_F(MainWindowTest, TheTodayPlaceOptionEndsEachSearchWithThePlatesPlaceToday) {
    const std::string xiangyang =
        Lines({"", "您所查的号码是：鄂F12345", "湖北省襄樊", "今日归属地：湖北省襄阳市（2010年由襄樊市更名）"});
    const std::string n_lines = Lines({"", "您所查的号码是：京N12345", "没有找到京N12345的记录。"});
    struct Case {
        const char* name;
        bool today;
        std::string entry;
        std::string transcript;
        bool rejected = false;
    };
    const Case cases[] = {
        {"unchecked", false, "沪A0001", SearchOfHuA0001()},
        {"after the regions", true, "沪A0001", SearchOfHuA0001() + Lines({"今日归属地：上海市"})},
        {"a code whose place was renamed", true, "鄂F12345", xiangyang},
        {"the plate as normalised, not as entered", true, "鄂f-12345", xiangyang},
        {"after the not-found line", true, "京N12345", n_lines + Lines({"今日归属地：北京市（京N，旧表未收）"})},
        {"a rejected plate", true, "沪-", "", true},
        {"unchecked again", false, "京N12345", n_lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Transcript.Clear();
        if (window->MainMenu1.Find(ids::kTodayPlace)->Checked() != c.today) window.ChooseMenu(ids::kTodayPlace);
        ExpectSearchWrites(window, c.entry, c.transcript, c.rejected);
    }
}

// With 附注号牌校验 checked, a search's last line is the whole-plate check's
// verdict on the plate as typed, after today's line when 附注今日归属地 is
// checked too, in the search's one change of the area; unchecked, the lines
// are those of before, byte for byte. A rejected plate adds nothing.
TEST_F(MainWindowTest, ThePlateCheckOptionEndsEachSearchWithTheVerdict) {
    const std::string xiangyang = Lines({"", "您所查的号码是：鄂F12345", "湖北省襄樊"});
    const std::string n_lines = Lines({"", "您所查的号码是：京N8F8K8", "没有找到京N8F8K8的记录。"});
    struct Case {
        const char* name;
        bool today, check;
        std::string entry;
        std::string transcript;
        bool rejected = false;
    };
    const Case cases[] = {
        {"unchecked", false, false, "鄂F12345", xiangyang},
        {"a valid plate", false, true, "鄂F12345", xiangyang + Lines({"号牌校验：有效，普通汽车号牌"})},
        {"after today's line", true, true, "鄂F12345",
         xiangyang + Lines({"今日归属地：湖北省襄阳市（2010年由襄樊市更名）", "号牌校验：有效，普通汽车号牌"})},
        {"the plate as typed, its separator ignored", false, true, "鄂F·D12345",
         Lines({"", "您所查的号码是：鄂F·D12345", "湖北省襄樊", "号牌校验：有效，小型新能源汽车号牌（纯电动）"})},
        {"an invalid plate found in the table", false, true, "沪A0001",
         SearchOfHuA0001() + Lines({"号牌校验：无效，共6位：普通号牌7位，新能源号牌8位"})},
        {"an invalid plate, not found", true, true, "京N8F8K8",
         n_lines + Lines({"今日归属地：北京市（京N，旧表未收）", "号牌校验：无效，第6位“K”：第4位和第6位不能同时是字母"})},
        {"a rejected plate", true, true, "沪-", "", true},
        {"today's line alone", true, false, "鄂F12345",
         xiangyang + Lines({"今日归属地：湖北省襄阳市（2010年由襄樊市更名）"})},
        {"unchecked again", false, false, "京N8F8K8", n_lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Transcript.Clear();
        if (window->MainMenu1.Find(ids::kTodayPlace)->Checked() != c.today) window.ChooseMenu(ids::kTodayPlace);
        if (window->MainMenu1.Find(ids::kPlateCheck)->Checked() != c.check) window.ChooseMenu(ids::kPlateCheck);
        ExpectSearchWrites(window, c.entry, c.transcript, c.rejected);
    }
}

// A left click at `point` of the screen, as the mouse gives it.
void ClickAt(POINT point) {
    SetCursorPos(point.x, point.y);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
}

POINT CentreOf(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// 附注号牌校验 with the mouse: 选项 clicked on the menu bar, then the entry in
// the menu that opens, its hint in status panel 0 while the pointer is on it.
// Checked, a search ends with the verdict; clicked off again, a search adds
// exactly what it added before.
TEST_F(MainWindowTest, ThePlateCheckEntryIsClickedOnAndOffWithTheMouse) {
    constexpr UINT kOptions = 1, kPlateCheck = 2;  // positions on the bar and in Options
    const std::string search = Lines({"", "您所查的号码是：鄂F12345", "湖北省襄樊"});
    const HMENU bar = GetMenu(window.Handle());
    const DWORD thread = GetCurrentThreadId();
    const forms::TMenuItem& item = *window->MainMenu1.Find(ids::kPlateCheck);
    window->telEdit.SetText("鄂F12345");
    std::string transcript;
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "clicking it on" : "clicking it off");
        RECT options{};
        ASSERT_TRUE(GetMenuItemRect(window.Handle(), bar, kOptions, &options));
        std::string panel = "(not read)";
        Helper click(OpenMenuOfThisProcess, [&](HWND) {
            RECT entry{};
            for (unsigned long i = 0; i < testtime::Scaled(500); ++i) {
                if (GetMenuItemRect(nullptr, GetSubMenu(bar, kOptions), kPlateCheck, &entry) && entry.bottom > entry.top) break;
                Sleep(10);
            }
            SetCursorPos(CentreOf(entry).x, CentreOf(entry).y);
            for (unsigned long i = 0; i < testtime::Scaled(500); ++i) {
                if (GetMenuState(GetSubMenu(bar, kOptions), kPlateCheck, MF_BYPOSITION) & MF_HILITE) break;
                Sleep(10);
            }
            panel = window->StatusBar1.PanelText(0);
            ClickAt(CentreOf(entry));
        });
        ClickAt(CentreOf(options));
        EXPECT_TRUE(PumpUntil([&] { return item.Checked() == checked && !InMenuMode(thread); }, 10000))
            << "the click did not toggle the entry";
        EXPECT_TRUE(click.Finish()) << "the Options menu did not open";
        EXPECT_EQ(panel, "在搜索结果后附注号牌校验");
        EXPECT_EQ(MenuShowsChecked(window, ids::kPlateCheck), checked);

        window.PressButton(ids::kRun);
        transcript += search + (checked ? Lines({"号牌校验：有效，普通汽车号牌"}) : "");
        EXPECT_EQ(window->Transcript.Text(), transcript);
    }
}

// Every menu as the user sees it: captions as written, separators, the check
// mark, and the hidden entries absent.
TEST_F(MainWindowTest, TheMenusShowTheirEntriesAsWritten) {
    struct Entry {
        std::string caption;  // "-" for a separator
        bool checked = false;
    };
    struct Menu {
        std::string caption;
        std::vector<Entry> entries;
    };
    const std::vector<Menu> expected = {
        {"文件(&F)", {{"另存为(&A)..."}, {"-"}, {"退出(&X)"}}},
        {"选项(&O)", {{"自动调整精度", true}, {"附注今日归属地"}, {"附注号牌校验"}, {"-"}, {"Tarvik"}}},
        {"帮助(&H)", {{"广告合作..."}, {"联系我们..."}, {"-"}, {"官方网站..."}, {"-"}, {"关于(&A)..."}}},
    };
    const auto caption = [](HMENU menu, int position) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
        return gbk::Narrow(text);
    };
    HMENU bar = GetMenu(window.Handle());
    ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(expected.size()));
    for (std::size_t m = 0; m < expected.size(); ++m) {
        SCOPED_TRACE(expected[m].caption);
        EXPECT_EQ(caption(bar, static_cast<int>(m)), expected[m].caption);
        HMENU popup = GetSubMenu(bar, static_cast<int>(m));
        ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(expected[m].entries.size()));
        for (std::size_t e = 0; e < expected[m].entries.size(); ++e) {
            const Entry& entry = expected[m].entries[e];
            const UINT state = GetMenuState(popup, static_cast<UINT>(e), MF_BYPOSITION);
            if (entry.caption == "-") {
                EXPECT_TRUE(state & MF_SEPARATOR) << "entry " << e << " is not a separator";
            } else {
                EXPECT_EQ(caption(popup, static_cast<int>(e)), entry.caption);
                EXPECT_EQ((state & MF_CHECKED) != 0, entry.checked) << entry.caption;
            }
        }
    }
    EXPECT_EQ(GetMenuState(bar, ids::kHelpTopics, MF_BYCOMMAND), static_cast<UINT>(-1)) << "帮助主题 is in the menu";
}

TEST_F(MainWindowTest, TheOfficialSiteQuestionHasTheQuestionIconAndYesAsDefault) {
    BoxAnswer answer(window.Handle(), IDNO);
    window.ChooseMenu(ids::kOfficialSite);
    const MessageBoxSeen box = answer.Finish();
    ASSERT_TRUE(box.seen) << "no question came";
    EXPECT_EQ(box.caption, "Orvane");
    EXPECT_EQ(box.text, "是否立即访问Orvane官方网站？");
    EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(box.default_button, IDYES) << "Enter is not Yes";
    EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_QUESTION));
}

TEST(UserIniPathTest, IsBesideTheExecutable) {
    struct Case {
        const wchar_t* executable;
        const wchar_t* ini;
    };
    const Case cases[] = {
        {L"C:\\Tools\\prog.exe", L"C:\\Tools\\user.ini"},
        {L"C:\\prog.exe", L"C:\\user.ini"},
        {L"C:prog.exe", L"C:user.ini"},
        {L"D:\\车牌\\Varnel\\Varnel.exe", L"D:\\车牌\\Varnel\\user.ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(UserIniPath(c.executable), c.ini) << gbk::Narrow(c.executable);
}

// A start from a folder whose name GBK cannot hold: a copy of this program
// there makes the main window as the program does, and user.ini is written
// beside it without a box.
TEST(UserIniTest, IsWrittenAtStartInAFolderNamedBeyondGbk) {
    ScratchFolder folder{L"启动"};
    for (const NameBeyondGbk& c : kNamesBeyondGbk) {
        SCOPED_TRACE(c.what);
        const std::wstring beside = folder / c.name;
        ASSERT_TRUE(CreateDirectoryW(beside.c_str(), nullptr));
        const std::wstring exe = beside + L"\\varnel_win_tests.exe";
        ASSERT_TRUE(CopyFileW(ThisProgram().c_str(), exe.c_str(), TRUE)) << "error " << GetLastError();

        OtherCopy copy(exe, L"--start");
        ASSERT_NE(copy.Window(), nullptr) << "the copy showed no window";
        const bool main_window = WindowTextOf(copy.Window()) == L"Varnel 2.00";
        if (!main_window) {
            wchar_t text[512] = L"";
            SendMessageW(GetDlgItem(copy.Window(), 0xFFFF), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
            ADD_FAILURE() << "a box came first: " << text;
        }
        wchar_t version[16] = L"";
        GetPrivateProfileStringW(L"softinfo", L"ver", L"", version, 16, (beside + L"\\user.ini").c_str());
        EXPECT_STREQ(version, L"206") << "no version in user.ini beside the copy";
        if (main_window) {
            EXPECT_TRUE(copy.Close()) << "the copy did not end normally";
        }
    }
}

}  // namespace
}  // namespace wintest
