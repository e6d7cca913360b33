// SPDX-License-Identifier: Apache-2.0
// The extension module varnel._varnel: the engine's answers as plain Python
// values (tuples; None where the console program's JSON answers give null),
// which the package's result classes wrap. UTF-8 at the edge, GBK inside; the
// interpreter's lock is released while the engine works.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "assets/version.h"
#include "lookup/engine.h"
#include "lookup/finding.h"
#include "cli/keyed_hash.h"
#include "lookup/plate_check.h"
#include "lookup/plate_redactor.h"
#include "lookup/plate_scanner.h"
#include "lookup/region_search.h"

namespace py = pybind11;

namespace varnel::python {
namespace {

// Longer text gets a "rejected" answer, as the console program's JSON answer
// for a longer line.
constexpr std::size_t kLongestLine = 4096;

const Engine& TheEngine() {
    static const Engine engine;
    return engine;
}

py::str Utf8(std::string_view gbk) {
    std::string text;
    TheEngine().Codec().AppendUtf8(gbk, text);
    return py::str(text);
}

// The text of `value` as UTF-8, alive as long as `value`. TypeError for what is
// no str; a lone surrogate raises UnicodeEncodeError, a ValueError that names
// its position. `what()` names the value in the error, made only then.
template <class What>
std::string_view Utf8OfNamed(py::handle value, const What& what) {
    if (!PyUnicode_Check(value.ptr())) {
        throw py::type_error(what() + " must be str, not " + std::string(py::str(py::type::of(value).attr("__name__"))));
    }
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (data == nullptr) {
        py::error_already_set error;
        throw py::value_error(what() + ": " + std::string(py::str(error.value())));
    }
    return std::string_view(data, static_cast<std::size_t>(size));
}

std::string_view Utf8Of(py::handle value, const std::string& what) {
    return Utf8OfNamed(value, [&] { return what; });
}

// One plate answered as `varnel-cli --json --today --check` answers it.
struct Answer {
    bool overlong = false;
    bool gbk = false;  // the text converted to GBK: else it is rejected and not checked
    Finding finding;
    std::optional<std::size_t> today_row;
    PlateCheck check;
};

Answer AnswerPlate(std::string_view utf8) {
    const Engine& engine = TheEngine();
    Answer answer;
    if (utf8.size() > kLongestLine) {
        answer.overlong = true;
        return answer;
    }
    std::string gbk;
    answer.gbk = engine.Codec().ToGbk(utf8, gbk) == GbkCodec::Result::Converted;
    if (!answer.gbk) return answer;
    answer.finding = Find(engine.Table(), gbk, true);
    if (answer.finding.outcome != SearchOutcome::Rejected) answer.today_row = engine.Today().RowOf(answer.finding.plate);
    answer.check = CheckPlate(gbk, engine.Today().Codes());
    return answer;
}

py::object TextOrNone(std::string_view gbk, std::string_view none) {
    return gbk == none ? py::object(py::none()) : py::object(Utf8(gbk));
}

// (kind, when, old, successors): the successors' (place, division) for a
// split, None for the other kinds, whose JSON object has no "successors".
py::tuple ChangeTuple(const TodayChange& change) {
    py::object successors = py::none();
    if (change.kind == "split") {
        py::tuple units(change.successor_count);
        for (std::size_t k = 0; k < change.successor_count; ++k) {
            units[k] = py::make_tuple(Utf8(change.successors[k].place), Utf8(change.successors[k].division));
        }
        successors = units;
    }
    return py::make_tuple(Utf8(change.kind), TextOrNone(change.when, "?"), TextOrNone(change.old, ""), successors);
}

// (code, place, division, note, status, suspension, changes, sources, sourcing), or None.
py::object TodayTuple(std::optional<std::size_t> row) {
    if (!row) return py::none();
    const TodayPlace& place = TheEngine().Today().Rows()[*row];
    py::tuple changes(place.change_count), sources(place.source_count);
    for (std::size_t i = 0; i < place.change_count; ++i) changes[i] = ChangeTuple(place.changes[i]);
    for (std::size_t i = 0; i < place.source_count; ++i) {
        sources[i] = py::make_tuple(Utf8(place.sources[i].title), Utf8(place.sources[i].address));
    }
    return py::make_tuple(Utf8(place.code), Utf8(place.place), Utf8(place.division), TextOrNone(place.note, ""),
                          Utf8(TodayStatus(place)), TextOrNone(TodaySuspension(place), ""), changes, sources,
                          Utf8(place.sourcing));
}

// (valid, kind, energy, reason, position).
py::tuple CheckTuple(const PlateCheck& check) {
    return py::make_tuple(check.valid, TextOrNone(PlateKindName(check.kind), ""),
                          TextOrNone(EnergyName(check.energy), ""), TextOrNone(CheckReason(check), ""),
                          check.valid || check.position == 0 ? py::object(py::none()) : py::int_(check.position));
}

const char* OutcomeName(SearchOutcome outcome) {
    return outcome == SearchOutcome::Found ? "found" : outcome == SearchOutcome::NotFound ? "not found" : "rejected";
}

// The search's part of an answer: (outcome, precision, regions).
py::tuple FindingTuple(const Finding& finding) {
    py::tuple regions(finding.regions.size());
    for (std::size_t i = 0; i < finding.regions.size(); ++i) regions[i] = Utf8(finding.regions[i].second);
    return py::make_tuple(OutcomeName(finding.outcome),
                          finding.precision_bytes == 0
                              ? py::object(py::none())
                              : py::object(py::make_tuple(finding.precision_bytes, Utf8(finding.precision_text))),
                          regions);
}

// (input, plate, outcome, precision, regions, today, check, reason).
py::object Lookup(py::handle plate) {
    const std::string_view utf8 = Utf8Of(plate, "plate");
    Answer answer;
    {
        py::gil_scoped_release unlocked;
        answer = AnswerPlate(utf8);
    }
    if (answer.overlong) {
        return py::make_tuple(py::none(), py::none(), "rejected", py::none(), py::tuple(), py::none(), py::none(),
                              "longer than " + std::to_string(kLongestLine) + " bytes");
    }
    const Finding& finding = answer.finding;
    const bool rejected = finding.outcome == SearchOutcome::Rejected;
    return py::make_tuple(plate, rejected ? py::object(py::none()) : py::object(Utf8(finding.plate))) +
           FindingTuple(finding) +
           py::make_tuple(TodayTuple(answer.today_row),
                          answer.gbk ? py::object(CheckTuple(answer.check)) : py::object(py::none()), py::none());
}

// (plate, characters changed) of each plate `plate` may have been meant to be,
// as `varnel-cli --json --check --suggest` offers them.
py::list Suggest(py::handle plate) {
    const std::string_view utf8 = Utf8Of(plate, "plate");
    std::vector<Suggestion> suggestions;
    {
        py::gil_scoped_release unlocked;
        const Answer answer = AnswerPlate(utf8);
        if (!answer.overlong) suggestions = Suggestions(TheEngine(), utf8, answer.finding.outcome, true, true);
    }
    py::list found;
    for (const Suggestion& suggestion : suggestions) found.append(py::make_tuple(Utf8(suggestion.plate), suggestion.changed));
    return found;
}

// (line, column, start, end, text, plate, outcome, precision, regions, today,
// check, (first, past)) of each plate in `text`, as `varnel-cli --extract --json
// --today --check` gives them: start and end in UTF-8 bytes, as varnel-cli
// counts them, then the plate's place as indices of the str.
py::list Extract(py::handle text) {
    std::string_view utf8 = Utf8Of(text, "text");
    struct Found {
        std::size_t line, start, first;  // the plate's first byte, and its index in the str
        PlateInText plate;
        Finding finding;
        std::optional<std::size_t> today_row;
    };
    const auto characters = [](std::string_view valid_utf8) {
        return static_cast<std::size_t>(std::count_if(valid_utf8.begin(), valid_utf8.end(),
                                                      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    std::vector<Found> found;
    {
        py::gil_scoped_release unlocked;
        const Engine& engine = TheEngine();
        static const PlateScanner scanner(engine);
        std::vector<PlateInText> plates;
        std::size_t line_start = 0, line_first = 0;  // the line's first byte, and its index in the str
        for (std::size_t number = 1; line_start < utf8.size(); ++number) {
            const std::size_t end = std::min(utf8.find('\n', line_start), utf8.size());
            std::string_view line = utf8.substr(line_start, end - line_start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            scanner.Scan(line, plates);
            for (PlateInText& plate : plates) {
                Finding finding = Find(engine.Table(), plate.plate, true);
                const std::optional<std::size_t> row = engine.Today().RowOf(plate.plate);
                const std::size_t start = line_start + plate.start, first = line_first + plate.column - 1;
                found.push_back({number, start, first, std::move(plate), std::move(finding), row});
            }
            const std::size_t next = std::min(end + 1, utf8.size());
            line_first += characters(utf8.substr(line_start, next - line_start));
            line_start = next;
        }
    }
    py::list matches;
    for (const Found& match : found) {
        const std::size_t past = match.first + characters(match.plate.text);
        matches.append(py::make_tuple(match.line, match.plate.column, match.start,
                                      match.start + match.plate.text.size(), py::str(std::string(match.plate.text)),
                                      Utf8(match.plate.plate)) +
                       FindingTuple(match.finding) +
                       py::make_tuple(TodayTuple(match.today_row), CheckTuple(match.plate.check),
                                      py::make_tuple(match.first, past)));
    }
    return matches;
}

// The text as GBK; ValueError naming the first character GBK cannot hold.
std::string GbkOf(py::handle value, const std::string& what) {
    const std::string_view utf8 = Utf8Of(value, what);
    std::string gbk;
    if (TheEngine().Codec().ToGbk(utf8, gbk) != GbkCodec::Result::Converted) {
        const std::size_t position = py::len(py::str(Utf8(gbk))) + 1;
        throw py::value_error(what + ": character " + std::to_string(position) +
                              " is outside GBK, the characters plates are written in");
    }
    return gbk;
}

py::tuple Check(py::handle plate) {
    const std::string gbk = GbkOf(plate, "plate");
    PlateCheck check;
    {
        py::gil_scoped_release unlocked;
        check = CheckPlate(gbk, TheEngine().Today().Codes());
    }
    return CheckTuple(check);
}

py::object Today(py::handle plate) {
    const std::string gbk = GbkOf(plate, "plate");
    return TodayTuple(TheEngine().Today().RowOf(NormalizePlate(gbk)));
}

const char* RegionSourceName(RegionMatch::Source source) {
    switch (source) {
        case RegionMatch::Source::OldTable: return "old table";
        case RegionMatch::Source::Today: return "today";
        case RegionMatch::Source::FormerName: return "former name";
        case RegionMatch::Source::Successor: return "successor";
    }
    return "";
}

// (code, region, source, name) of each match.
py::list Regions(py::handle text, bool today) {
    const std::string gbk = GbkOf(text, "text");
    std::vector<RegionMatch> matches;
    {
        py::gil_scoped_release unlocked;
        matches = SearchRegions(TheEngine(), gbk, today);
    }
    py::list found;
    for (const RegionMatch& match : matches) {
        found.append(py::make_tuple(Utf8(match.key), Utf8(match.region), RegionSourceName(match.source),
                                    TextOrNone(match.name, "")));
    }
    return found;
}

// Categories made once: the distinct texts of a table's rows, and the category of each row.
struct Categories {
    std::vector<std::int32_t> of_row;
    py::list texts;
};

// Codes for the distinct keys of a column, in the order they first appear. A
// plate's key is found by open addressing in a table of a power of two slots,
// never more than half full: no division and no allocation for a key met before.
template <class Key, class Hash = std::hash<Key>>
class Coder {
public:
    std::int32_t Code(const Key& key) {
        if ((keys_.size() + 1) * 2 > slots_.size()) Grow();
        std::int32_t& slot = SlotOf(key);
        if (slot < 0) {
            slot = static_cast<std::int32_t>(keys_.size());
            keys_.push_back(key);
        }
        return slot;
    }
    const std::vector<Key>& Keys() const { return keys_; }
    // Takes in the keys of `other`, and gives the code here of each code there.
    std::vector<std::int32_t> Merge(const Coder& other) {
        std::vector<std::int32_t> codes;
        for (const Key& key : other.keys_) codes.push_back(Code(key));
        return codes;
    }

private:
    // The slot holding the code of `key`, or the empty slot (-1) where it goes.
    std::int32_t& SlotOf(const Key& key) {
        const std::size_t mask = slots_.size() - 1;
        // The product's top bits, which every bit of the hash reaches.
        std::size_t slot = static_cast<std::size_t>((Hash()(key) * 0x9E3779B97F4A7C15u) >> shift_);
        while (slots_[slot] >= 0 && !(keys_[slots_[slot]] == key)) slot = (slot + 1) & mask;
        return slots_[slot];
    }
    void Grow() {
        slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), -1);
        shift_ = 64;
        for (std::size_t size = slots_.size(); size > 1; size /= 2) --shift_;
        for (std::size_t code = 0; code < keys_.size(); ++code) SlotOf(keys_[code]) = static_cast<std::int32_t>(code);
    }

    std::vector<std::int32_t> slots_;  // codes, -1 for none
    int shift_ = 64;                   // 64 - log2 of the slots
    std::vector<Key> keys_;
};

// `text(row)` must stay valid until the categories are made.
template <class Text>
Categories Distinct(std::size_t rows, Text text) {
    Categories categories;
    Coder<std::string_view> seen;
    for (std::size_t row = 0; row < rows; ++row) categories.of_row.push_back(seen.Code(text(row)));
    for (std::string_view gbk : seen.Keys()) categories.texts.append(Utf8(gbk));
    return categories;
}

// Plates are answered in parts of this many, and their codes written so.
constexpr std::size_t kPart = 16384;

// A code into a part's own coder, which has at most kPart keys, or a row of
// today's places (fewer: see Annotate); -1 for none. Two bytes, not four: the
// codes are written once and read once, and memory is what that costs.
using PartCode = std::int16_t;
static_assert(kPart <= std::numeric_limits<PartCode>::max() + 1, "every code in a part fits");

// What AnswerPart writes of each plate: the outcome (0 found, 1 not found, 2
// rejected) and the check's verdict as they are; the row of today's places and
// the codes into the part's own coders (-1 for none) to be made categories
// once every part is answered.
struct Columns {
    std::int8_t* outcome;
    bool* valid;
    bool* unchecked;  // text that could not be checked has no verdict
    PartCode* today_row;
    PartCode* region;
    PartCode* kind;
    PartCode* reason;
};

// The keys of the columns whose values are known only as plates come; their
// texts are made once the parts are joined. Texts may repeat under different
// keys (two rows of one region; two checks with one reason): annotate makes
// the categories distinct.
struct Found {
    Coder<std::uint64_t> regions;  // by RegionKey
    Coder<int> kinds;              // by KindKey
    Coder<std::uint64_t> reasons;  // by the reason key, packed (PackedReasonKey)
    std::optional<std::size_t> surrogate;  // the row of a plate with a lone surrogate, where answering stopped
};

int KindKey(const PlateCheck& check) { return static_cast<int>(check.kind) << 8 | static_cast<int>(check.energy); }

// The kind's text of a key, GBK.
std::string KindOfKey(int key) {
    PlateCheck check;
    check.kind = static_cast<PlateKind>(key >> 8);
    check.energy = static_cast<Energy>(key & 0xFF);
    return KindText(check);
}

// Categories made once and never freed: their Python texts must outlive the interpreter's end.
const Categories& TodayPlaces() {
    static const Categories& places = *new Categories(Distinct(
        TheEngine().Today().Rows().size(), [](std::size_t row) { return TheEngine().Today().Rows()[row].place; }));
    return places;
}
const Categories& TodayDivisions() {
    static const Categories& divisions = *new Categories(Distinct(
        TheEngine().Today().Rows().size(), [](std::size_t row) { return TheEngine().Today().Rows()[row].division; }));
    return divisions;
}

// A str's characters, read where Python holds them (1, 2 or 4 bytes each): no
// UTF-8 copy is made, and no call needs the interpreter's lock.
class StrText {
public:
    explicit StrText(PyObject* text)
        : kind_(PyUnicode_KIND(text)), data_(PyUnicode_DATA(text)), length_(PyUnicode_GET_LENGTH(text)) {}

    // `call` with the characters as an array of their own width.
    template <class Call>
    auto Visit(Call call) const {
        if (kind_ == PyUnicode_1BYTE_KIND) return call(static_cast<const Py_UCS1*>(data_));
        if (kind_ == PyUnicode_2BYTE_KIND) return call(static_cast<const Py_UCS2*>(data_));
        return call(static_cast<const Py_UCS4*>(data_));
    }

    std::size_t Length() const { return length_; }
    // The text as GBK in `room` (made large enough), or what came before the
    // first character that has no GBK.
    GbkCodec::Result ToGbk(std::vector<char>& room, std::string_view& gbk) const {
        if (room.size() < length_ * 2) room.resize(length_ * 2);
        std::size_t size = 0;
        const GbkCodec::Result result =
            Visit([&](const auto* codes) { return TheEngine().Codec().ToGbk(codes, length_, room.data(), size); });
        gbk = std::string_view(room.data(), size);
        return result;
    }
    bool HasSurrogate() const {
        return Visit([&](const auto* codes) {
            return std::any_of(codes, codes + length_, [](auto code) { return code >= 0xD800 && code <= 0xDFFF; });
        });
    }
    std::size_t Utf8Size() const {
        return Visit([&](const auto* codes) {
            std::size_t size = 0;
            for (std::size_t i = 0; i < length_; ++i) size += codes[i] < 0x80 ? 1 : codes[i] < 0x800 ? 2 : codes[i] < 0x10000 ? 3 : 4;
            return size;
        });
    }

private:
    int kind_;
    const void* data_;
    std::size_t length_;
};

// How many plates ahead a pass over plates asks for a plate's str to be read
// into the cache: the strs lie scattered over memory, and reading each when it
// is needed would wait for memory once a plate.
constexpr std::size_t kPrefetchAhead = 24;

// Asks for the str `text` (its header and, for a short str, its characters) to
// be read into the cache.
inline void PrefetchStr(const PyObject* text) {
    __builtin_prefetch(text);
    __builtin_prefetch(reinterpret_cast<const char*>(text) + 64);
}

// What tells the rows a search found from those of other plates: the rows
// found are those that begin with the plate's first `found_pass` bytes (they
// agree in that pass, and no row agrees in an earlier one), which are the first
// row's first `found_pass` bytes. Below 4096 bytes, as every plate answered is.
std::uint64_t RegionKey(const Agreement& agreement) {
    return static_cast<std::uint64_t>(agreement.first_found) << 32 | agreement.found_pass;
}

// The regions of the rows found (see RegionKey), joined by "；", GBK: the
// plate's first `found_pass` bytes, searched for, find those rows.
std::string RegionsOfKey(const PlateTable& table, std::uint64_t key) {
    const Finding finding = Find(table, std::string_view(table.Row(key >> 32)).substr(0, key & 0xFFFFFFFF), true);
    std::string joined;
    for (const auto& [row, region] : finding.regions) {
        if (!joined.empty()) joined.append("；");
        joined.append(region);
    }
    return joined;
}

// A part's codes of its plates' regions, kinds and reasons in `found`. The
// code of a region found before in the part is known by its row and pass, and
// that of a kind by the kind: most plates have one of a few, and hashing the
// key of each would cost more than the rest of coding it.
class PartCoder {
public:
    PartCoder(Found& found, std::size_t rows) : found_(found), by_row_(rows) { by_kind_.fill(-1); }

    PartCode Region(const Agreement& agreement) {
        RowCode& known = by_row_[agreement.first_found];
        if (known.pass != agreement.found_pass) {
            known.pass = agreement.found_pass;
            known.code = static_cast<PartCode>(found_.regions.Code(RegionKey(agreement)));
        }
        return known.code;
    }
    PartCode Kind(const PlateCheck& check) {
        const auto energy = static_cast<std::size_t>(check.energy);
        if (energy >= kEnergies) return static_cast<PartCode>(found_.kinds.Code(KindKey(check)));  // an energy added later
        PartCode& known = by_kind_[static_cast<std::size_t>(check.kind) * kEnergies + energy];
        if (known < 0) known = static_cast<PartCode>(found_.kinds.Code(KindKey(check)));
        return known;
    }
    PartCode Reason(const PlateCheck& check) {
        return static_cast<PartCode>(found_.reasons.Code(PackedReasonKey(check)));
    }

private:
    static constexpr std::size_t kEnergies = static_cast<std::size_t>(Energy::NotBatteryElectric) + 1;
    struct RowCode {
        std::size_t pass = 0;  // the pass the code is of; 0 for none yet
        PartCode code = -1;
    };

    Found& found_;
    std::vector<RowCode> by_row_;  // by the first row found
    std::array<PartCode, 256 * kEnergies> by_kind_;  // by kind and energy
};

// Answers the plates [begin, end) of `plates` (str objects) into `columns` as
// AnswerPlate answers their UTF-8, coding into `found`; the first that holds a
// lone surrogate, which has no UTF-8, ends the part, its row in
// `found.surrogate`.
void AnswerPart(PyObject* const* plates, std::size_t begin, std::size_t end, const Columns& columns,
                Found& found) {
    const Engine& engine = TheEngine();
    PartCoder coder(found, engine.Table().Count());
    std::vector<char> room;
    std::string_view gbk;
    for (std::size_t i = begin; i < end; ++i) {
        if (i + kPrefetchAhead < end) PrefetchStr(plates[i + kPrefetchAhead]);
        const StrText text(plates[i]);
        const GbkCodec::Result converted = text.ToGbk(room, gbk);
        if (converted != GbkCodec::Result::Converted && text.HasSurrogate()) {
            found.surrogate = i;
            return;
        }
        columns.outcome[i] = 2;  // rejected
        columns.today_row[i] = columns.region[i] = columns.kind[i] = columns.reason[i] = -1;
        columns.valid[i] = false;
        columns.unchecked[i] = true;
        // Each character is 1 to 4 bytes of UTF-8.
        const bool overlong = text.Length() > kLongestLine / 4 && text.Utf8Size() > kLongestLine;
        if (overlong || converted != GbkCodec::Result::Converted) continue;

        const Agreement agreement(engine.Table(), gbk, true);
        if (!agreement.Rejected()) {
            columns.outcome[i] = agreement.found_pass != 0 ? 0 : 1;
            const std::optional<std::size_t> today_row = engine.Today().RowOf(agreement.plate);
            if (today_row) columns.today_row[i] = static_cast<PartCode>(*today_row);
        }
        if (agreement.found_pass != 0) columns.region[i] = coder.Region(agreement);
        const PlateCheck check = CheckPlate(gbk, engine.Today().Codes());
        columns.valid[i] = check.valid;
        columns.unchecked[i] = false;
        if (check.kind != PlateKind::None) columns.kind[i] = coder.Kind(check);
        if (!check.valid) columns.reason[i] = coder.Reason(check);
    }
}

// The plates answered: the parts' keys joined, and for each coded column and
// each part the code in the joined coder of each of the part's own codes.
struct Answered {
    Found all;
    std::vector<std::vector<std::int32_t>> regions, kinds, reasons;
};

// Asks the kernel, where it can be asked, to give the memory [data, data +
// bytes) in huge pages as it is first written: NumPy asks so for every large
// array it makes but one filled with zeros (as an array of objects is), and a
// page fault costs as much as answering some hundred plates.
void AskHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    // Advice only: where it is not taken, the pages are small, and as good.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

// The plates of `plates` (a list, a tuple, a one-dimensional NumPy array of
// objects, or any other iterable) held in a new NumPy array of objects, or a
// tuple without NumPy: the column of the plates as given, and what the engine
// reads while the interpreter's lock is released, for no other thread can
// change it. Holding a plate (a new reference to it) needs the lock; it goes
// part by part, so that other threads can answer the parts already held.
class HeldPlates {
public:
    HeldPlates(const py::object& numpy, const py::object& plates) {
        const auto objects = [&] {
            if (numpy.is_none() || !py::isinstance<py::array>(plates)) return false;
            const auto array = py::reinterpret_borrow<py::array>(plates);
            return array.dtype().kind() == 'O' && array.ndim() == 1 && (array.flags() & py::array::c_style);
        };
        if (objects()) {
            const auto array = py::reinterpret_borrow<py::array>(plates);
            items_ = static_cast<PyObject* const*>(array.data());
            count_ = static_cast<std::size_t>(array.size());
        } else {
            list_ = py::reinterpret_steal<py::object>(PySequence_Fast(plates.ptr(), "annotate takes a sequence of plates"));
            if (!list_) throw py::error_already_set();
            items_ = PySequence_Fast_ITEMS(list_.ptr());
            count_ = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(list_.ptr()));
        }
        // A new tuple holds nothing, nor does an array of objects that NumPy
        // makes for no given memory (numpy.empty would fill it with None).
        column_ = numpy.is_none() ? py::reinterpret_steal<py::object>(PyTuple_New(count_))
                                  : py::array(py::dtype::from_args(py::str("O")), std::vector<py::ssize_t>{static_cast<py::ssize_t>(count_)});
        if (!column_) throw py::error_already_set();
        slots_ = numpy.is_none() ? &PyTuple_GET_ITEM(column_.ptr(), 0)
                                 : static_cast<PyObject**>(py::array(column_).mutable_data());
        AskHugePages(slots_, count_ * sizeof(PyObject*));
    }

    std::size_t Count() const { return count_; }
    const py::object& Column() const { return column_; }
    PyObject* const* Plates() const { return slots_; }

    // Holds the plates [begin, end), the lock held; false at the first that
    // is no str (or a str that cannot be made ready), which is not held.
    bool Hold(std::size_t begin, std::size_t end) noexcept {
        for (std::size_t i = begin; i < end; ++i) {
            if (i + kPrefetchAhead < end) PrefetchStr(items_[i + kPrefetchAhead]);
            PyObject* item = items_[i];
            if (!PyUnicode_Check(item) || PyUnicode_READY(item) != 0) {
                bad_row_ = i;
                return false;
            }
            Py_INCREF(item);
            Py_XSETREF(slots_[i], item);
        }
        return true;
    }

    // The error of the first bad plate, where Hold stopped: TypeError for what
    // is no str, unless a plate before it holds a lone surrogate.
    [[noreturn]] void RaiseBadPlate() const {
        for (std::size_t row = 0; row <= bad_row_; ++row) {
            Utf8OfNamed(items_[row], [row] { return "plate " + std::to_string(row); });
        }
        throw py::error_already_set();  // the str could not be made ready: Python's error is set
    }

private:
    py::object list_;  // the items, where `plates` is no array of objects
    PyObject* const* items_ = nullptr;
    std::size_t count_ = 0;
    py::object column_;
    PyObject** slots_ = nullptr;
    std::size_t bad_row_ = 0;
};

std::size_t PartCount(std::size_t count) { return std::max<std::size_t>(1, (count + kPart - 1) / kPart); }

struct NothingKept {};

// Calls `work(part)` for each of `part_count` parts on as many threads as the
// machine has (one for one part), each thread taking the next part free, so
// that a core that another program slows takes fewer. The calling thread
// first calls `first()`, while the others already take parts, and then takes
// parts itself, with a `Kept` made (the interpreter's lock released, say). The
// first error a thread meets is thrown here, once every thread has ended.
template <class Kept = NothingKept, class Work, class First = void (*)() noexcept>
void ForEachPart(std::size_t part_count, Work work, First first = [] () noexcept {}) {
    static_assert(std::is_nothrow_invocable_v<First&>, "the other threads may wait for what it does");
    const std::size_t threads = std::clamp<std::size_t>(part_count, 1, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::exception_ptr> errors(threads);
    std::atomic<std::size_t> next_part{0};
    const auto run = [&](std::size_t thread) {
        try {
            for (std::size_t part; (part = next_part.fetch_add(1)) < part_count;) work(part);
        } catch (...) {
            errors[thread] = std::current_exception();
        }
    };
    std::vector<std::thread> running;
    for (std::size_t thread = 1; thread < threads; ++thread) running.emplace_back(run, thread);
    first();
    {
        [[maybe_unused]] const Kept kept;
        run(0);
        for (std::thread& thread : running) thread.join();
    }
    for (const std::exception_ptr& error : errors) {
        if (error) std::rethrow_exception(error);
    }
}

// Holds and answers every plate, part by part (ForEachPart): the calling
// thread, which has the interpreter's lock, holds the plates while the others
// answer the parts held, then releases the lock and answers too. The parts'
// keys are then joined in the order of the plates, so the answer is the same
// on any number of threads. A plate that cannot be held raises its error.
Answered AnswerAll(HeldPlates& plates, const Columns& columns) {
    const std::size_t count = plates.Count();
    const auto bound = [count](std::size_t part) { return std::min(count, part * kPart); };
    std::vector<Found> parts(PartCount(count));
    std::atomic<std::size_t> held_parts{0};
    std::atomic<bool> stopped{false};  // at a plate that could not be held: held_parts stays as it is
    const auto hold = [&]() noexcept {
        for (std::size_t part = 0; part < parts.size(); ++part) {
            if (!plates.Hold(bound(part), bound(part + 1))) break;
            held_parts.store(part + 1, std::memory_order_release);
        }
        stopped.store(held_parts.load() < parts.size(), std::memory_order_release);
    };
    const auto answer = [&](std::size_t part) {
        while (held_parts.load(std::memory_order_acquire) <= part) {
            if (stopped.load(std::memory_order_acquire) && held_parts.load(std::memory_order_acquire) <= part) return;
            std::this_thread::yield();
        }
        AnswerPart(plates.Plates(), bound(part), bound(part + 1), columns, parts[part]);
    };
    ForEachPart<py::gil_scoped_release>(parts.size(), answer, hold);
    if (stopped) plates.RaiseBadPlate();
    Answered answered;
    // A part that stopped at a lone surrogate left its later rows unanswered:
    // the first such plate is all there is to tell.
    for (Found& part : parts) {
        if (part.surrogate) {
            answered.all = std::move(part);
            return answered;
        }
    }
    for (Found& part : parts) {
        answered.regions.push_back(answered.all.regions.Merge(part.regions));
        answered.kinds.push_back(answered.all.kinds.Merge(part.kinds));
        answered.reasons.push_back(answered.all.reasons.Merge(part.reasons));
    }
    return answered;
}

// NumPy, or None where it is not installed: annotate's columns are NumPy
// arrays, or without NumPy (and so without pandas) the standard library's.
py::object NumPy() {
    try {
        return py::module_::import("numpy");
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_ImportError)) throw;
        return py::none();
    }
}

// A new column of `count` values, and where its values are written.
template <class Value>
struct Column {
    py::object values;  // a NumPy array, or an array.array
    Value* data;
};

// The size of a huge page on x86-64, and on most other systems that have them.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Memory from NumPy (which asks the kernel for huge pages for a large array),
// and the first byte of `bytes` of it.
struct Block {
    py::object owner;  // the NumPy array
    std::uint8_t* memory;
};

// `bytes` bytes from NumPy that begin at a huge page's bound when there are
// as many as a huge page, with a huge page's room after them. The kernel gives
// a huge page only where the whole of one lies in memory asked for, and an
// array rarely begins at one: the first and last 2 MiB it touches would be
// small pages, some thousand faults in all.
Block HugePageBlock(std::size_t bytes) {
    const std::size_t slack = bytes < kHugePage ? 0 : 2 * kHugePage;
    py::array_t<std::uint8_t> array(bytes + slack);
    const auto address = reinterpret_cast<std::uintptr_t>(array.mutable_data());
    const std::uintptr_t begin = slack == 0 ? address : (address + kHugePage - 1) / kHugePage * kHugePage;
    return {std::move(array), reinterpret_cast<std::uint8_t*>(begin)};
}

// Where annotate's columns are made: with NumPy, views of one block big enough
// for every column, since a page of memory new to the process costs a fault,
// and NumPy asks for huge pages only for a block of 4 MiB or more (a column of
// a million plates has 1 or 2 MiB, and its faults would cost as much as
// answering the plates); without NumPy, arrays of the standard library.
class ColumnMaker {
public:
    // Room for `bytes` bytes of columns.
    ColumnMaker(py::object numpy, std::size_t bytes) : numpy_(std::move(numpy)) {
        if (numpy_.is_none()) return;
        block_ = HugePageBlock(bytes);
        size_ = bytes;
    }

    template <class Value>
    Column<Value> Make(std::size_t count) {
        if (numpy_.is_none()) return MakeApart<Value>(count);
        used_ = (used_ + alignof(Value) - 1) / alignof(Value) * alignof(Value);
        if (used_ + count * sizeof(Value) > size_) throw std::logic_error("annotate's columns outgrew their block");
        auto* data = reinterpret_cast<Value*>(block_.memory + used_);
        used_ += count * sizeof(Value);
        return {py::array_t<Value>(count, data, block_.owner), data};
    }

    // A column that is no view of the block, for working values that go when
    // the call ends.
    template <class Value>
    Column<Value> MakeApart(std::size_t count) {
        static_assert(sizeof(Value) == 1 || sizeof(Value) == sizeof(short) || sizeof(Value) == sizeof(int),
                      "array.array holds it as 'b', 'h' or 'i'");
        if (numpy_.is_none()) {
            const char* typecode = sizeof(Value) == 1 ? "b" : sizeof(Value) == sizeof(short) ? "h" : "i";
            py::object values = py::module_::import("array").attr("array")(
                typecode, py::bytes(std::string(count * sizeof(Value), '\0')));
            return {values, static_cast<Value*>(py::buffer(values).request(true).ptr)};
        }
        const Block apart = HugePageBlock(count * sizeof(Value));
        auto* data = reinterpret_cast<Value*>(apart.memory);
        return {py::array_t<Value>(count, data, apart.owner), data};
    }

private:
    py::object numpy_;
    Block block_;  // its owner is kept alive by each column
    std::size_t size_ = 0;
    std::size_t used_ = 0;
};

// A column of category codes: `codes[i]` (-1 for none) through the map of its
// part (the one map, if there is one), written by parts without the
// interpreter's lock, in the narrowest integers that pandas keeps for so many
// categories (fewer than 127 in 8 bits, 32767 in 16), which it then takes as
// they are rather than copying them.
class CodeColumn {
public:
    CodeColumn(ColumnMaker& maker, const PartCode* codes, std::size_t count, std::size_t categories,
               std::vector<std::vector<std::int32_t>> maps)
        : codes_(codes), maps_(std::move(maps)) {
        // Each map begins with the code of none, so that writing a code takes
        // no branch: whether a plate has a code is as hard to foretell as the
        // plates are varied, and a wrong guess costs more than the rest.
        for (std::vector<std::int32_t>& map : maps_) map.insert(map.begin(), -1);
        if (categories < 127) {
            Make<std::int8_t>(maker, count);
        } else if (categories < 32767) {
            Make<std::int16_t>(maker, count);
        } else {
            Make<std::int32_t>(maker, count);
        }
    }

    const py::object& Values() const { return values_; }

    void WritePart(std::size_t part, std::size_t begin, std::size_t end) const {
        const std::int32_t* map = maps_[maps_.size() == 1 ? 0 : part].data();
        switch (width_) {
            case 1: Write(static_cast<std::int8_t*>(data_), map, begin, end); break;
            case 2: Write(static_cast<std::int16_t*>(data_), map, begin, end); break;
            default: Write(static_cast<std::int32_t*>(data_), map, begin, end); break;
        }
    }

private:
    template <class Value>
    void Make(ColumnMaker& maker, std::size_t count) {
        const Column<Value> column = maker.Make<Value>(count);
        values_ = column.values;
        data_ = column.data;
        width_ = sizeof(Value);
    }
    template <class Value>
    void Write(Value* out, const std::int32_t* map, std::size_t begin, std::size_t end) const {
        for (std::size_t i = begin; i < end; ++i) out[i] = static_cast<Value>(map[codes_[i] + 1]);
    }

    const PartCode* codes_;
    std::vector<std::vector<std::int32_t>> maps_;
    py::object values_;
    void* data_ = nullptr;
    std::size_t width_ = 0;
};

// The columns of `annotate` for the plates in `plates` (see HeldPlates), each
// as codes and the categories' texts, the verdicts as values and a mask of
// those missing; NumPy arrays, or array.array without NumPy.
py::dict Annotate(const py::object& plates) {
    const py::object numpy = NumPy();
    HeldPlates held(numpy, plates);
    const std::size_t count = held.Count();

    // The outcome and the verdicts (a byte each), and five columns of codes of
    // at most four bytes each, with room to align them.
    ColumnMaker maker(numpy, 3 * count + 5 * (4 * count + 4));
    const auto outcome = maker.Make<std::int8_t>(count);
    const auto valid = maker.Make<bool>(count), unchecked = maker.Make<bool>(count);
    // Four codes a plate, each written before it is read.
    const Column<PartCode> scratch = maker.MakeApart<PartCode>(4 * count);
    PartCode* const codes = scratch.data;
    const Columns columns{outcome.data, valid.data, unchecked.data, codes, codes + count, codes + 2 * count,
                          codes + 3 * count};
    const Categories& places = TodayPlaces();
    const Categories& divisions = TodayDivisions();
    if (places.of_row.size() > static_cast<std::size_t>(std::numeric_limits<PartCode>::max())) {
        throw std::length_error("today's places have more rows than annotate codes");
    }
    const Answered answered = AnswerAll(held, columns);
    if (const std::optional<std::size_t> row = answered.all.surrogate) {
        Utf8OfNamed(held.Plates()[*row], [row] { return "plate " + std::to_string(*row); });
    }

    // Each column's categories: the distinct texts of its coder's keys, and
    // its codes through the map of each part.
    std::vector<CodeColumn> code_columns;
    const auto categories = [&](const auto& coder, const PartCode* keys_of_rows,
                                const std::vector<std::vector<std::int32_t>>& part_maps, auto text_of_key) {
        std::vector<std::string> texts;
        for (const auto& key : coder.Keys()) texts.push_back(text_of_key(key));
        const Categories distinct = Distinct(texts.size(), [&](std::size_t i) { return std::string_view(texts[i]); });
        std::vector<std::vector<std::int32_t>> maps;
        for (const std::vector<std::int32_t>& part_map : part_maps) {
            maps.emplace_back();
            for (std::int32_t key : part_map) maps.back().push_back(distinct.of_row[key]);
        }
        code_columns.emplace_back(maker, keys_of_rows, count, distinct.texts.size(), std::move(maps));
        return py::make_tuple(code_columns.back().Values(), distinct.texts);
    };
    const auto today = [&](const Categories& of_rows) {
        code_columns.emplace_back(maker, columns.today_row, count, of_rows.texts.size(),
                                  std::vector<std::vector<std::int32_t>>{of_rows.of_row});
        return py::make_tuple(code_columns.back().Values(), of_rows.texts);
    };
    const PlateTable& table = TheEngine().Table();
    py::dict result;
    result["outcome"] = py::make_tuple(outcome.values, py::make_tuple("found", "not found", "rejected"));
    result["regions"] = categories(answered.all.regions, columns.region, answered.regions,
                                   [&](std::uint64_t key) { return RegionsOfKey(table, key); });
    result["place"] = today(places);
    result["division"] = today(divisions);
    result["kind"] = categories(answered.all.kinds, columns.kind, answered.kinds, KindOfKey);
    result["reason"] = categories(answered.all.reasons, columns.reason, answered.reasons,
                                  [](std::uint64_t key) { return CheckReason(UnpackedReasonKey(key)); });
    result["valid"] = py::make_tuple(valid.values, unchecked.values);
    result["plate"] = held.Column();
    {
        py::gil_scoped_release unlocked;
        ForEachPart(PartCount(count), [&](std::size_t part) {
            for (const CodeColumn& column : code_columns) {
                column.WritePart(part, part * kPart, std::min(count, (part + 1) * kPart));
            }
        });
    }
    return result;
}

// The rules of a redaction from Python's arguments; the key is bytes, or str as UTF-8.
RedactRules RulesOf(const std::string& style, py::handle key, py::handle token, bool valid_only) {
    RedactRules rules;
    const std::optional<RedactStyle> named = RedactStyleNamed(style);
    if (!named) throw py::value_error("style must be \"mask\", \"tag\" or \"hash\", not " + std::string(py::repr(py::str(style))));
    rules.style = *named;
    rules.valid_only = valid_only;
    if (!token.is_none()) {
        if (rules.style != RedactStyle::Tag) throw py::value_error("token belongs with style=\"tag\"");
        const std::string_view text = Utf8Of(token, "token");
        if (text.empty()) throw py::value_error("token must not be empty");
        rules.token = std::string(text);
    }
    if (!key.is_none() && rules.style != RedactStyle::Hash) throw py::value_error("key belongs with style=\"hash\"");
    if (rules.style == RedactStyle::Hash) {
        if (key.is_none()) throw py::value_error("style=\"hash\" needs a key: bytes, or a str, of at least " +
                                                 std::to_string(kShortestPseudonymKey) + " bytes");
        std::string bytes;
        if (PyBytes_Check(key.ptr())) {
            bytes = std::string(py::bytes(py::reinterpret_borrow<py::object>(key)));
        } else {
            bytes = std::string(Utf8Of(key, "key"));
        }
        if (bytes.size() < kShortestPseudonymKey) {
            throw py::value_error("the key holds " + std::to_string(bytes.size()) + " bytes; it needs at least " +
                                  std::to_string(kShortestPseudonymKey));
        }
        rules.keyed_hash = [hash = HmacSha256(bytes)](std::string_view message) {
            const std::optional<std::array<unsigned char, 32>> mac = hash(message);
            if (!mac) throw std::runtime_error("the keyed hash failed in OpenSSL");
            return *mac;
        };
    }
    return rules;
}

// `text` with its plates replaced, as `varnel-cli --redact` writes it.
py::str Redact(py::handle text, const std::string& style, py::handle key, py::handle token, bool valid_only) {
    const std::string_view utf8 = Utf8Of(text, "text");
    RedactRules rules = RulesOf(style, key, token, valid_only);
    std::string redacted;
    {
        py::gil_scoped_release unlocked;
        PlateRedactor(TheEngine(), std::move(rules)).RedactText(utf8, redacted);
    }
    return py::str(redacted);
}

// Each str of `texts` (a list) redacted as Redact does, on as many threads as
// the machine has, the interpreter's lock released; anything but a str stays
// as it is (None, NaN).
py::list RedactMany(const py::list& texts, const std::string& style, py::handle key, py::handle token,
                    bool valid_only) {
    const RedactRules rules = RulesOf(style, key, token, valid_only);
    const std::size_t count = texts.size();
    std::vector<std::optional<std::string_view>> utf8(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (PyUnicode_Check(texts[i].ptr())) utf8[i] = Utf8OfNamed(texts[i], [i] { return "text " + std::to_string(i); });
    }
    std::vector<std::string> redacted(count);
    ForEachPart<py::gil_scoped_release>(PartCount(count), [&](std::size_t part) {
        PlateRedactor redactor(TheEngine(), rules);
        for (std::size_t i = part * kPart; i < std::min(count, (part + 1) * kPart); ++i) {
            if (utf8[i]) redactor.RedactText(*utf8[i], redacted[i]);
        }
    });
    py::list out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = utf8[i] ? py::object(py::str(redacted[i])) : py::object(texts[i]);
    return out;
}

}  // namespace
}  // namespace varnel::python

PYBIND11_MODULE(_varnel, module) {
    using namespace varnel::python;
    module.doc() = "Varnel's engine: what Chinese licence plates mean. Use the package varnel, which wraps this.";
    module.attr("version") = VARNEL_VERSION_TEXT;
    module.attr("data_date") = std::string(TheEngine().Today().CurrentTo());
    module.attr("longest_plate") = kLongestLine;
    module.def("lookup", &Lookup, py::arg("plate"));
    module.def("check", &Check, py::arg("plate"));
    module.def("today", &Today, py::arg("plate"));
    module.def("suggest", &Suggest, py::arg("plate"));
    module.def("extract", &Extract, py::arg("text"));
    module.def("redact", &Redact, py::arg("text"), py::arg("style"), py::arg("key"), py::arg("token"),
               py::arg("valid_only"));
    module.def("redact_many", &RedactMany, py::arg("texts"), py::arg("style"), py::arg("key"), py::arg("token"),
               py::arg("valid_only"));
    module.def("regions", &Regions, py::arg("text"), py::arg("today"));
    module.def("annotate", &Annotate, py::arg("plates"));
}
