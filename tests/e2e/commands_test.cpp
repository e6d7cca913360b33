// The main window's own commands and keys: the input-error box, Clear and its
// question, the option "自动调整精度", F1 and Enter, and the 12-byte entry.

#include "ui/control_ids.h"
#include "varnel_test.h"

namespace e2e {
namespace {

namespace ids = varnel::ids;

// 沪A,上海 agrees with the row 沪A,上海市区 over 8 bytes (precision 中) when the
// search starts at the plate's length, and over 6 bytes (低) when it starts at 6.
const std::wstring kCommaPlate = L"沪A,上海";
const std::wstring kCommaLines = L"\r\n您所查的号码是：沪A,上海\r\n上海市区\r\n";
const std::wstring kPrecisionLow = L"当前搜索精度：低";
const std::wstring kPrecisionMiddle = L"当前搜索精度：中";

std::wstring Repeated(const std::wstring& text, int times) {
    std::wstring repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

using Commands = VarnelTest;

TEST_F(Commands, TooShortPlateShowsTheInputErrorAndReturnsTheFocusToTheEntry) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(Search(kCommaPlate, kCommaLines));
    ASSERT_TRUE(app_->FocusPlate());

    // 沪 is two bytes in GBK (three in UTF-8): still too short.
    for (const std::wstring entry : {L"", L"沪"}) {
        SCOPED_TRACE("entry \"" + ToUtf8(entry) + "\"");
        app_->SetPlateText(entry);
        PressKey(VK_TAB);
        ASSERT_TRUE(WaitUntil([&] { return app_->Focus() == app_->results(); })) << "Tab did not leave the entry";

        app_->Press(ids::kRun);
        const auto box = app_->WaitForDialog();
        ASSERT_TRUE(box) << "no input-error box";
        EXPECT_TEXT(box->caption, L"输入错误");
        EXPECT_TEXT(box->text, L"请正确输入您要查找车牌号码（如：沪A0001）");
        EXPECT_EQ(box->buttons, std::vector<int>{IDOK});
        EXPECT_EQ(GetWindow(box->handle, GW_OWNER), app_->main());
        ClickButton(box->handle, IDOK);
        ASSERT_TRUE(app_->WaitForNoDialog());

        EXPECT_TRUE(WaitUntil([&] { return app_->Focus() == app_->plate(); }))
            << "the focus did not return to the plate entry";
        EXPECT_TEXT(app_->ResultsText(), kCommaLines);
        EXPECT_TEXT(app_->PanelText(1), kPrecisionMiddle);
        EXPECT_TEXT(app_->PlateText(), entry);
        EXPECT_TRUE(app_->ButtonEnabled(ids::kRun));
    }
}

TEST_F(Commands, ClearAsksAndOnlyYesEmptiesTheResults) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(Search(kCommaPlate, kCommaLines));

    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        app_->Press(ids::kClear);
        const auto question = app_->WaitForDialog();
        ASSERT_TRUE(question) << "no question";
        EXPECT_TEXT(question->caption, L"Orvane");
        EXPECT_TEXT(question->text, L"确认清空搜索结果？");
        EXPECT_EQ(question->buttons, (std::vector<int>{IDYES, IDNO}));
        ClickButton(question->handle, answer);
        ASSERT_TRUE(app_->WaitForNoDialog());
        ASSERT_TRUE(app_->Settle());

        EXPECT_TEXT(app_->ResultsText(), answer == IDYES ? L"" : kCommaLines);
        EXPECT_TEXT(app_->PanelText(1), kPrecisionMiddle) << "Clear touched the precision panel";
        EXPECT_TEXT(app_->PlateText(), kCommaPlate);
    }
}

// The option is chosen through the real menu (Alt+O, then Enter on its top
// entry) and its check mark read off the screen; the search shows what it steers.
TEST_F(Commands, AutoAdjustChosenTwiceIsCheckedAgainAndSteersTheSearch) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(app_->FocusPlate());
    const struct {
        bool checked;                // the check mark shown before the entry is chosen
        const std::wstring& precision;  // of a search for 沪A,上海 then
    } steps[] = {{true, kPrecisionMiddle}, {false, kPrecisionLow}, {true, kPrecisionMiddle}};
    int searches = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE("step " + std::to_string(searches + 1));
        ASSERT_NO_FATAL_FAILURE(Search(kCommaPlate, Repeated(kCommaLines, ++searches)));
        EXPECT_TEXT(app_->PanelText(1), step.precision);

        HWND options = app_->OpenMenu(L'O');
        ASSERT_NE(options, nullptr) << "the Options menu did not open";
        EXPECT_EQ(Varnel::TopEntryChecked(options), step.checked);
        if (searches < 3) {
            PressKey(VK_RETURN);  // chooses the highlighted top entry, 自动调整精度
        } else {
            PressKey(VK_ESCAPE);
            PressKey(VK_ESCAPE);
        }
        ASSERT_TRUE(app_->WaitForNoMenu()) << "the menu stayed open";
    }
}

// Keys typed into the entry are taken in order: once the End pressed first has
// moved the caret and the Home pressed last has brought it back to the start,
// every key between them has been handled.
class PlateKeys : public VarnelTest {
protected:
    ::testing::AssertionResult TypeBetweenEndAndHome(const std::function<void()>& keys) {
        const auto length = static_cast<WORD>(app_->PlateText().size());
        PressKey(VK_END);
        if (!WaitUntil([&] { return app_->PlateSelection() == static_cast<DWORD>(MAKELONG(length, length)); })) {
            return ::testing::AssertionFailure() << "End did not reach the plate entry";
        }
        keys();
        PressKey(VK_HOME);
        if (!WaitUntil([&] { return app_->PlateSelection() == 0 || !app_->Dialogs().empty(); })) {
            return ::testing::AssertionFailure() << "Home did not reach the plate entry";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(PlateKeys, F1AndEnterDoNothing) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(app_->FocusPlate());
    ASSERT_TRUE(TypeBetweenEndAndHome([] {
        PressKey(VK_RETURN);
        PressKey(VK_F1);
    }));
    EXPECT_TRUE(app_->Dialogs().empty()) << "a window opened";
    EXPECT_TEXT(app_->ResultsText(), L"") << "a search ran";
    EXPECT_TEXT(app_->PlateText(), L"沪A0001");
    EXPECT_EQ(app_->Focus(), app_->plate());
}

TEST_F(PlateKeys, TypingStopsAtTwelveGbkBytes) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(app_->FocusPlate());
    // The whole text is selected when the window opens: typing replaces it.
    TypeText(L"京B1");
    EXPECT_TRUE(WaitUntil([&] { return app_->PlateText() == L"京B1"; }))
        << "entry after typing at start: " << ToUtf8(app_->PlateText());

    const struct {
        const wchar_t* typed;
        const wchar_t* kept;
    } cases[] = {
        {L"123456", L"沪A000112345"},  // five digits fit the 7 bytes of 沪A0001; the sixth would make 13
        {L"123京", L"沪A0001123京"},    // a Chinese character fits while 10 bytes or fewer are present
        {L"1234京", L"沪A00011234"},    // but not at 11
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed " + ToUtf8(c.typed));
        app_->SetPlateText(L"沪A0001");
        ASSERT_TRUE(TypeBetweenEndAndHome([&] { TypeText(c.typed); }));
        EXPECT_TEXT(app_->PlateText(), c.kept);
    }
}

}  // namespace
}  // namespace e2e
