// SPDX-License-Identifier: Apache-2.0
#pragma once
// Input read as it arrives, handed on a line at a time, and what its first
// bytes say of its encoding.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "output.h"
#include "text_codec.h"

namespace varnel::cli {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The input contradicts the encoding it is read in, as its byte-order mark
// shows: reported, and the run stops with exit status 2 before any answer.
struct EncodingMismatch {
    std::string message;
};

// Standard input or a file, read in blocks of what has arrived. Before any read
// that could wait for more input, the answers so far are written out: at a
// terminal each line is answered as it is entered, and through a slow pipe no
// answer waits for the next line.
class Input {
public:
    // Throws EncodingMismatch when the input starts with a byte-order mark that
    // `encoding` contradicts: UTF-16 in either encoding, UTF-8 read as GBK.
    Input(std::FILE* in, Encoding encoding, Output& output);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Whether the input starts with a UTF-8 byte-order mark (read as UTF-8).
    bool starts_with_byte_order_mark() const { return byte_order_mark_; }

    // Hands `on_piece` the bytes a line at a time, each with its '\n' (the last
    // may have none); a line longer than one block comes in several pieces, so
    // no line is ever held whole here. Throws IoError on a read error, after
    // the answers to every piece before it have been written out.
    template <typename OnPiece>
    void ForEachLinePiece(OnPiece&& on_piece) {
        for (std::size_t got = size_; got > 0; got = Read(0)) {
            for (std::size_t start = 0; start < got;) {
                const auto* newline = static_cast<const char*>(std::memchr(block_ + start, '\n', got - start));
                const std::size_t end = newline == nullptr ? got : static_cast<std::size_t>(newline - block_) + 1;
                on_piece(std::string_view(block_ + start, end - start));
                start = end;
            }
        }
    }

private:
    // Reads into the block from `at`: the bytes now in it, 0 at the end.
    std::size_t Read(std::size_t at);

    int fd_;
    Output& output_;
    bool byte_order_mark_ = false;
    bool ended_ = false;
    std::size_t size_ = 0;  // bytes of the first reads
    char block_[1 << 16];
};

// A line of the input, as ForEachLineAt hands it on.
struct InputLine {
    std::string_view text;      // without its line end and a UTF-8 byte-order mark at the very start
    std::string_view line_end;  // the bytes after `text`: "\n", "\r\n", at the input's end perhaps "\r" or ""
    std::size_t number = 0;     // counting from 1
    std::uint64_t start = 0;    // the input's byte offset of `text`
    bool overlong = false;      // more than `longest` bytes: skipped, and `text` and `line_end` are empty
};

// Hands `on_line(const InputLine&)` each line of `input` in turn. A line of
// more than `longest` bytes is skipped as it streams by, so memory stays the
// same whatever the input.
template <typename OnLine>
void ForEachLineAt(Input& input, std::size_t longest, OnLine&& on_line) {
    std::string line;
    line.reserve(longest + 2 + kUtf8ByteOrderMark.size());
    InputLine at;
    std::uint64_t size = 0;  // of the line, with its line end
    const auto end_line = [&] {
        std::string_view text = line;
        std::size_t skipped = 0;
        if (at.number == 0 && input.starts_with_byte_order_mark()) skipped = kUtf8ByteOrderMark.size();
        std::size_t line_end = 0;
        if (!text.empty() && text.back() == '\n') ++line_end;
        if (text.size() > line_end && text[text.size() - line_end - 1] == '\r') ++line_end;
        at.overlong = at.overlong || text.size() - std::min(text.size(), skipped + line_end) > longest;
        at.text = at.overlong ? std::string_view() : text.substr(skipped, text.size() - skipped - line_end);
        at.line_end = at.overlong ? std::string_view() : text.substr(text.size() - line_end);
        at.start += skipped;
        ++at.number;
        on_line(static_cast<const InputLine&>(at));
        at.start += size - skipped;
        size = 0;
        line.clear();
        at.overlong = false;
    };
    input.ForEachLinePiece([&](std::string_view piece) {
        size += piece.size();
        // Room for the line end and for the byte-order mark, which are no part of the line.
        if (!at.overlong && line.size() + piece.size() > longest + 2 + kUtf8ByteOrderMark.size()) {
            at.overlong = true;
            line.clear();
        }
        if (!at.overlong) line.append(piece);
        if (piece.back() == '\n') end_line();
    });
    if (!line.empty() || at.overlong) end_line();
}

// Hands `on_line(line, overlong, number)` each line of `input` as
// ForEachLineAt does: its text, whether it was skipped, its number.
template <typename OnLine>
void ForEachLine(Input& input, std::size_t longest, OnLine&& on_line) {
    ForEachLineAt(input, longest, [&](const InputLine& line) { on_line(line.text, line.overlong, line.number); });
}

}  // namespace varnel::cli
