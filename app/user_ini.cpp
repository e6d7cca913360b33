#include "user_ini.h"

#include <windows.h>

#include "forms/dialogs.h"
#include "gbk/gbk.h"

std::wstring UserIniPath(std::wstring_view executable) {
    const std::size_t cut = executable.find_last_of(L"\\:");
    const std::wstring_view folder = cut == std::wstring_view::npos ? std::wstring_view() : executable.substr(0, cut + 1);
    return std::wstring(folder) + L"user.ini";
}

void WriteUserIni(std::string_view section, std::string_view key, std::string_view value) {
    std::wstring executable(MAX_PATH, L'\0');
    DWORD length;
    while ((length = GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()))) ==
           executable.size()) {
        executable.resize(executable.size() * 2);
    }
    executable.resize(length);
    forms::TIniFile ini(gbk::Narrow(UserIniPath(executable)));
    ini.WriteString(section, key, value);
}
