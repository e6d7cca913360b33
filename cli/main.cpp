// varnel-cli: looks up the region of licence plates given as arguments or, one
// per line, on standard input, with the same search as the window program.

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finding.h"
#include "lookup/plate_search.h"
#include "output.h"
#include "platform.h"
#include "table_mode.h"
#include "text_codec.h"

namespace varnel::cli {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kSuggestion = "您是否要查：";
// No plate is near this long; longer input lines are skipped unread.
constexpr std::size_t kLongestLine = 4096;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Prints the lines that the results area would receive. Fixed texts are
// converted once: a row's region when first found, and the texts around the
// plate in the heading and not-found lines, so that per plate only the plate's
// own bytes are converted.
class ResultsSink : public SearchSink {
public:
    ResultsSink(Output& output, const TextCodec& codec, std::size_t rows)
        : output_(output), codec_(codec), regions_(codec, rows),
          heading_(Converted(kHeading)), not_found_(Converted(kNotFound)), not_found_end_(Converted(kNotFoundEnd)) {}

    void AppendLine(std::string_view line) override {
        if (StartsWith(line, kHeading)) {
            output_.Append(heading_);
            output_.AppendGbk(line.substr(kHeading.size()));
        } else if (StartsWith(line, kNotFound) && line.size() >= kNotFound.size() + kNotFoundEnd.size() &&
                   line.substr(line.size() - kNotFoundEnd.size()) == kNotFoundEnd) {
            output_.Append(not_found_);
            output_.AppendGbk(line.substr(kNotFound.size(), line.size() - kNotFound.size() - kNotFoundEnd.size()));
            output_.Append(not_found_end_);
        } else {
            output_.AppendGbk(line);
        }
        output_.EndLine();
    }
    void AppendRegion(std::size_t row, std::string_view region) override {
        output_.Append(regions_.Get(row, region));
        output_.EndLine();
    }
    void ShowPrecision(std::string_view) override {}
    void SetBusy(bool) override {}

private:
    static bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }
    std::string Converted(std::string_view gbk) const {
        std::string text;
        codec_.AppendFromGbk(gbk, text);
        return text;
    }

    Output& output_;
    const TextCodec& codec_;
    RegionTexts regions_;
    const std::string heading_, not_found_, not_found_end_;
};

// Prints every call that the search makes on its sink.
class TraceSink : public SearchSink {
public:
    explicit TraceSink(Output& output) : output_(output) {}
    void AppendLine(std::string_view line) override { output_.Line("line ", line); }
    void ShowPrecision(std::string_view text) override { output_.Line("precision ", text); }
    void SetBusy(bool busy) override { output_.Line(busy ? "busy true" : "busy false", {}); }

private:
    Output& output_;
};

// How each plate is reported.
enum class Report { Results, Trace, Json };

class Run {
public:
    Run(const TextCodec& codec, bool auto_adjust, Report report, bool suggest)
        : codec_(codec), auto_adjust_(auto_adjust), report_(report), suggest_(suggest),
          output_(report == Report::Json ? utf8_codec() : codec,
                  report != Report::Json && codec.encoding() == Encoding::Gbk ? "\r\n" : "\n"),
          results_(output_, codec, table_.Count()), trace_(output_),
          sink_(report == Report::Trace ? static_cast<SearchSink&>(trace_) : results_) {}

    // Messages name the text as `kind` `number`: "argument 2", "line 7".
    void Search(std::string_view text, bool text_is_utf8, const char* kind, std::size_t number) {
        const TextCodec& input = text_is_utf8 ? utf8_codec() : codec_;
        const bool valid = input.ToGbk(text, plate_);
        if (report_ == Report::Json) {
            ReportJson(text, input, valid);
            return;
        }
        SearchOutcome outcome = SearchOutcome::Rejected;
        if (!valid) {
            Fail(kind, number,
                 input.encoding() == Encoding::Gbk ? "not valid GBK text"
                                                   : "not valid UTF-8 text, or a character outside GBK");
        } else {
            outcome = SearchPlate(table_, plate_, auto_adjust_, sink_);
            if (outcome == SearchOutcome::NotFound) status_ = std::max(status_, 1);
            if (outcome == SearchOutcome::Rejected) {
                std::string message;
                codec_.AppendFromGbk(kRejected, message);
                Fail(kind, number, message);
            }
        }
        if (suggest_ && outcome != SearchOutcome::Found) {
            for (const std::string& plate : Suggestions(table_, text, input, auto_adjust_)) {
                output_.AppendGbk(kSuggestion);
                output_.AppendGbk(plate);
                output_.EndLine();
            }
        }
    }

    void SearchArguments(const std::vector<std::string>& plates, bool utf8) {
        for (std::size_t i = 0; i < plates.size(); ++i) Search(plates[i], utf8, "argument", i + 1);
    }

    // Searches each line of `in`. A line longer than kLongestLine is skipped as
    // it streams by, so memory stays the same whatever the input. Throws
    // IoError on a read error, after the lines before it have been answered.
    void SearchLines(std::FILE* in) {
        std::string line;
        line.reserve(kLongestLine);
        bool overlong = false;
        std::size_t number = 0;
        try {
            ForEachLinePiece(in, [&](std::string_view piece) {
                const bool ends_line = piece.back() == '\n';
                if (ends_line) piece.remove_suffix(1);
                if (!overlong && line.size() + piece.size() > kLongestLine) {
                    overlong = true;
                    line.clear();
                }
                if (!overlong) line.append(piece);
                if (!ends_line) return;
                SearchLine(line, overlong, ++number);
                line.clear();
                overlong = false;
            });
        } catch (const IoError&) {
            output_.Flush();  // the lines before the error are answered
            throw;
        }
        if (!line.empty() || overlong) SearchLine(line, overlong, ++number);
    }

    int Finish() {
        output_.Flush();
        return status_;
    }

private:
    void SearchLine(std::string_view line, bool overlong, std::size_t number) {
        if (overlong) {
            Fail("line", number, "longer than " + std::to_string(kLongestLine) + " bytes, skipped");
            return;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Notepad starts UTF-8 files with a byte-order mark.
        if (number == 1 && codec_.encoding() == Encoding::Utf8 && line.substr(0, 3) == kUtf8ByteOrderMark) {
            line.remove_prefix(3);
        }
        // Blank lines, such as an empty last line, are no plates.
        if (line.find_first_not_of(" \t") == std::string_view::npos) return;
        Search(line, false, "line", number);
    }

    // One JSON object per plate, in UTF-8 whatever the console's encoding. The
    // library writes each value; the texts that recur (regions, precisions) are
    // written once and kept.
    void ReportJson(std::string_view text, const TextCodec& input, bool valid) {
        const Finding finding = valid ? Find(table_, plate_, auto_adjust_) : Finding{};
        const bool rejected = finding.outcome == SearchOutcome::Rejected;
        json_.assign("{\"input\":"sv);
        AppendJsonString(input.encoding() == Encoding::Utf8 ? std::string(text) : Utf8(text), valid);
        json_.append(",\"plate\":"sv);
        if (rejected) {
            json_.append("null"sv);
        } else {
            AppendJsonString(Utf8(finding.plate), true);
        }
        json_.append(",\"outcome\":"sv)
            .append(rejected ? "\"rejected\""sv : finding.outcome == SearchOutcome::Found ? "\"found\""sv : "\"not found\""sv);
        json_.append(",\"precision\":"sv);
        if (finding.precision_bytes == 0) {
            json_.append("null"sv);
        } else {
            std::optional<std::string>& precision = json_precisions_[finding.precision_bytes];
            if (!precision) {
                precision = nlohmann::json{{"bytes", finding.precision_bytes}, {"text", Utf8(finding.precision_text)}}
                                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            }
            json_.append(*precision);
        }
        json_.append(",\"regions\":["sv);
        for (std::size_t i = 0; i < finding.regions.size(); ++i) {
            const auto& [row, region] = finding.regions[i];
            std::optional<std::string>& quoted = json_regions_.at(row);
            if (!quoted) quoted = nlohmann::json(Utf8(region)).dump();
            json_.append(i == 0 ? ""sv : ","sv).append(*quoted);
        }
        json_.append("]"sv);
        if (suggest_) {
            nlohmann::json suggestions = nlohmann::json::array();
            if (finding.outcome != SearchOutcome::Found) {
                for (const std::string& plate : Suggestions(table_, text, input, auto_adjust_)) {
                    suggestions.push_back(Utf8(plate));
                }
            }
            json_.append(",\"suggestions\":"sv).append(suggestions.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        }
        json_.append("}"sv);
        status_ = std::max(status_, rejected ? 2 : finding.outcome == SearchOutcome::Found ? 0 : 1);
        output_.Append(json_);
        output_.EndLine();
    }

    std::string Utf8(std::string_view gbk) {
        std::string text;
        utf8_codec().AppendFromGbk(gbk, text);
        return text;
    }

    // Appends a JSON string holding `text`; a byte sequence that is no UTF-8
    // becomes U+FFFD. Text known to be UTF-8 with nothing to escape, as plates
    // nearly always are, is quoted as it is.
    void AppendJsonString(const std::string& text, bool known_utf8) {
        const bool plain = known_utf8 && std::none_of(text.begin(), text.end(), [](char c) {
            return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
        });
        if (plain) {
            json_.append("\""sv).append(text).append("\""sv);
        } else {
            json_.append(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        }
    }

    void Fail(const char* kind, std::size_t number, const std::string& message) {
        output_.Flush();  // keep the order of results and messages on a shared terminal
        const char* end = codec_.encoding() == Encoding::Gbk ? "\r\n" : "\n";
        const std::string where = std::string(kind) + " " + std::to_string(number) + ": ";
        std::fprintf(stderr, "varnel-cli: %s%s%s", where.c_str(), message.c_str(), end);
        status_ = 2;
    }

    const TextCodec& utf8_codec() {
        if (codec_.encoding() == Encoding::Utf8) return codec_;
        if (utf8_ == nullptr) utf8_ = std::make_unique<TextCodec>(Encoding::Utf8);
        return *utf8_;
    }

    const TextCodec& codec_;
    std::unique_ptr<TextCodec> utf8_;
    bool auto_adjust_;
    Report report_;
    bool suggest_;
    PlateTable table_{std::vector<std::string>(PlateListing().begin(), PlateListing().end())};
    Output output_;
    ResultsSink results_;
    TraceSink trace_;
    SearchSink& sink_;
    std::string json_;  // the line being written
    std::vector<std::optional<std::string>> json_regions_ = std::vector<std::optional<std::string>>(table_.Count());
    std::map<std::size_t, std::optional<std::string>> json_precisions_;  // by the pass's bytes
    std::string plate_;
    int status_ = 0;
};

int UsageError(const std::string& message) {
    std::fprintf(stderr, "varnel-cli: %s\nTry 'varnel-cli --help'.\n", message.c_str());
    return 2;
}

struct Options {
    bool fixed_precision = false;
    bool trace = false;
    bool json = false;
    bool suggest = false;
    std::string csv_column, tsv_column;
    bool no_header = false;
    std::string region;
    std::string encoding = "utf-8";
    bool help = false;
    bool version = false;
    std::vector<std::string> plates;  // or, with --csv and --tsv, the table's file
    std::vector<std::string> modes;   // the mode options given
};

constexpr std::string_view kExamples =
    "\n"
    "Examples:\n"
    "  plates as arguments:          varnel-cli 沪A0001\n"
    "  each line of a GBK file:      varnel-cli -e gbk < plates.txt\n"
    "  every step of one search:     varnel-cli --trace -f 沪AM1234\n"
    "  answers added to a table:     varnel-cli --csv 车牌 cars.csv\n"
    "  one JSON object per plate:    varnel-cli --json 沪A0001 京b-123\n"
    "  the prefixes of a region:     varnel-cli --region 苏州\n"
    "  a hint for a mistyped plate:  varnel-cli --suggest 沪Ａ0O01\n"
    "\n"
    "Standard input: one plate per line; blank lines are skipped, and lines longer\n"
    "than 4096 bytes are reported and skipped.\n"
    "Tables: spreadsheet programs on Chinese Windows read CSV files as GBK unless\n"
    "they begin with a UTF-8 byte-order mark; use -e gbk for their files.\n"
    "Exit status: 0 all plates found (--region: something matched), 1 some not\n"
    "found, 2 a plate rejected, a malformed table row or a usage error, 3 standard\n"
    "input or output failed.\n";

void DescribeOptions(CLI::App& app, Options& options) {
    app.set_help_flag();  // help is written by the program itself, in the chosen encoding
    app.allow_extras();   // unknown options are reported by name below
    app.allow_windows_style_options(false);  // "/x" is a path, as everywhere else
    app.add_option("PLATE", options.plates,
                   "plates to search; without any, one plate per line of standard input; "
                   "with --csv or --tsv, the table's file");
    const char* const modes = "Modes (one at most; without any, the lines the window's results area would get)";
    app.add_flag("--trace", options.trace, "print every step of the search instead of the results")->group(modes);
    app.add_flag("--json", options.json, "JSON Lines, UTF-8: one object per plate")->group(modes);
    app.add_option("--csv", options.csv_column,
                   "read a CSV table, search the plates in COLUMN (a header's name, or with --no-header "
                   "a number from 1) and write the table back with the columns 归属地 and 查询结果 added")
        ->type_name("COLUMN")
        ->group(modes);
    app.add_option("--tsv", options.tsv_column, "the same for a tab-separated table")->type_name("COLUMN")->group(modes);
    app.add_option("--region", options.region, "list the plate prefixes whose region contains TEXT")
        ->type_name("TEXT")
        ->group(modes);
    app.add_flag("-f,--fixed-precision", options.fixed_precision,
                 "start every search at 6 bytes instead of the plate's length")
        ->group("Search");
    app.add_flag("--suggest", options.suggest,
                 "after a plate that is not found, the look-alike plates that are (full-width characters, "
                 "O for 0, I for 1, a dot after the province)")
        ->group("Search");
    app.add_flag("--no-header", options.no_header, "the table has no header row")->group("Search");
    app.add_option("-e,--encoding", options.encoding,
                   "utf-8 (default) or gbk, for arguments, input and output; with gbk every output line ends in CR LF")
        ->type_name("ENC")
        ->group("Text");
    app.add_flag("-h,--help", options.help, "show this help")->group("Information");
    app.add_flag("--version", options.version, "show the program's version")->group("Information");
}

// Reads the command line into `options`. Returns a usage error's message, or
// nothing when the command line is sound. Everything after "--" is a plate.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& arguments, Options& options) {
    const auto end_of_options = std::find(arguments.begin(), arguments.end(), "--");
    CLI::App app("Looks up where Chinese licence plates were issued.", "varnel-cli");
    DescribeOptions(app, options);
    try {
        app.parse(std::vector<std::string>(std::make_reverse_iterator(end_of_options), arguments.rend()));
    } catch (const CLI::ParseError& error) {
        return std::string(error.what());
    }
    for (const std::string& extra : app.remaining()) return "unknown option '" + extra + "'";
    // Before "--", a word that begins with "-" is an option, never a plate.
    for (const std::string& plate : options.plates) {
        if (plate.size() > 1 && plate[0] == '-') return "unknown option '" + plate + "'";
    }
    if (end_of_options != arguments.end()) options.plates.insert(options.plates.end(), end_of_options + 1, arguments.end());
    for (const char* mode : {"--trace", "--json", "--csv", "--tsv", "--region"}) {
        if (app.count(mode) > 0) options.modes.push_back(mode);
    }
    if (options.modes.size() > 1) return "options " + options.modes[0] + " and " + options.modes[1] + " exclude each other";
    const bool table = app.count("--csv") + app.count("--tsv") > 0;
    if (options.no_header && !table) return "option --no-header belongs with --csv or --tsv";
    if (table && options.plates.size() > 1) return "--csv and --tsv read one table";
    if (options.suggest && (table || app.count("--region") > 0)) return "option --suggest belongs with plates";
    if (app.count("--region") > 0 && options.region.empty()) return "option --region needs a text";
    return std::nullopt;
}

std::optional<Encoding> EncodingNamed(const std::string& name) {
    if (name == "utf-8" || name == "UTF-8" || name == "utf8") return Encoding::Utf8;
    if (name == "gbk" || name == "GBK") return Encoding::Gbk;
    return std::nullopt;
}

std::string HelpText() {
    Options unused;
    CLI::App app("Looks up where Chinese licence plates were issued.", "varnel-cli");
    DescribeOptions(app, unused);
    std::string text = app.help();
    // The formatter leaves two blank lines after each group; one is enough.
    for (std::size_t at; (at = text.find("\n\n\n")) != std::string::npos;) text.erase(at, 1);
    return text + std::string(kExamples);
}

// The key and region of every row whose region holds `gbk_text`, in table order.
int SearchRegions(std::string_view gbk_text, Output& output) {
    const PlateTable table(std::vector<std::string>(PlateListing().begin(), PlateListing().end()));
    const std::vector<std::size_t> rows = RowsWithRegionContaining(table, gbk_text);
    for (std::size_t row : rows) {
        const std::string_view text = table.Row(row);
        const std::size_t comma = text.find(',');
        output.AppendGbk(text.substr(0, comma));
        output.Append("\t");
        output.AppendGbk(text.substr(comma + 1));
        output.EndLine();
    }
    output.Flush();
    return rows.empty() ? 1 : 0;
}

int SearchTableFrom(const Options& options, const TextCodec& codec, const TextCodec& argument_codec) {
    TableSearch search;
    const bool csv = !options.modes.empty() && options.modes[0] == "--csv";
    search.delimiter = csv ? ',' : '\t';
    const std::string& column = csv ? options.csv_column : options.tsv_column;
    search.header = !options.no_header;
    search.auto_adjust = !options.fixed_precision;
    if (search.header) {
        if (!argument_codec.ToGbk(column, search.column_gbk)) return UsageError("the column name is not valid text");
    } else {
        if (column.empty() || column.find_first_not_of("0123456789") != std::string::npos || column.size() > 6 ||
            std::stoul(column) == 0) {
            return UsageError("with --no-header, COLUMN is a number from 1");
        }
        search.column = std::stoul(column);
    }
    std::FILE* in = stdin;
    if (!options.plates.empty()) {
        in = OpenForReading(options.plates[0]);
        if (in == nullptr) {
            std::fprintf(stderr, "varnel-cli: cannot open '%s': %s\n", options.plates[0].c_str(), std::strerror(errno));
            return 2;
        }
    }
    const PlateTable table(std::vector<std::string>(PlateListing().begin(), PlateListing().end()));
    Output output(codec, {});
    const int status = SearchTable(in, search, codec, table, output);
    if (in != stdin) std::fclose(in);
    return status;
}

int Execute(int argc, char** argv) {
    UseBinaryStreams();
    const CommandLine line = ReadCommandLine(argc, argv);
    Options options;
    if (const auto error = ParseCommandLine(line.arguments, options)) return UsageError(*error);
    const std::optional<Encoding> encoding = EncodingNamed(options.encoding);
    if (!encoding) return UsageError("unknown encoding '" + options.encoding + "' (use utf-8 or gbk)");

    const TextCodec codec(*encoding);
    const std::string_view line_end = codec.encoding() == Encoding::Gbk ? "\r\n" : "\n";
    if (options.help || options.version) {
        Output output(codec, line_end);
        output.Text(options.help ? HelpText() : "varnel-cli 2.00\n");
        output.Flush();
        return 0;
    }
    const std::string mode = options.modes.empty() ? "" : options.modes[0];
    std::unique_ptr<TextCodec> utf8;
    const TextCodec& argument_codec = line.utf8 && codec.encoding() != Encoding::Utf8
                                          ? *(utf8 = std::make_unique<TextCodec>(Encoding::Utf8))
                                          : codec;
    if (mode == "--region") {
        std::string text;
        if (!argument_codec.ToGbk(options.region, text)) return UsageError("the region text is not valid text");
        Output output(codec, line_end);
        return SearchRegions(text, output);
    }
    if (mode == "--csv" || mode == "--tsv") return SearchTableFrom(options, codec, argument_codec);

    const Report report = mode == "--trace" ? Report::Trace : mode == "--json" ? Report::Json : Report::Results;
    Run run(codec, !options.fixed_precision, report, options.suggest);
    if (options.plates.empty()) {
        run.SearchLines(stdin);
    } else {
        run.SearchArguments(options.plates, line.utf8);
    }
    return run.Finish();
}

int Main(int argc, char** argv) {
    try {
        return Execute(argc, argv);
    } catch (const IoError& error) {
        if (!error.message.empty()) std::fprintf(stderr, "varnel-cli: %s\n", error.message.c_str());
        return 3;
    }
}

}  // namespace
}  // namespace varnel::cli

int main(int argc, char** argv) { return varnel::cli::Main(argc, argv); }
