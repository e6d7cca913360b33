#include "Unit1.h"

#include "app/about.h"
#include "app/user_ini.h"
#include "assets/resource.h"
#include "forms/application.h"
#include "ui/control_ids.h"
#include "ui/links.h"

using forms::Application;
using forms::TMenuItem;
namespace ids = varnel::ids;

TForm1* Form1 = nullptr;

namespace {

constexpr char kRejected[] = "请正确输入您要查找车牌号码（如：沪A0001）";
constexpr int kPlateBytes = 12;

forms::TForm::Design MainWindowDesign() {
    forms::TForm::Design design;
    design.caption = "Varnel 2.00";
    design.left = 418;
    design.top = 243;
    design.width = 664;
    design.height = 500;
    return design;
}

TMenuItem Separator() { return TMenuItem(ids::kSeparator, "-"); }

}  // namespace

TForm1::TForm1()
    : TForm(MainWindowDesign()),
      Panel1(this, 0, 0, 656, 65, forms::TPanel::Bevel::Raised),
      Image1(&Panel1, 8, 8, 48, 48),
      Label1(&Panel1, 72, 16, "Orvane系列软件 Varnel"),
      Label2(&Panel1, 152, 36, " — 专业全国车牌归属地查询工具"),
      qglist(&Panel1, ids::kPlateList),
      CoolBar1(this, ids::kCoolBar, 38),
      ToolBar1(&CoolBar1, ids::kToolBar, Handle(), 49, 38),
      telEdit(&ToolBar1, ids::kPlateEntry, 0, 0, 169, 38),
      Memo1(this, ids::kResults),
      StatusBar1(this, ids::kStatusBar, {200, 120}),
      N1(MainMenu1.Add(TMenuItem(ids::kFileMenu, "文件(&F)"))),
      N6(N1.Add(TMenuItem(ids::kSaveAs, "另存为(&A)...", [this] { ToolButton4Click(); }))),
      N11((N1.Add(Separator()), N1.Add(TMenuItem(ids::kExit, "退出(&X)", [this] { N11Click(); })))),
      N2(MainMenu1.Add(TMenuItem(ids::kOptionsMenu, "选项(&O)"))),
      N10(N2.Add(TMenuItem(ids::kAutoAdjust, "自动调整精度", [this] { N10Click(); }))),
      net1((N2.Add(Separator()), N2.Add(TMenuItem(ids::kTarvik, "Tarvik", [this] { net1Click(); })))),
      N3(MainMenu1.Add(TMenuItem(ids::kHelpMenu, "帮助(&H)"))),
      N15(N3.Add(TMenuItem(ids::kHelpTopics, "帮助主题"))),
      N7([this]() -> TMenuItem& {
          N3.Add(Separator()).Visible = false;  // N21
          N3.Add(TMenuItem(ids::kAdvertising, "广告合作...", [this] { N24Click(); }));
          N3.Add(TMenuItem(ids::kContact, "联系我们...", [this] { N23Click(); }));
          N3.Add(Separator());
          N3.Add(TMenuItem(ids::kOfficialSite, "官方网站...", [this] { N22Click(); }));
          N3.Add(Separator());
          return N3.Add(TMenuItem(ids::kAboutMenu, "关于(&A)...", [this] { N7Click(); }));
      }()),
      icon_large_(forms::LoadIconResource(IDI_VARNEL, 32)),
      icon_small_(forms::LoadIconResource(IDI_VARNEL, 16)),
      icon_header_(forms::LoadIconResource(IDI_VARNEL, 48)) {
    SetIcon(icon_large_.get(), icon_small_.get());

    Panel1.Color = RGB(255, 255, 255);
    Panel1.Align = forms::TAlign::Top;
    Image1.SetIcon(icon_header_.get());
    Label1.SetFont(std::make_unique<forms::TFont>("宋体", 14, true));
    qglist.SetItems(varnel::PlateListing());

    BuildToolBar();
    CoolBar1.Align = forms::TAlign::Top;
    Memo1.Align = forms::TAlign::Client;
    StatusBar1.SetBounds(0, 0, 0, 19);
    StatusBar1.Align = forms::TAlign::Bottom;
    StatusBar1.SetPanelText(1, varnel::PrecisionText(6));
    StatusBar1.SetAutoHint();

    SaveFile.FileName = "Varnel.txt";
    SaveFile.Filter = "文本文档(*.txt)|*.txt|所有文件|*.*";
    SaveFile.FilterIndex = 1;

    N10.SetChecked(true);
    N15.Visible = false;
    N15.ShortCut = VK_F1;
    SetMenu(MainMenu1);
    Realign();

    RunCreateHandler([this] { FormCreate(); });
}

TForm1::~TForm1() { Application.OnHint = nullptr; }

void TForm1::BuildToolBar() {
    toolbar_strip_.reset(static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_TOOLBAR), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ImageList1 = std::make_unique<forms::TImageList>(32, toolbar_strip_.get());
    ToolBar1.SetImages(*ImageList1, 32);
    ToolBar1.AddSpace(169);
    // The pictures of the strip: 0 play, 1 cross, 2 disc, 3 page, 4 speech bubble.
    ToolBar1.AddButton({ids::kRun, 0, "运行项目", "运行项目", [this] { ToolButton1Click(); }});
    ToolBar1.AddButton({ids::kClear, 1, "清空记录", "清空搜索数据", [this] { ToolButton9Click(); }});
    ToolBar1.AddButton({ids::kSave, 2, "保存文件", "将结果导出至文件", [this] { ToolButton4Click(); }});
    ToolBar1.AddButton({ids::kFeedback, 3, "反馈", "反馈系统", [this] { ToolButton2Click(); }});
    ToolBar1.AddButton({ids::kAbout, 4, "关于软件", "关于软件", [this] { N7Click(); }});

    telEdit.SetFont(std::make_unique<forms::TFont>("Sylfaen", 24, false, ANSI_CHARSET));
    telEdit.MaxBytes = kPlateBytes;
    telEdit.SetText("沪A0001");
    CoolBar1.SetBand(ToolBar1, 38, 9);
}

void TForm1::FormCreate() {
    // The rows of qglist, taken from the listing that filled it rather than read
    // back from the list item by item.
    const std::vector<std::string_view>& listing = varnel::PlateListing();
    PlateTable = std::make_unique<varnel::PlateTable>(std::vector<std::string>(listing.begin(), listing.end()));
    WriteUserIni("softinfo", "ver", "206");
}

void TForm1::FormClose() { PlateTable.reset(); }

void TForm1::ShowPrecision(std::string_view text) { StatusBar1.SetPanelText(1, text); }

void TForm1::SetBusy(bool busy) {
    if (!busy) Transcript.AppendLines(search_lines_);
    search_lines_.clear();
    ToolBar1.SetButtonEnabled(ids::kRun, !busy);
}

void TForm1::ToolButton1Click() {
    if (PlateTable == nullptr) return;  // the window is closing
    const auto outcome = varnel::SearchPlate(*PlateTable, telEdit.Text(), N10.Checked(), *this);
    if (outcome == varnel::SearchOutcome::Rejected) {
        Application.MessageBox(kRejected, "输入错误", MB_OK | MB_ICONSTOP);
        telEdit.SetFocus();
    }
}

void TForm1::ToolButton9Click() {
    if (Application.MessageBox("确认清空搜索结果？", "Orvane", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        Transcript.Clear();
    }
}

void TForm1::ToolButton4Click() {
    if (SaveFile.Execute(Handle())) Transcript.SaveToFile(SaveFile.FileName);
}

void TForm1::ToolButton2Click() { forms::ShellOpen(Handle(), varnel::links::PlateSiteUrl, SW_SHOWMAXIMIZED); }

void TForm1::net1Click() { forms::ShellOpen(Handle(), varnel::links::PlateSiteUrl, SW_SHOWMAXIMIZED); }

void TForm1::N7Click() { AboutBox->ShowModal(); }

void TForm1::N10Click() { N10.SetChecked(!N10.Checked()); }

void TForm1::N11Click() { Application.Terminate(); }

void TForm1::N22Click() {
    if (Application.MessageBox("是否立即访问Orvane官方网站？", "Orvane", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        forms::ShellOpen(Handle(), varnel::links::OfficialSiteUrl, SW_SHOWMAXIMIZED);
    }
}

void TForm1::N23Click() {
    forms::ShellOpen(Handle(), varnel::links::MailAddress(varnel::links::ContactSubject), SW_SHOWNORMAL);
}

void TForm1::N24Click() {
    forms::ShellOpen(Handle(), varnel::links::MailAddress(varnel::links::AdvertisingSubject), SW_SHOWNORMAL);
}
