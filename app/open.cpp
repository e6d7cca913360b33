#include "open.h"

#include "app/jpeg_picture.h"
#include "assets/resource.h"

TForm2* Form2 = nullptr;

namespace {

forms::TForm::Design SplashDesign() {
    forms::TForm::Design design;
    design.caption = "Orvane - Varnel";  // the task bar's text; no title bar shows it
    design.border = forms::TForm::Border::None;
    design.position = forms::TForm::Position::ScreenCenter;
    design.width = 420;
    design.height = 220;
    design.client_size = true;
    design.topmost = true;
    return design;
}

// The splash picture from the program's resources as a bitmap; none when it
// cannot be decoded (the window then shows its own colour under the label).
HBITMAP LoadSplashPicture() {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(IDR_SPLASH), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return nullptr;
    const auto picture = DecodeJpeg(static_cast<const std::uint8_t*>(bytes), SizeofResource(module, resource));
    if (!picture) return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture->width;
    info.bmiHeader.biHeight = -picture->height;  // top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return nullptr;
    const std::size_t row = static_cast<std::size_t>(picture->width) * 3;
    const std::size_t stride = (row + 3) & ~static_cast<std::size_t>(3);
    for (int y = 0; y < picture->height; ++y) {
        std::copy_n(picture->bgr.data() + row * y, row, static_cast<std::uint8_t*>(bits) + stride * y);
    }
    return bitmap;
}

}  // namespace

TForm2::TForm2()
    : TForm(SplashDesign()),
      Image1(this, 0, 0, 420, 220),
      Label1(this, 196, 126, "2.00 正式版"),
      picture_(LoadSplashPicture()) {
    Image1.SetBitmap(picture_.get());
    Label1.SetFont(std::make_unique<forms::TFont>("宋体", 12, true, GB2312_CHARSET, RGB(255, 255, 255)));
}
