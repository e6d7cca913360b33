#pragma once
// Writing a whole file, and the system's descriptions of errors.

#include <windows.h>

#include <string>
#include <string_view>

namespace forms {

// The system's description of `error` in GBK, without trailing blanks, line
// breaks, other control characters and full stops.
std::string SystemErrorText(DWORD error);

// Replaces the file at `gbk_path` with `bytes`. The file is opened for reading
// and writing and shared with no one while it is written. Throws EFCreateError
// ("Cannot create file "<path>". <reason>") when the file cannot be created or
// opened, and EWriteError ("Stream write error") when writing fails; after a
// failed write the file holds what it held before, or is absent again if it
// was absent, and nothing temporary is left behind.
void WriteWholeFile(const std::string& gbk_path, std::string_view bytes);

}  // namespace forms
