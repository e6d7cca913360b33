#include "output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform.h"

namespace varnel::cli {

IoError ReadError() { return {std::string("cannot read input: ") + std::strerror(errno)}; }

IoError WriteError() {
    if (WriteFailedOnClosedPipe()) return {};
    return {std::string("cannot write output: ") + std::strerror(errno)};
}

Output::Output(const TextCodec& codec, std::string_view line_end) : codec_(codec), line_end_(line_end) {
    buffer_.reserve(2 * kFlushSize);
}

void Output::Text(std::string_view gbk_text) {
    for (std::size_t start = 0; start < gbk_text.size();) {
        const std::size_t end = std::min(gbk_text.find('\n', start), gbk_text.size());
        Line({}, gbk_text.substr(start, end - start));
        start = end + 1;
    }
}

void Output::Flush() {
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size() || std::fflush(stdout) != 0) {
        throw WriteError();
    }
    buffer_.clear();
}

}  // namespace varnel::cli
