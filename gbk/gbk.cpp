#include "gbk.h"

#include <windows.h>

namespace gbk {
namespace {
constexpr UINT kGbk = 936;
}

bool GbkToWide(std::string_view gbk, std::wstring& wide) {
    wide.clear();
    if (gbk.empty()) return true;
    const int size = static_cast<int>(gbk.size());
    int length = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), size, nullptr, 0);
    const bool exact = length > 0;
    const DWORD flags = exact ? MB_ERR_INVALID_CHARS : 0;
    if (!exact) length = MultiByteToWideChar(kGbk, 0, gbk.data(), size, nullptr, 0);
    wide.resize(length);
    MultiByteToWideChar(kGbk, flags, gbk.data(), size, wide.data(), length);
    return exact;
}

bool WideToGbk(std::wstring_view wide, std::string& gbk) {
    gbk.clear();
    if (wide.empty()) return true;
    const int size = static_cast<int>(wide.size());
    BOOL used_default = FALSE;
    const int length = WideCharToMultiByte(kGbk, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    gbk.resize(length);
    WideCharToMultiByte(kGbk, 0, wide.data(), size, gbk.data(), length, nullptr, &used_default);
    return !used_default;
}

std::wstring Widen(std::string_view gbk) {
    std::wstring wide;
    GbkToWide(gbk, wide);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    std::string gbk;
    WideToGbk(wide, gbk);
    return gbk;
}

}  // namespace gbk
