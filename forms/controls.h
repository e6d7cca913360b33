#pragma once
// The window layer's controls. Windowed controls own their window; drawn
// controls (labels, pictures, rules) are painted by the window they sit in.
// Sizes and positions are in pixels at 96 dots per inch.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "handles.h"

namespace forms {

class TWinControl;

// A font described by face, character height (pixels at 96 dpi), weight and
// character set; the GDI font is made on first use, scaled to the screen.
class TFont {
public:
    static constexpr COLORREF kWindowText = CLR_DEFAULT;
    TFont(std::string gbk_name, int height, bool bold = false, BYTE charset = GB2312_CHARSET,
          COLORREF color = kWindowText);
    HFONT Handle() const;
    COLORREF Color() const;

private:
    std::string name_;
    int height_;
    bool bold_;
    BYTE charset_;
    COLORREF color_;
    mutable UniqueFont handle_;
};

enum class TAlign { None, Top, Bottom, Client };

// Anything placed in a window: bounds, hint, font.
class TControl {
public:
    explicit TControl(TWinControl* parent);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    TWinControl* Parent() const { return parent_; }
    const TFont& Font() const;
    virtual void SetFont(std::unique_ptr<TFont> font);

    // Bounds in pixels at 96 dpi, relative to the parent's client area.
    virtual void SetBounds(int left, int top, int width, int height);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    RECT ScaledRect() const;

    std::string Hint;
    TAlign Align = TAlign::None;

private:
    TWinControl* parent_;
    std::unique_ptr<TFont> font_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// A control without a window of its own, painted by its parent.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TWinControl* parent);
    virtual void Paint(HDC dc) const = 0;
    void Invalidate() const;
};

// Text drawn with a transparent background; `AutoSize` fits the bounds to the
// text, `WordWrap` breaks lines at the label's width.
class TLabel : public TGraphicControl {
public:
    TLabel(TWinControl* parent, int left, int top, std::string gbk_caption);
    const std::string& Caption() const { return caption_; }
    void SetWordWrap(int width, int height);
    void SetFont(std::unique_ptr<TFont> font) override;
    void Paint(HDC dc) const override;

private:
    void FitToText();
    std::string caption_;
    bool word_wrap_ = false;
};

// The program's icon resource `id` at `size` pixels (at 96 dpi), scaled to the screen.
HICON LoadIconResource(int id, int size);

// A picture: an icon with alpha drawn transparently, or a bitmap at its natural size.
class TImage : public TGraphicControl {
public:
    TImage(TWinControl* parent, int left, int top, int width, int height);
    void SetIcon(HICON icon);        // borrowed: the owner keeps it alive
    void SetBitmap(HBITMAP bitmap);  // borrowed
    void Paint(HDC dc) const override;

private:
    HICON icon_ = nullptr;
    HBITMAP bitmap_ = nullptr;
};

// A lowered rule along the top edge of its box.
class TBevel : public TGraphicControl {
public:
    TBevel(TWinControl* parent, int left, int top, int width, int height);
    void Paint(HDC dc) const override;
};

// A control with a window. Windows of the layer's own classes send every
// message to WndProc; system controls are subclassed into ControlProc.
// WM_COMMAND, WM_NOTIFY and colour requests that a parent receives are handed
// to the child that sent them.
class TWinControl : public TControl {
public:
    explicit TWinControl(TWinControl* parent);
    ~TWinControl() override;

    HWND Handle() const { return handle_; }
    // The control of a window that this process made; none for any other window.
    static TWinControl* FromHandle(HWND window);

    void SetBounds(int left, int top, int width, int height) override;
    void SetFont(std::unique_ptr<TFont> font) override;
    void SetFocus();

    // Places the aligned children: top ones downwards, bottom ones upwards, the
    // client one in the space left.
    void Realign();

    // The hint of the point (client coordinates) of this control.
    virtual std::string HintAt(POINT) const { return Hint; }

    COLORREF Color = CLR_DEFAULT;  // CLR_DEFAULT: the button-face colour

protected:
    // Creates a window of a system class, subclassed into ControlProc. An
    // unseen one, which nobody sees or types into, keeps the class's own
    // procedure and no font: messages to it are plain calls, without the
    // subclass's look-up of its window property each time.
    enum class Seen { Yes, No };
    void CreateControl(const wchar_t* window_class, DWORD style, DWORD ex_style, int id,
                       const std::wstring& text = {}, Seen seen = Seen::Yes);
    // Creates a window of the layer's own class, with every message sent to WndProc.
    void CreateOwnWindow(DWORD style, DWORD ex_style, HWND parent, const std::wstring& text = {});

    virtual LRESULT WndProc(UINT message, WPARAM wparam, LPARAM lparam);
    virtual LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Default(UINT message, WPARAM wparam, LPARAM lparam);

    // Messages a parent hands to the child that sent them.
    virtual void CommandFromParent(WORD /*id*/, WORD /*code*/) {}
    virtual bool NotifyFromParent(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
    virtual HBRUSH ColorFromParent(HDC /*dc*/) { return nullptr; }
    // Menu and accelerator commands (WM_COMMAND without a control).
    virtual void MenuCommand(WORD /*id*/) {}

    // Painting of windows of the layer's own class: background, then Frame,
    // then the drawn controls in their order.
    virtual void PaintFrame(HDC, const RECT&) const {}
    HBRUSH BackgroundBrush() const;

    // Makes FromHandle find `control` for `window`, or forget the window.
    static void Bind(HWND window, TWinControl* control);
    static void Unbind(HWND window);

private:
    friend class TGraphicControl;
    friend class TControl;
    static LRESULT CALLBACK SharedWndProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK SharedSubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    LRESULT Dispatch(UINT message, WPARAM wparam, LPARAM lparam, bool own_class);
    void Paint();

    HWND handle_ = nullptr;
    bool own_class_ = false;
    bool paint_failure_reported_ = false;
    std::vector<TControl*> children_;
    mutable UniqueBrush background_;
};

// A panel: a window of its own with an optional bevel and a background colour.
class TPanel : public TWinControl {
public:
    enum class Bevel { None, Raised, Etched };
    TPanel(TWinControl* parent, int left, int top, int width, int height, Bevel bevel);

protected:
    void PaintFrame(HDC dc, const RECT& client) const override;
    LRESULT WndProc(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    Bevel bevel_;
};

// A push button. `Default` makes it the window's default button.
class TButton : public TWinControl {
public:
    TButton(TWinControl* parent, int id, std::string gbk_caption, int left, int top, int width, int height,
            bool is_default);
    std::function<void()> OnClick;

protected:
    void CommandFromParent(WORD id, WORD code) override;
};

// Single-line text entry in GBK: `MaxBytes` limits what the user types or
// pastes, in GBK bytes (0: no limit); characters GBK cannot hold are refused.
// The whole text is selected when it gets the focus other than by a click.
class TEdit : public TWinControl {
public:
    TEdit(TWinControl* parent, int id, int left, int top, int width, int height);
    std::string Text() const;
    void SetText(std::string_view gbk_text);
    void SelectAll();
    std::size_t MaxBytes = 0;

protected:
    LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    void InsertTyped(std::wstring text);
    bool clicking_ = false;
};

// Multi-line text in GBK, with word wrap and a vertical scroll bar. Tab moves
// the focus on; the caret and selection stay as they were when the focus comes
// back; Escape does nothing. Characters that GBK cannot hold become "?" as they come in.
class TMemo : public TWinControl {
public:
    TMemo(TWinControl* parent, int id);
    std::string Text() const;
    void SetText(std::string_view gbk_text);
    // Whether the text is empty or ends in a line break.
    bool LastLineEmpty() const;
    // Adds text at the end: caret after it, selection dropped, scrolled into
    // view; the focus does not move.
    void AppendText(std::string_view gbk_text);

protected:
    LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;
};

// A list of text items that is never shown.
class TListBox : public TWinControl {
public:
    TListBox(TWinControl* parent, int id);
    // Replaces the items, storage for all of them reserved first.
    void SetItems(const std::vector<std::string_view>& gbk_items);
    std::size_t Count() const;
    std::string Item(std::size_t index) const;
};

// A status bar with panels of given widths (the last one reaches the size grip).
class TStatusBar : public TWinControl {
public:
    TStatusBar(TWinControl* parent, int id, std::vector<int> panel_widths);
    void SetPanelText(int panel, std::string_view gbk_text);
    std::string PanelText(int panel) const;
    // Shows the application's hints in panel 0.
    void SetAutoHint();

protected:
    LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    void ApplyParts();
    std::vector<int> widths_;
};

// 32 x 32 pictures with one-bit masks, from a bitmap strip whose magenta
// (255, 0, 255) is transparent.
class TImageList {
public:
    TImageList(int size, HBITMAP strip);
    HIMAGELIST Handle() const { return list_.get(); }

private:
    UniqueImageList list_;
};

class TToolBar;

struct TToolButton {
    int id;
    int image;
    std::string caption;  // not drawn: the buttons show pictures only
    std::string hint;
    std::function<void()> OnClick;
};

// Flat picture buttons with tooltips; room for other controls at its left end.
class TToolBar : public TWinControl {
public:
    TToolBar(TWinControl* parent, int id, HWND notify, int button_width, int button_height);
    void SetImages(const TImageList& images, int size);
    // Leaves `width` pixels at the current end for a control placed there.
    void AddSpace(int width);
    void AddButton(TToolButton button);
    void SetButtonEnabled(int id, bool enabled);
    bool ButtonEnabled(int id) const;
    std::string HintAt(POINT point) const override;

protected:
    // Buttons and tooltips report to `notify`, which hands them here.
    void CommandFromParent(WORD id, WORD code) override;
    bool NotifyFromParent(NMHDR* header, LRESULT& result) override;
    LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    const TToolButton* Button(int id) const;
    HWND tips_ = nullptr;
    int button_width_, button_height_;
    std::vector<TToolButton> buttons_;
    std::wstring tooltip_;
};

// A bar with one band holding one control, without band borders or edges.
class TCoolBar : public TWinControl {
public:
    TCoolBar(TWinControl* parent, int id, int height);
    void SetBand(TWinControl& child, int min_height, int child_indent);
};

// Menus: entries with captions ("&" marks the letter), separators ("-"),
// check marks, hidden entries and shortcuts.
class TMenuItem {
public:
    TMenuItem(int id, std::string gbk_caption, std::function<void()> on_click = {});
    int Id() const { return id_; }
    const std::string& Caption() const { return caption_; }
    std::function<void()> OnClick;
    bool Visible = true;
    UINT ShortCut = 0;  // virtual key, 0: none

    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    // Adds an entry; references to entries stay valid as more are added.
    TMenuItem& Add(TMenuItem item);
    TMenuItem* Find(int id);

private:
    friend class TMainMenu;
    HMENU BuildPopup();
    int id_;
    std::string caption_;
    bool checked_ = false;
    HMENU owner_menu_ = nullptr;
    std::list<TMenuItem> items_;
};

class TMainMenu {
public:
    TMainMenu() = default;
    TMainMenu(const TMainMenu&) = delete;
    TMainMenu& operator=(const TMainMenu&) = delete;
    TMenuItem& Add(TMenuItem item);
    TMenuItem* Find(int id);
    // Builds the menu bar and the accelerators of the entries' shortcuts.
    HMENU Build();
    HACCEL Accelerators() const { return accelerators_.get(); }

private:
    TMenuItem root_{0, {}};
    HMENU menu_ = nullptr;
    UniqueAccelerators accelerators_;
};

}  // namespace forms
