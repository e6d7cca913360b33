// SPDX-License-Identifier: Apache-2.0
#pragma once
// The one place where GBK text meets the UTF-16 of the Windows "W" functions:
// the engine's table (lookup/gbk_codec.h), so that the window reads and shows
// exactly the texts the engine and the console program do, whatever the
// system's code page. A character outside GBK is never replaced by a look-alike.

#include <string>
#include <string_view>

namespace gbk {

// False when `gbk` holds a byte sequence that is no GBK character; `wide` then
// holds a "?" for each of its bytes.
bool GbkToWide(std::string_view gbk, std::wstring& wide);
// False when `wide` holds a character that GBK cannot hold; `gbk` then has one
// "?" for each such character, also for one outside the basic plane.
bool WideToGbk(std::wstring_view wide, std::string& gbk);

std::wstring Widen(std::string_view gbk);
std::string Narrow(std::wstring_view wide);

}  // namespace gbk
