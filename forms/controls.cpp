#include "controls.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <unordered_map>

#include "application.h"
#include "gbk.h"

namespace forms {
namespace {

const wchar_t kOwnClass[] = L"VarnelWindow";

// The windows this process made and bound to its controls. A handle is looked
// up here only: a window of another process (which may run this same program)
// is never taken for one of ours.
std::unordered_map<HWND, TWinControl*>& BoundWindows() {
    static std::unordered_map<HWND, TWinControl*> windows;
    return windows;
}

COLORREF ResolveColor(COLORREF color, int system_color) {
    return color == CLR_DEFAULT ? GetSysColor(system_color) : color;
}

// GBK bytes that `text` takes.
std::size_t GbkBytes(std::wstring_view text) { return Narrow(text).size(); }

// Whether GBK holds every character of `text`.
bool FitsGbk(std::wstring_view text) {
    std::string ignored;
    return WideToGbk(text, ignored);
}

std::wstring WindowText(HWND window) {
    std::wstring text(GetWindowTextLengthW(window), L'\0');
    if (!text.empty()) text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1));
    return text;
}

std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// `text` with every character that GBK cannot hold turned into "?", as it would
// be stored in GBK; a surrogate pair is one character.
std::wstring AsGbkHolds(std::wstring_view text) {
    // No GBK character lies outside the basic plane: a pair becomes one "?" here,
    // where the conversion would give one for each half.
    std::wstring characters;
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pair = IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]);
        characters += pair ? L'?' : text[i];
        if (pair) ++i;
    }
    return Widen(Narrow(characters));
}

}  // namespace

// ---- TFont -----------------------------------------------------------------

TFont::TFont(std::string gbk_name, int height, bool bold, BYTE charset, COLORREF color)
    : name_(std::move(gbk_name)), height_(height), bold_(bold), charset_(charset), color_(color) {}

HFONT TFont::Handle() const {
    if (!handle_) {
        handle_.reset(CreateFontW(-Scale(height_), 0, 0, 0, bold_ ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                  charset_, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, Widen(name_).c_str()));
    }
    return handle_.get();
}

COLORREF TFont::Color() const { return ResolveColor(color_, COLOR_WINDOWTEXT); }

// ---- TControl ----------------------------------------------------------------

TControl::TControl(TWinControl* parent) : parent_(parent) {
    if (parent_ != nullptr) parent_->children_.push_back(this);
}

TControl::~TControl() {
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

const TFont& TControl::Font() const {
    if (font_) return *font_;
    if (parent_ != nullptr) return parent_->Font();
    static const TFont fallback("宋体", 12);
    return fallback;
}

void TControl::SetFont(std::unique_ptr<TFont> font) { font_ = std::move(font); }

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

RECT TControl::ScaledRect() const {
    return {Scale(left_), Scale(top_), Scale(left_ + width_), Scale(top_ + height_)};
}

// ---- Drawn controls ------------------------------------------------------------

TGraphicControl::TGraphicControl(TWinControl* parent) : TControl(parent) {}

void TGraphicControl::Invalidate() const {
    const RECT rect = ScaledRect();
    InvalidateRect(Parent()->Handle(), &rect, TRUE);
}

TLabel::TLabel(TWinControl* parent, int left, int top, std::string gbk_caption)
    : TGraphicControl(parent), caption_(std::move(gbk_caption)) {
    TControl::SetBounds(left, top, 0, 0);
    FitToText();
}

void TLabel::SetFont(std::unique_ptr<TFont> font) {
    TControl::SetFont(std::move(font));
    if (!word_wrap_) FitToText();
    Invalidate();
}

void TLabel::SetWordWrap(int width, int height) {
    word_wrap_ = true;
    TControl::SetBounds(Left(), Top(), width, height);
}

void TLabel::FitToText() {
    WindowDC screen(nullptr);
    Selected font(screen.get(), Font().Handle());
    const std::wstring text = Widen(caption_);
    SIZE size{};
    GetTextExtentPoint32W(screen.get(), text.c_str(), static_cast<int>(text.size()), &size);
    // The measured size is in screen pixels; bounds are kept at 96 dpi.
    TControl::SetBounds(Left(), Top(), MulDiv(size.cx, 96, Scale(96)), MulDiv(size.cy, 96, Scale(96)));
}

void TLabel::Paint(HDC dc) const {
    Selected font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Font().Color());
    RECT rect = ScaledRect();
    const std::wstring text = Widen(caption_);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_NOPREFIX | DT_NOCLIP | (word_wrap_ ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE));
}

HICON LoadIconResource(int id, int size) {
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, Scale(size), Scale(size), 0));
}

TImage::TImage(TWinControl* parent, int left, int top, int width, int height) : TGraphicControl(parent) {
    TControl::SetBounds(left, top, width, height);
}

void TImage::SetIcon(HICON icon) {
    icon_ = icon;
    Invalidate();
}

void TImage::SetBitmap(HBITMAP bitmap) {
    bitmap_ = bitmap;
    Invalidate();
}

void TImage::Paint(HDC dc) const {
    const RECT rect = ScaledRect();
    if (icon_ != nullptr) {
        DrawIconEx(dc, rect.left, rect.top, icon_, rect.right - rect.left, rect.bottom - rect.top, 0, nullptr,
                   DI_NORMAL);
    }
    if (bitmap_ != nullptr) {
        BITMAP info{};
        GetObjectW(bitmap_, sizeof info, &info);
        HDC source = CreateCompatibleDC(dc);
        {
            Selected picture(source, bitmap_);
            BitBlt(dc, rect.left, rect.top, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        }
        DeleteDC(source);
    }
}

TBevel::TBevel(TWinControl* parent, int left, int top, int width, int height) : TGraphicControl(parent) {
    TControl::SetBounds(left, top, width, height);
}

void TBevel::Paint(HDC dc) const {
    RECT rect = ScaledRect();
    DrawEdge(dc, &rect, EDGE_ETCHED, BF_TOP);  // a shadow line with a highlight line under it
}

// ---- TWinControl ---------------------------------------------------------------

TWinControl::TWinControl(TWinControl* parent) : TControl(parent) {}

TWinControl::~TWinControl() {
    if (handle_ != nullptr) DestroyWindow(handle_);
}

TWinControl* TWinControl::FromHandle(HWND window) {
    const auto found = BoundWindows().find(window);
    return found != BoundWindows().end() ? found->second : nullptr;
}

void TWinControl::Bind(HWND window, TWinControl* control) { BoundWindows()[window] = control; }
void TWinControl::Unbind(HWND window) { BoundWindows().erase(window); }

void TWinControl::CreateControl(const wchar_t* window_class, DWORD style, DWORD ex_style, int id,
                                const std::wstring& text, Seen seen) {
    const RECT rect = ScaledRect();
    handle_ = CreateWindowExW(ex_style, window_class, text.c_str(), style | WS_CHILD, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, Parent()->Handle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                              nullptr);
    if (handle_ == nullptr) throw std::runtime_error("Cannot create a window");
    if (seen == Seen::No) return;
    Bind(handle_, this);
    SetWindowSubclass(handle_, SharedSubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), FALSE);
}

void TWinControl::CreateOwnWindow(DWORD style, DWORD ex_style, HWND parent, const std::wstring& text) {
    static const ATOM registered = [] {
        WNDCLASSEXW window_class{sizeof window_class};
        window_class.style = CS_DBLCLKS;
        window_class.lpfnWndProc = SharedWndProc;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        window_class.lpszClassName = kOwnClass;
        return RegisterClassExW(&window_class);
    }();
    (void)registered;
    own_class_ = true;
    const RECT rect = ScaledRect();
    CreateWindowExW(ex_style, kOwnClass, text.c_str(), style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent, nullptr, GetModuleHandleW(nullptr), this);
    if (handle_ == nullptr) throw std::runtime_error("Cannot create a window");
}

LRESULT CALLBACK TWinControl::SharedWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->handle_ = window;
        Bind(window, self);
    }
    TWinControl* self = FromHandle(window);
    if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    return self->Dispatch(message, wparam, lparam, true);
}

LRESULT CALLBACK TWinControl::SharedSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                 UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<TWinControl*>(data);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, SharedSubclassProc, 0);
        Unbind(window);
        self->handle_ = nullptr;
        return DefSubclassProc(window, message, wparam, lparam);
    }
    return self->Dispatch(message, wparam, lparam, false);
}

// Every message of every window passes here; nothing that handler code throws
// unwinds through Windows.
LRESULT TWinControl::Dispatch(UINT message, WPARAM wparam, LPARAM lparam, bool own_class) {
    LRESULT result = 0;
    bool handled = false;
    Application.Guard([&] {
        result = own_class ? WndProc(message, wparam, lparam) : ControlProc(message, wparam, lparam);
        handled = true;
    });
    if (own_class && message == WM_NCDESTROY) {
        Unbind(handle_);
        handle_ = nullptr;
    }
    if (!handled) result = own_class ? 0 : DefSubclassProc(handle_, message, wparam, lparam);
    return result;
}

LRESULT TWinControl::Default(UINT message, WPARAM wparam, LPARAM lparam) {
    return own_class_ ? DefWindowProcW(handle_, message, wparam, lparam)
                      : DefSubclassProc(handle_, message, wparam, lparam);
}

LRESULT TWinControl::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
    return Default(message, wparam, lparam);
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            if (lparam != 0) {
                if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lparam))) {
                    child->CommandFromParent(LOWORD(wparam), HIWORD(wparam));
                }
            } else {
                MenuCommand(LOWORD(wparam));
            }
            return 0;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lparam);
            LRESULT result = 0;
            if (TWinControl* child = FromHandle(header->hwndFrom)) {
                if (child->NotifyFromParent(header, result)) return result;
            }
            return Default(message, wparam, lparam);
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lparam))) {
                if (HBRUSH brush = child->ColorFromParent(reinterpret_cast<HDC>(wparam))) {
                    return reinterpret_cast<LRESULT>(brush);
                }
            }
            return Default(message, wparam, lparam);
        case WM_SIZE:
            Realign();
            return Default(message, wparam, lparam);
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills the whole client area
        case WM_PAINT:
            Paint();
            return 0;
        default:
            return Default(message, wparam, lparam);
    }
}

HBRUSH TWinControl::BackgroundBrush() const {
    if (Color == CLR_DEFAULT) return GetSysColorBrush(COLOR_BTNFACE);
    if (!background_) background_.reset(CreateSolidBrush(Color));
    return background_.get();
}

// Painting always ends what it began: the region is validated even when a
// drawn control fails. The failure is passed on (and reported) only the first
// time, since the report's box over the window would make it paint, and fail, again.
void TWinControl::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(handle_, &paint);
    std::exception_ptr failure;
    try {
        RECT client;
        GetClientRect(handle_, &client);
        FillRect(dc, &client, BackgroundBrush());
        PaintFrame(dc, client);
        for (const TControl* child : children_) {
            if (const auto* drawn = dynamic_cast<const TGraphicControl*>(child)) drawn->Paint(dc);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    EndPaint(handle_, &paint);
    if (failure && !paint_failure_reported_) {
        paint_failure_reported_ = true;
        std::rethrow_exception(failure);
    }
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
    if (handle_ != nullptr && GetParent(handle_) != nullptr && (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD)) {
        const RECT rect = ScaledRect();
        MoveWindow(handle_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
}

void TWinControl::SetFont(std::unique_ptr<TFont> font) {
    TControl::SetFont(std::move(font));
    if (handle_ != nullptr) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
}

void TWinControl::Realign() {
    RECT client;
    GetClientRect(handle_, &client);
    // Aligned children are placed in screen pixels; heights stay as designed.
    int top = 0;
    int bottom = client.bottom;
    for (TControl* child : children_) {
        auto* window = dynamic_cast<TWinControl*>(child);
        if (window == nullptr || window->handle_ == nullptr) continue;
        const int height = Scale(child->Height());
        if (child->Align == TAlign::Top) {
            MoveWindow(window->handle_, 0, top, client.right, height, TRUE);
            top += height;
        } else if (child->Align == TAlign::Bottom) {
            bottom -= height;
            MoveWindow(window->handle_, 0, bottom, client.right, height, TRUE);
        }
    }
    for (TControl* child : children_) {
        auto* window = dynamic_cast<TWinControl*>(child);
        if (window != nullptr && window->handle_ != nullptr && child->Align == TAlign::Client) {
            MoveWindow(window->handle_, 0, top, client.right, std::max(0, bottom - top), TRUE);
        }
    }
}

void TWinControl::SetFocus() { ::SetFocus(handle_); }

// ---- TPanel --------------------------------------------------------------------

TPanel::TPanel(TWinControl* parent, int left, int top, int width, int height, Bevel bevel)
    : TWinControl(parent), bevel_(bevel) {
    TControl::SetBounds(left, top, width, height);
    CreateOwnWindow(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, parent->Handle());
}

void TPanel::PaintFrame(HDC dc, const RECT& client) const {
    RECT rect = client;
    if (bevel_ == Bevel::Raised) DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
    if (bevel_ == Bevel::Etched) DrawEdge(dc, &rect, EDGE_ETCHED, BF_RECT);
}

LRESULT TPanel::WndProc(UINT message, WPARAM wparam, LPARAM lparam) {
    // Commands and notifications of controls inside the panel belong to the form.
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        return SendMessageW(GetAncestor(Handle(), GA_ROOT), message, wparam, lparam);
    }
    return TWinControl::WndProc(message, wparam, lparam);
}

// ---- TButton -------------------------------------------------------------------

TButton::TButton(TWinControl* parent, int id, std::string gbk_caption, int left, int top, int width, int height,
                 bool is_default)
    : TWinControl(parent) {
    TControl::SetBounds(left, top, width, height);
    CreateControl(WC_BUTTONW, WS_VISIBLE | WS_TABSTOP | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, id,
                  Widen(gbk_caption));
}

void TButton::CommandFromParent(WORD, WORD code) {
    if (code == BN_CLICKED && OnClick) OnClick();
}

// ---- TEdit ---------------------------------------------------------------------

TEdit::TEdit(TWinControl* parent, int id, int left, int top, int width, int height) : TWinControl(parent) {
    TControl::SetBounds(left, top, width, height);
    CreateControl(WC_EDITW, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, id);
}

std::string TEdit::Text() const { return Narrow(WindowText(Handle())); }
void TEdit::SetText(std::string_view gbk_text) { SetWindowTextW(Handle(), Widen(gbk_text).c_str()); }
void TEdit::SelectAll() { SendMessageW(Handle(), EM_SETSEL, 0, -1); }

// Puts typed or pasted text in place of the selection, refusing characters
// GBK cannot hold and cutting it, at a character boundary, to MaxBytes.
void TEdit::InsertTyped(std::wstring text) {
    DWORD start = 0, end = 0;
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    std::wstring current = WindowText(Handle());
    current.erase(start, end - start);
    std::size_t room = MaxBytes == 0 ? SIZE_MAX : MaxBytes - std::min(MaxBytes, GbkBytes(current));
    std::wstring accepted;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() ? 2 : 1;
        const std::wstring_view character(text.data() + i, length);
        i += length;
        if (!FitsGbk(character)) continue;
        const std::size_t bytes = GbkBytes(character);
        if (bytes > room) break;
        room -= bytes;
        accepted.append(character);
    }
    if (accepted.empty() && !text.empty()) {
        MessageBeep(MB_OK);
        return;
    }
    SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(accepted.c_str()));
}

LRESULT TEdit::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CHAR:
        case WM_IME_CHAR: {
            const auto character = static_cast<wchar_t>(wparam);
            if (character < L' ' || character == 0x7F) break;  // control keys: the edit's own
            if (IS_LOW_SURROGATE(character)) return 0;            // its high half was refused
            InsertTyped(std::wstring(1, IS_HIGH_SURROGATE(character) ? L'\xFFFF' : character));
            return 0;
        }
        case WM_PASTE: {
            std::wstring text = ClipboardText(Handle());
            text = text.substr(0, text.find_first_of(L"\r\n"));  // one line
            InsertTyped(text);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            clicking_ = true;
            const LRESULT result = Default(message, wparam, lparam);
            clicking_ = false;
            return result;
        }
        case WM_SETFOCUS: {
            const LRESULT result = Default(message, wparam, lparam);
            if (!clicking_) SelectAll();
            return result;
        }
        default:
            break;
    }
    return Default(message, wparam, lparam);
}

// ---- TMemo ---------------------------------------------------------------------

TMemo::TMemo(TWinControl* parent, int id) : TWinControl(parent) {
    CreateControl(WC_EDITW, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                  WS_EX_CLIENTEDGE, id);
    SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);  // as much text as the control can hold
}

std::string TMemo::Text() const { return Narrow(WindowText(Handle())); }
void TMemo::SetText(std::string_view gbk_text) { SetWindowTextW(Handle(), Widen(gbk_text).c_str()); }

// Only the last two lines are looked at: the text may be megabytes. An empty
// last line follows either a line break or a wrap, and only a break leaves
// characters between the end of the line before and the start of the last.
bool TMemo::LastLineEmpty() const {
    const auto length = static_cast<LRESULT>(GetWindowTextLengthW(Handle()));
    if (length == 0) return true;
    const LRESULT last = SendMessageW(Handle(), EM_GETLINECOUNT, 0, 0) - 1;
    if (last == 0 || SendMessageW(Handle(), EM_LINEINDEX, last, 0) != length) return false;
    const LRESULT before = SendMessageW(Handle(), EM_LINEINDEX, last - 1, 0);
    return length - (before + SendMessageW(Handle(), EM_LINELENGTH, before, 0)) >= 2;
}

void TMemo::AppendText(std::string_view gbk_text) {
    const int end = GetWindowTextLengthW(Handle());
    SendMessageW(Handle(), EM_SETSEL, end, end);
    SendMessageW(Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Widen(gbk_text).c_str()));
    SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

LRESULT TMemo::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_GETDLGCODE: {
            // Every key, Enter included, is the edit's but Tab, which moves the
            // focus on. DLGC_WANTMESSAGE is the same flag as DLGC_WANTALLKEYS.
            // Without DLGC_HASSETSEL, reaching the area by keyboard keeps its
            // caret and selection instead of selecting the whole transcript.
            LRESULT code = (Default(message, wparam, lparam) | DLGC_WANTALLKEYS) & ~(DLGC_WANTTAB | DLGC_HASSETSEL);
            const auto* key = reinterpret_cast<const MSG*>(lparam);
            if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB) code &= ~DLGC_WANTALLKEYS;
            return code;
        }
        case WM_KEYDOWN:
            // A multi-line edit closes the window it sits in on Escape; here it does nothing.
            if (wparam == VK_ESCAPE) return 0;
            break;
        case WM_CHAR:
        case WM_IME_CHAR: {
            const auto character = static_cast<wchar_t>(wparam);
            if (character == L'\t') return 0;
            if (IS_LOW_SURROGATE(character)) return 0;
            if (character >= L' ' && !FitsGbk(std::wstring_view(&character, 1))) {
                return Default(message, L'?', lparam);
            }
            break;
        }
        case WM_PASTE: {  // EM_REPLACESEL below makes the text what GBK holds
            const std::wstring text = ClipboardText(Handle());
            SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
            return 0;
        }
        case WM_SETTEXT:
        case EM_REPLACESEL:
            if (lparam != 0) {
                const std::wstring text = AsGbkHolds(reinterpret_cast<const wchar_t*>(lparam));
                return Default(message, wparam, reinterpret_cast<LPARAM>(text.c_str()));
            }
            break;
        default:
            break;
    }
    return Default(message, wparam, lparam);
}

// ---- TListBox ------------------------------------------------------------------

TListBox::TListBox(TWinControl* parent, int id) : TWinControl(parent) {
    CreateControl(WC_LISTBOXW, LBS_NOINTEGRALHEIGHT, 0, id, {}, Seen::No);
}

void TListBox::SetItems(const std::vector<std::string_view>& gbk_items) {
    std::vector<std::wstring> items;
    items.reserve(gbk_items.size());
    std::size_t characters = 0;
    for (std::string_view item : gbk_items) characters += items.emplace_back(Widen(item)).size() + 1;
    SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
    SendMessageW(Handle(), LB_INITSTORAGE, items.size(), characters * sizeof(wchar_t));
    for (const std::wstring& item : items) {
        SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
}

std::size_t TListBox::Count() const { return static_cast<std::size_t>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0)); }

std::string TListBox::Item(std::size_t index) const {
    const LRESULT length = SendMessageW(Handle(), LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR) throw std::out_of_range("list index out of bounds");
    std::wstring item(length + 1, L'\0');
    item.resize(SendMessageW(Handle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(item.data())));
    return Narrow(item);
}

// ---- TStatusBar ----------------------------------------------------------------

TStatusBar::TStatusBar(TWinControl* parent, int id, std::vector<int> panel_widths)
    : TWinControl(parent), widths_(std::move(panel_widths)) {
    CreateControl(STATUSCLASSNAMEW, WS_VISIBLE | SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE, 0, id);
    ApplyParts();
}

void TStatusBar::ApplyParts() {
    std::vector<int> edges;
    int edge = 0;
    for (std::size_t i = 0; i < widths_.size(); ++i) {
        edge += Scale(widths_[i]);
        edges.push_back(i + 1 == widths_.size() ? -1 : edge);
    }
    SendMessageW(Handle(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void TStatusBar::SetPanelText(int panel, std::string_view gbk_text) {
    SendMessageW(Handle(), SB_SETTEXTW, panel, reinterpret_cast<LPARAM>(Widen(gbk_text).c_str()));
}

std::string TStatusBar::PanelText(int panel) const {
    std::wstring text(LOWORD(SendMessageW(Handle(), SB_GETTEXTLENGTHW, panel, 0)) + 1, L'\0');
    text.resize(LOWORD(SendMessageW(Handle(), SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(text.data()))));
    return Narrow(text);
}

void TStatusBar::SetAutoHint() {
    Application.OnHint = [this](const std::string& hint) { SetPanelText(0, hint); };
}

LRESULT TStatusBar::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SIZE) ApplyParts();
    return Default(message, wparam, lparam);
}

// ---- TImageList ----------------------------------------------------------------

TImageList::TImageList(int size, HBITMAP strip)
    : list_(ImageList_Create(Scale(size), Scale(size), ILC_COLOR24 | ILC_MASK, 8, 0)) {
    if (Scale(size) == size) {
        ImageList_AddMasked(list_.get(), strip, RGB(255, 0, 255));
        return;
    }
    // Scaled pixel by pixel: a blended edge would no longer be the transparent colour.
    BITMAP info{};
    GetObjectW(strip, sizeof info, &info);
    const int width = MulDiv(info.bmWidth, Scale(size), size);
    WindowDC screen(nullptr);
    UniqueBitmap scaled(CreateCompatibleBitmap(screen.get(), width, Scale(size)));
    HDC source = CreateCompatibleDC(screen.get());
    HDC target = CreateCompatibleDC(screen.get());
    {
        Selected from(source, strip);
        Selected to(target, scaled.get());
        SetStretchBltMode(target, COLORONCOLOR);
        StretchBlt(target, 0, 0, width, Scale(size), source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    }
    DeleteDC(target);
    DeleteDC(source);
    ImageList_AddMasked(list_.get(), scaled.get(), RGB(255, 0, 255));
}

// ---- TToolBar ------------------------------------------------------------------

TToolBar::TToolBar(TWinControl* parent, int id, HWND notify, int button_width, int button_height)
    : TWinControl(parent), button_width_(button_width), button_height_(button_height) {
    CreateControl(TOOLBARCLASSNAMEW,
                  WS_VISIBLE | WS_CLIPCHILDREN | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE |
                      CCS_NOPARENTALIGN,
                  WS_EX_CONTROLPARENT, id);  // Tab reaches controls placed on the bar
    SendMessageW(Handle(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(Handle(), TB_SETPARENT, reinterpret_cast<WPARAM>(notify), 0);
    SendMessageW(Handle(), TB_SETBUTTONSIZE, 0, MAKELPARAM(Scale(button_width_), Scale(button_height_)));
    // The pointer over a tooltip is over its button: the tooltip shows this bar's hints.
    tips_ = reinterpret_cast<HWND>(SendMessageW(Handle(), TB_GETTOOLTIPS, 0, 0));
    if (tips_ != nullptr) Bind(tips_, this);
}

LRESULT TToolBar::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY && tips_ != nullptr) Unbind(tips_);  // the bar destroys its tooltip
    return Default(message, wparam, lparam);
}

void TToolBar::SetImages(const TImageList& images, int size) {
    SendMessageW(Handle(), TB_SETBITMAPSIZE, 0, MAKELPARAM(Scale(size), Scale(size)));
    SendMessageW(Handle(), TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.Handle()));
    // A new picture size resets the button size.
    SendMessageW(Handle(), TB_SETBUTTONSIZE, 0, MAKELPARAM(Scale(button_width_), Scale(button_height_)));
}

void TToolBar::AddSpace(int width) {
    TBBUTTON space{};
    space.iBitmap = Scale(width);
    space.fsStyle = BTNS_SEP;
    SendMessageW(Handle(), TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&space));
}

void TToolBar::AddButton(TToolButton button) {
    TBBUTTON item{};
    item.iBitmap = button.image;
    item.idCommand = button.id;
    item.fsState = TBSTATE_ENABLED;
    item.fsStyle = BTNS_BUTTON;
    item.iString = -1;
    SendMessageW(Handle(), TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&item));
    buttons_.push_back(std::move(button));
}

const TToolButton* TToolBar::Button(int id) const {
    for (const TToolButton& button : buttons_) {
        if (button.id == id) return &button;
    }
    return nullptr;
}

void TToolBar::SetButtonEnabled(int id, bool enabled) {
    SendMessageW(Handle(), TB_ENABLEBUTTON, id, MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

bool TToolBar::ButtonEnabled(int id) const { return SendMessageW(Handle(), TB_ISBUTTONENABLED, id, 0) != 0; }

std::string TToolBar::HintAt(POINT point) const {
    const auto index = static_cast<int>(SendMessageW(Handle(), TB_HITTEST, 0, reinterpret_cast<LPARAM>(&point)));
    if (index < 0) return Hint;
    TBBUTTON item{};
    SendMessageW(Handle(), TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&item));
    const TToolButton* button = Button(item.idCommand);
    return button != nullptr ? button->hint : Hint;
}

void TToolBar::CommandFromParent(WORD id, WORD) {
    const TToolButton* button = Button(id);
    if (button != nullptr && button->OnClick && ButtonEnabled(id)) button->OnClick();
}

bool TToolBar::NotifyFromParent(NMHDR* header, LRESULT& result) {
    if (header->code != TTN_GETDISPINFOW) return false;
    result = 0;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    const TToolButton* button = Button(static_cast<int>(header->idFrom));
    tooltip_ = button != nullptr ? Widen(button->hint) : std::wstring();
    info->lpszText = tooltip_.data();
    info->hinst = nullptr;
    return true;
}

// ---- TCoolBar ------------------------------------------------------------------

TCoolBar::TCoolBar(TWinControl* parent, int id, int height) : TWinControl(parent) {
    TControl::SetBounds(0, 0, 0, height);
    CreateControl(REBARCLASSNAMEW,
                  WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN |
                      RBS_VARHEIGHT,
                  WS_EX_CONTROLPARENT, id);
}

void TCoolBar::SetBand(TWinControl& child, int min_height, int child_indent) {
    SetParent(child.Handle(), Handle());
    SIZE ideal{};
    SendMessageW(child.Handle(), TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_HEADERSIZE | RBBIM_SIZE;
    band.fStyle = RBBS_NOGRIPPER;
    band.hwndChild = child.Handle();
    band.cxMinChild = 0;
    band.cyMinChild = Scale(min_height);
    band.cx = ideal.cx;
    band.cxHeader = Scale(child_indent);
    SendMessageW(Handle(), RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
}

// ---- Menus ---------------------------------------------------------------------

TMenuItem::TMenuItem(int id, std::string gbk_caption, std::function<void()> on_click)
    : OnClick(std::move(on_click)), id_(id), caption_(std::move(gbk_caption)) {}

void TMenuItem::SetChecked(bool checked) {
    checked_ = checked;
    if (owner_menu_ != nullptr) CheckMenuItem(owner_menu_, id_, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

TMenuItem& TMenuItem::Add(TMenuItem item) {
    items_.push_back(std::move(item));
    return items_.back();
}

TMenuItem* TMenuItem::Find(int id) {
    if (id_ == id && id != 0) return this;
    for (TMenuItem& item : items_) {
        if (TMenuItem* found = item.Find(id)) return found;
    }
    return nullptr;
}

HMENU TMenuItem::BuildPopup() {
    HMENU menu = CreatePopupMenu();
    for (TMenuItem& item : items_) {
        if (!item.Visible) continue;
        item.owner_menu_ = menu;
        if (item.caption_ == "-") {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else if (!item.items_.empty()) {
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(item.BuildPopup()), Widen(item.caption_).c_str());
        } else {
            AppendMenuW(menu, MF_STRING | (item.checked_ ? MF_CHECKED : 0), item.id_, Widen(item.caption_).c_str());
        }
    }
    return menu;
}

TMenuItem& TMainMenu::Add(TMenuItem item) { return root_.Add(std::move(item)); }
TMenuItem* TMainMenu::Find(int id) { return root_.Find(id); }

HMENU TMainMenu::Build() {
    // The window the bar is attached to destroys it.
    menu_ = CreateMenu();
    for (TMenuItem& item : root_.items_) {
        if (!item.Visible) continue;
        item.owner_menu_ = menu_;
        AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(item.BuildPopup()), Widen(item.caption_).c_str());
    }

    std::vector<ACCEL> keys;
    std::function<void(const TMenuItem&)> collect = [&](const TMenuItem& item) {
        if (item.ShortCut != 0) keys.push_back({FVIRTKEY, static_cast<WORD>(item.ShortCut), static_cast<WORD>(item.id_)});
        for (const TMenuItem& child : item.items_) collect(child);
    };
    collect(root_);
    if (!keys.empty()) accelerators_.reset(CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size())));
    return menu_;
}

}  // namespace forms
