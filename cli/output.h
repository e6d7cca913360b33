#pragma once
// Standard output through a large buffer, in the console's encoding, and the
// failures of the standard streams.

#include <string>
#include <string_view>

#include "text_codec.h"

namespace varnel::cli {

// Standard input or output failed: the program stops at once with exit status 3.
// A closed pipe carries no message, as with cat and grep.
struct IoError {
    std::string message;
};

// The error that just happened, as an IoError.
IoError ReadError();
IoError WriteError();

class Output {
public:
    // Lines end in `line_end`; GBK text is written in `codec`'s encoding.
    Output(const TextCodec& codec, std::string_view line_end);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Text already in the console's encoding.
    void Append(std::string_view text) { buffer_.append(text); }
    void AppendGbk(std::string_view gbk_text) { codec_.AppendFromGbk(gbk_text, buffer_); }
    void EndLine() { EndLine(line_end_); }
    void EndLine(std::string_view line_end) {
        buffer_.append(line_end);
        if (buffer_.size() >= kFlushSize) Flush();
    }
    void Line(std::string_view tag, std::string_view gbk_text) {
        Append(tag);
        AppendGbk(gbk_text);
        EndLine();
    }
    // Writes GBK `text` whose lines end in LF, with this output's line ends.
    void Text(std::string_view gbk_text);
    // Throws IoError when the output cannot be written.
    void Flush();

private:
    static constexpr std::size_t kFlushSize = 1 << 20;

    const TextCodec& codec_;
    const std::string_view line_end_;
    std::string buffer_;
};

}  // namespace varnel::cli
