// SPDX-License-Identifier: Apache-2.0
#include "gbk.h"

#include "lookup/gbk_codec.h"

namespace gbk {
namespace {

// The Windows "W" functions' wchar_t is UTF-16.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

const varnel::GbkCodec& Codec() {
    static const varnel::GbkCodec codec;
    return codec;
}

}  // namespace

bool GbkToWide(std::string_view gbk, std::wstring& wide) {
    std::u16string utf16;
    const bool exact = varnel::GbkCodec::AppendUtf16(gbk, utf16);
    wide.assign(utf16.begin(), utf16.end());
    return exact;
}

bool WideToGbk(std::wstring_view wide, std::string& gbk) {
    return Codec().Utf16ToGbk(std::u16string(wide.begin(), wide.end()), gbk);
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
