#include "files.h"

#include "exceptions.h"
#include "gbk.h"
#include "handles.h"

namespace forms {
namespace {

[[noreturn]] void ThrowCreateError(const std::string& gbk_path, DWORD error) {
    throw EFCreateError("Cannot create file \"" + gbk_path + "\". " + SystemErrorText(error));
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return FlushFileBuffers(file) != FALSE;
}

}  // namespace

std::string SystemErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer != nullptr ? buffer : L"", length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() <= L' ' || text.back() == L'.' || text.back() == L'\x3002')) {
        text.pop_back();
    }
    return Narrow(text);
}

void WriteWholeFile(const std::string& gbk_path, std::string_view bytes) {
    const std::wstring path = Widen(gbk_path);
    // The target is opened first, without emptying it: every reason it cannot be
    // created shows here, and no one else can open it while it is replaced.
    UniqueFile target(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target) ThrowCreateError(gbk_path, GetLastError());
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;

    // The new content goes to a file beside the target and takes its place only
    // once it is written whole.
    const std::size_t slash = path.find_last_of(L"\\/:");
    const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
    wchar_t staging_path[MAX_PATH + 1];
    if (GetTempFileNameW(folder.c_str(), L"vrn", 0, staging_path) == 0) {
        const DWORD error = GetLastError();
        target.Close();
        if (!existed) DeleteFileW(path.c_str());
        ThrowCreateError(gbk_path, error);
    }
    UniqueFile staging(
        CreateFileW(staging_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const bool written = staging && WriteAll(staging.get(), bytes);
    staging.Close();
    target.Close();
    if (!written || !MoveFileExW(staging_path, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(staging_path);
        if (!existed) DeleteFileW(path.c_str());
        throw EWriteError("Stream write error");
    }
}

}  // namespace forms
