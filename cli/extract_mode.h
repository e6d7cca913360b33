// SPDX-License-Identifier: Apache-2.0
#pragma once
// --extract: every plate in free text, in order, a line or a JSON object each.

#include <cstddef>
#include <string_view>

#include "input.h"
#include "output.h"
#include "plate_modes.h"
#include "text_codec.h"

namespace varnel::cli {

// Writes each plate found in `input` (text in `search.codec`'s encoding): with
// `json` an object, else the line "LINE:COLUMN<TAB>text as written<TAB>plate"
// and, as `search` asks, today's place and the check's verdict. Returns the exit
// status: 0 some plate was found, 1 none; at least 2 for a line too long and,
// with `search.strict`, for an invalid plate. Throws IoError.
int ExtractPlates(Input& input, const PlateSearch& search, bool json, Output& output);

}  // namespace varnel::cli
