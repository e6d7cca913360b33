#pragma once
// The main window: header, toolbar with the plate entry, results area, status
// bar and menus. Each command has one handler; the work lives in the plate
// search and the results transcript.

#include <memory>
#include <string>
#include <vector>

#include "forms/dialogs.h"
#include "forms/form.h"
#include "lookup/plate_search.h"
#include "ui/results_transcript.h"

class TForm1 : public forms::TForm, private varnel::SearchSink {
public:
    TForm1();
    ~TForm1() override;

    // Header
    forms::TPanel Panel1;
    forms::TImage Image1;
    forms::TLabel Label1;
    forms::TLabel Label2;
    forms::TListBox qglist;
    // Toolbar
    forms::TCoolBar CoolBar1;
    forms::TToolBar ToolBar1;
    forms::TEdit telEdit;
    // Results and status
    forms::TMemo Memo1;
    forms::TStatusBar StatusBar1;
    // Menus
    forms::TMainMenu MainMenu1;
    forms::TMenuItem& N1;   // 文件
    forms::TMenuItem& N6;   // 另存为
    forms::TMenuItem& N11;  // 退出
    forms::TMenuItem& N2;   // 选项
    forms::TMenuItem& N10;  // 自动调整精度
    forms::TMenuItem& net1; // Tarvik
    forms::TMenuItem& N3;   // 帮助
    forms::TMenuItem& N15;  // 帮助主题, hidden
    forms::TMenuItem& N7;   // 关于

    forms::TSaveDialog SaveFile;
    varnel::ResultsTranscript Transcript{Memo1};
    // The working copy of the plate table, from FormCreate until FormClose.
    std::unique_ptr<varnel::PlateTable> PlateTable;

    // Events
    void FormCreate();
    void FormClose();
    // Commands
    void ToolButton1Click();  // Run
    void ToolButton9Click();  // Clear
    void ToolButton4Click();  // Save
    void ToolButton2Click();  // plate-information site
    void net1Click();         // plate-information site
    void N7Click();           // About
    void N10Click();          // auto-adjust precision
    void N11Click();          // Exit
    void N22Click();          // official site, after a question
    void N23Click();          // contact by mail
    void N24Click();          // advertising enquiry by mail

protected:
    void CloseEvent() override { FormClose(); }

private:
    // The search's effects on the window. Its lines are gathered and reach the
    // results area together as it ends, before Run is enabled again: one change
    // of the area, not one a line.
    void AppendLine(std::string_view line) override { search_lines_.emplace_back(line); }
    void ShowPrecision(std::string_view text) override;
    void SetBusy(bool busy) override;

    void BuildToolBar();
    forms::UniqueIcon icon_large_, icon_small_, icon_header_;
    forms::UniqueBitmap toolbar_strip_;
    std::unique_ptr<forms::TImageList> ImageList1;
    std::vector<std::string> search_lines_;
};

extern TForm1* Form1;
