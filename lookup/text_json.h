// SPDX-License-Identifier: Apache-2.0
#pragma once
// The JSON that every front end writes alike for plates in free text: where a
// plate stands (the head of an extraction answer) and a line of the redaction
// log. Offsets are bytes of the input as the front end read it, end exclusive.

#include <cstdint>
#include <string>
#include <string_view>

#include "gbk_codec.h"
#include "plate_redactor.h"
#include "plate_scanner.h"

namespace varnel {

// Where in the input a plate stands: its line and column (counting from 1),
// and its first byte and the byte after it.
struct TextPosition {
    std::size_t line = 0;
    std::size_t column = 0;
    std::uint64_t start = 0, end = 0;
};

// Appends `text` (UTF-8) as a JSON string.
void AppendJsonString(std::string& json, std::string_view text);

// Appends "line":…,"column":…,"start":…,"end":…,"text":…,"plate":… for a
// plate found: the text as written and the plate as the check reads it.
void AppendPlateInText(std::string& json, const TextPosition& at, const PlateInText& plate, const GbkCodec& codec);

// The redaction log's object for a plate replaced: where it stood; with
// `with_plate` its text and plate as AppendPlateInText writes them (else
// neither); whether it is valid, the style and the token it became.
void AppendRedactionLogLine(std::string& json, const TextPosition& at, const Replacement& replacement,
                            RedactStyle style, bool with_plate, const GbkCodec& codec);

}  // namespace varnel
