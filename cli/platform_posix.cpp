// SPDX-License-Identifier: Apache-2.0
// The console program on POSIX systems: iconv converts, arguments are bytes.
#include <iconv.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform.h"

namespace varnel::cli {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Convert(std::string_view in, std::string& out) {
        out.clear();
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t src_left = in.size();
        char buffer[256];
        while (src_left > 0) {
            char* dst = buffer;
            std::size_t dst_left = sizeof buffer;
            const std::size_t done = iconv(cd_, &src, &src_left, &dst, &dst_left);
            out.append(buffer, dst - buffer);
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

}  // namespace

bool PlatformGbkToUtf8(std::string_view gbk, std::string& utf8) {
    static Converter converter("UTF-8", "GBK");
    return converter.Convert(gbk, utf8);
}

bool PlatformUtf8ToGbk(std::string_view utf8, std::string& gbk) {
    static Converter converter("GBK", "UTF-8");
    return converter.Convert(utf8, gbk);
}

CommandLine ReadCommandLine(int argc, char** argv) {
    return {std::vector<std::string>(argv + 1, argv + argc), false};
}

void UseBinaryStreams() {}

std::FILE* OpenForReading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    struct stat status;
    if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

std::FILE* OpenForWriting(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return value;
}

long ReadAvailable(int fd, char* buffer, std::size_t size) {
    ssize_t got;
    do {
        got = read(fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

bool ReadCouldWait(int fd) {
    pollfd input{fd, POLLIN, 0};
    return poll(&input, 1, 0) == 0;
}

bool WriteFailedOnClosedPipe() { return errno == EPIPE; }

}  // namespace varnel::cli
