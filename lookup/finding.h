// SPDX-License-Identifier: Apache-2.0
#pragma once
// One search's outcome as a whole, for the answers that give a plate in one
// piece (the C interface, JSON, tables) rather than line by line, and the
// plates that a plate not found may have been meant to be.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine.h"
#include "plate_search.h"
#include "plate_table.h"

namespace varnel {

struct Finding {
    SearchOutcome outcome = SearchOutcome::Rejected;
    std::string plate;  // as searched, GBK; empty when rejected
    std::vector<std::pair<std::size_t, std::string_view>> regions;  // table row and region, in order
    std::size_t precision_bytes = 0;  // the last pass that showed a precision text; 0 for none
    std::string_view precision_text;
};

Finding Find(const PlateTable& table, std::string_view gbk_entry, bool auto_adjust);

struct Suggestion {
    std::string plate;    // as searched, GBK
    std::size_t changed;  // characters replaced; 0 where only the form changed
};

// What `utf8`, whose search ended in `outcome`, may have been meant to be:
// nothing for a valid plate found as it is (by the table's search, by its code
// among today's places, or of a form without a code); otherwise at most three
// plates, fewest characters changed first:
// - the typed fix, when the search finds it, or it is valid and its code in use
//   today: blanks around it dropped, full-width letters and digits made ASCII
//   and a blank, "·" or "•" after the province character removed (no change of
//   character), O and I after the first letter read as 0 and 1 where no key of
//   the table uses that letter (one change each); with `must_be_valid` only when
//   it is a valid plate;
// - unless the plate with its form fixed is valid and found as it is, the
//   look-alikes of a camera reading (look_alikes.h).
// Nothing for a text that is no UTF-8, or holds a character outside GBK but "•".
std::vector<Suggestion> Suggestions(const Engine& engine, std::string_view utf8, SearchOutcome outcome,
                                    bool auto_adjust, bool must_be_valid);

}  // namespace varnel
