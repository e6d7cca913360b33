// SPDX-License-Identifier: Apache-2.0
#pragma once
// --redact: free text copied to the output with every plate replaced, and
// perhaps a log of what was replaced.

#include <optional>
#include <string>

#include "input.h"
#include "lookup/engine.h"
#include "lookup/plate_redactor.h"
#include "options.h"
#include "output.h"
#include "text_codec.h"

namespace varnel::cli {

struct RedactSettings {
    RedactRules rules;
    std::string log_path;  // empty for no log
    bool log_plates = false;
};

// The settings the options give, with the key of --redact=hash read; nothing
// once standard error has told why there are none (no key, a key too short,
// a token that is no valid text).
std::optional<RedactSettings> ReadRedactSettings(const Options& options, const TextCodec& argument_codec,
                                                 const Engine& engine);

// Writes `input` (text in `codec`'s encoding) to `output` with its plates
// replaced and every other byte as it was. Returns the exit status: 0 the
// whole text was written; 2 a line that is no valid text, or longer than
// 1 MiB, ended it, and the output ends before that line. Throws IoError.
int RedactText(Input& input, const RedactSettings& settings, const TextCodec& codec, const TextCodec& utf8,
               const Engine& engine, Output& output);

}  // namespace varnel::cli
