// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "lookup/answer.h"

namespace varnel::cli {
namespace {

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
    "  what a code means today:      varnel-cli --today 鄂F12345\n"
    "  codes by today's names:       varnel-cli --region 襄阳 --today\n"
    "  whether a plate can be real:  varnel-cli --check 粤BD12345 京A1234警\n"
    "  its type as a camera saw it:  varnel-cli --check --color 绿 粤BD12345\n"
    "  today's places as a table:    varnel-cli --list-today csv > today.csv\n"
    "  every plate in a text:        varnel-cli --extract --check < notes.txt\n"
    "  readings repaired:            varnel-cli --repair --json < readings.jsonl\n"
    "  plates masked in a text:      varnel-cli --redact < notes.txt > masked.txt\n"
    "  pseudonyms, and a log:        varnel-cli --redact=hash --key-file key --redact-log log.jsonl notes.txt\n"
    "  newer data of today's places: varnel-cli --data today.txt --today 鲁S12345\n"
    "\n"
    "Standard input: one plate per line; blank lines are skipped, and lines longer\n"
    "than LONGEST bytes are reported and skipped. Each line is answered as soon as it\n"
    "has come. Input that starts with a byte-order mark -e contradicts (UTF-16, or\n"
    "UTF-8 read with -e gbk) is refused.\n"
    "Tables: spreadsheet programs on Chinese Windows read CSV files as GBK unless\n"
    "they begin with a UTF-8 byte-order mark; use -e gbk for their files. A row may\n"
    "hold at most 1 MiB.\n"
    "Text (--extract): each line is scanned for plates on its own, so a plate\n"
    "broken across lines is not found; a line may hold at most 1 MiB.\n"
    "Redaction (--redact): every other byte of the text stays as it was. mask keeps\n"
    "the first character, a province's office letter and the last two characters\n"
    "(沪A12345 becomes 沪A***45, 使224009 使****09, 224578使 *****8使); tag writes\n"
    "the token instead; hash writes 车牌# and 12 hex digits of the HMAC-SHA-256 of\n"
    "the plate as the check reads it (沪a-12345 as 沪A12345), under the key of\n"
    "--key-file (the file's bytes without a final line end) or of the environment\n"
    "variable VARNEL_REDACT_KEY: at least 16 bytes, never written anywhere. A line\n"
    "that is no valid text in the encoding, or holds more than 1 MiB, ends the run\n"
    "with exit status 2: the output then ends before that line.\n"
    "Repair (--repair): each line is a JSON value, a reading as a string, or\n"
    "{\"reading\": \"...\", \"confidence\": [...]}, or {\"alternatives\": [...]} with\n"
    "each place's [character, probability] pairs; spoken and typed forms\n"
    "(鄂a七l六二u) are read as a plate's (鄂A7L62U). A bad line is told on standard\n"
    "error with its number, and the rest go on.\n"
    "Today's places (--data, VARNEL_DATA): every bad line of the file is told on\n"
    "standard error with its number, and nothing is answered.\n"
    "Exit status: 0 all plates found (--region: something matched; --extract: some\n"
    "plate found; --redact: the whole text written; --repair: every reading has a\n"
    "candidate), 1 some not found (--extract: none; --repair: some reading has no\n"
    "candidate), 2 a plate rejected (--repair: a bad line), a malformed table\n"
    "row, a text line over 1 MiB (with --redact, or that is no valid text), a file\n"
    "that cannot be opened, a bad file of today's places, a missing or short key or\n"
    "a usage error (with --check --strict: an invalid plate too), 3 standard\n"
    "input or output failed (or the log of --redact-log).\n";

void DescribeOptions(CLI::App& app, Options& options) {
    app.set_help_flag();  // help is written by the program itself, in the chosen encoding
    app.allow_extras();   // unknown options are reported by name below
    app.allow_windows_style_options(false);  // "/x" is a path, as everywhere else
    app.add_option("PLATE", options.plates,
                   "plates to search; without any, one plate per line of standard input; "
                   "with --csv, --tsv, --extract or --redact, the file to read");
    const char* const modes = "Modes (one at most; without any, the lines the window's results area would get)";
    app.add_flag("--trace", options.trace, "print every step of the search instead of the results")->group(modes);
    app.add_flag("--json", options.json, "JSON Lines, UTF-8: one object per plate")->group(modes);
    app.add_option("--csv", options.csv_column,
                   "read a CSV table, search the plates in COLUMN (a header's name, or with --no-header "
                   "a number from 1) and write the table back with the columns 归属地 and 查询结果 added")
        ->type_name("COLUMN")
        ->group(modes);
    app.add_option("--tsv", options.tsv_column, "the same for a tab-separated table")->type_name("COLUMN")->group(modes);
    app.add_flag("--extract", options.extract,
                 "find every plate in free text (standard input, a file, or with --csv or --tsv the cells of "
                 "COLUMN): a line \"LINE:COLUMN<TAB>text as written<TAB>plate\" each, with --json an object "
                 "each, in a table the columns 车牌 and 归属地")
        ->group(modes);
    app.add_flag("--repair", options.repair,
                 "repair readings of a camera or a speech recogniser (standard input or a file, JSON Lines: a "
                 "string, or {\"reading\", \"confidence\"} or {\"alternatives\"} each) into the valid plates "
                 "they most likely were, best first, with scores: table rows each, with --json an object each")
        ->group(modes);
    app.add_option("--redact", options.redact,
                   "copy free text (standard input or a file) to standard output with each plate replaced, "
                   "in the style that --redact=STYLE names: mask (the default), tag or hash")
        ->type_name("")
        ->group(modes);
    app.add_option("--region", options.region, "list the plate prefixes whose region contains TEXT")
        ->type_name("TEXT")
        ->group(modes);
    app.add_option("--list-today", options.list_today,
                   "write the table of today's places, one row per code: csv (UTF-8 with a byte-order mark, "
                   "or with -e gbk GBK), tsv, or json (JSON Lines); the columns 代号, 省份, 地市, 今日归属地, "
                   "区划代码, 状态, 变更, 来源 and 考证")
        ->type_name("FORMAT")
        ->group(modes);
    app.add_flag("-f,--fixed-precision", options.fixed_precision,
                 "start every search at 6 bytes instead of the plate's length")
        ->group("Search");
    app.add_flag("--suggest", options.suggest,
                 "after a plate that is not valid and found as it is, up to three plates it may have been, "
                 "with the characters changed: typing's slips (full-width characters, O for 0, I for 1, a dot "
                 "after the province) and a camera's (0/O/D/Q, 1/I, 8/B, 5/S, 2/Z, 6/G, 沪/泸, 京/景, 皖/晥)")
        ->group("Search");
    app.add_flag("--today", options.today,
                 "also tell each plate's place today, from the dated table of today's places (a line, a JSON "
                 "object, or the column 今日归属地); with --region, also find codes by today's and former names")
        ->group("Search");
    app.add_flag("--check", options.check,
                 "also check each whole plate: valid or not, of which kind, and why not (a line, a JSON "
                 "object, or the columns 号牌类型 and 校验); a suggestion must then make a valid plate")
        ->group("Search");
    app.add_flag("--strict", options.strict, "with --check, an invalid plate makes the exit status at least 2")
        ->group("Search");
    app.add_flag("--types", options.types,
                 "also tell each plate's types, the codes of the public-security code list (号牌种类, GA 24.7: 01 "
                 "大型汽车号牌, 02 小型汽车号牌, …) its text allows, best first (a line, a JSON list, or the column "
                 "号牌种类); in a table with a header, a column 颜色 or color gives each row's colour")
        ->group("Search");
    app.add_option("--color", options.color,
                   "the colour every plate was seen in, which settles its type and which --check says the text "
                   "contradicts: 蓝, 黄, 白, 黑, 绿 (small new-energy) or 黄绿 (large new-energy), perhaps with 牌 "
                   "or 色 and 单层 or 双层 (黄牌双层), or blue, yellow, white, black, green or yellow-green; "
                   "implies --types")
        ->type_name("COLOUR")
        ->group("Search");
    app.add_option("--province", options.province,
                   "with --repair, the province (粤) or code (粤B) most likely at the reader: a reading without a "
                   "province gets it rather than each province whose codes fit")
        ->type_name("HINT")
        ->group("Search");
    app.add_option("--data", options.data,
                   "today's places from FILE instead of the built-in table, for every mode: a file in the "
                   "format of the source's lookup/today.txt (UTF-8, TAB-separated), checked whole before "
                   "anything is answered; the environment variable VARNEL_DATA names one too, and --data wins")
        ->type_name("FILE")
        ->group("Search");
    app.add_flag("--no-header", options.no_header, "the table has no header row")->group("Search");
    const char* const redaction = "Redaction";
    app.add_option("--redact-token", options.redact_token, "with --redact=tag, the token a plate becomes (default 〔车牌〕)")
        ->type_name("TEXT")
        ->group(redaction);
    app.add_option("--key-file", options.key_file,
                   "with --redact=hash, the key, read from FILE (else from the environment variable "
                   "VARNEL_REDACT_KEY)")
        ->type_name("FILE")
        ->group(redaction);
    app.add_flag("--redact-valid-only", options.redact_valid_only,
                 "replace only the plates the check finds valid; without it, every plate found, valid or not")
        ->group(redaction);
    app.add_option("--redact-log", options.redact_log,
                   "write to FILE a JSON Lines object for each plate replaced: its line, column, start and end "
                   "byte offsets, whether it is valid, the style and the token; never the plate itself")
        ->type_name("FILE")
        ->group(redaction);
    app.add_flag("--redact-log-plates", options.redact_log_plates,
                 "with --redact-log, write the plate too: its text as written and as the check reads it")
        ->group(redaction);
    app.add_option("-e,--encoding", options.encoding,
                   "utf-8 (default) or gbk, for arguments, input and output; with gbk every output line ends in CR LF")
        ->type_name("ENC")
        ->group("Text");
    app.add_flag("-h,--help", options.help, "show this help")->group("Information");
    app.add_flag("--version", options.version, "show the program's version")->group("Information");
}

// What is wrong with the options of --redact, or nothing.
std::optional<std::string> RedactionError(const CLI::App& app, const Options& options) {
    const bool redact = options.mode == "--redact";
    if (redact) {
        if (options.redact != "mask" && options.redact != "tag" && options.redact != "hash") {
            return "option --redact takes mask, tag or hash, as --redact=STYLE";
        }
        if (options.extract || options.suggest || options.today || options.check || options.fixed_precision) {
            return "option --redact takes no search option: --extract, --suggest, --today, --check and -f "
                   "belong with plates";
        }
        if (options.plates.size() > 1) return "--redact reads one text";
    }
    if (app.count("--redact-token") > 0) {
        if (options.redact != "tag") return "option --redact-token belongs with --redact=tag";
        if (options.redact_token.empty()) return "option --redact-token needs a text";
    }
    if (app.count("--key-file") > 0 && options.redact != "hash") return "option --key-file belongs with --redact=hash";
    if (options.redact_valid_only && !redact) return "option --redact-valid-only belongs with --redact";
    if (app.count("--redact-log") > 0 && !redact) return "option --redact-log belongs with --redact";
    if (options.redact_log_plates && app.count("--redact-log") == 0) {
        return "option --redact-log-plates belongs with --redact-log";
    }
    return std::nullopt;
}

// What is wrong with the options of --repair, or nothing.
std::optional<std::string> RepairError(const CLI::App& app, const Options& options) {
    if (app.count("--province") > 0 && !options.repair) return "option --province belongs with --repair";
    if (!options.repair) return std::nullopt;
    if (!options.mode.empty() && options.mode != "--json") return "options --repair and " + options.mode + " exclude each other";
    if (options.extract || options.suggest || options.today || options.check || options.fixed_precision) {
        return "option --repair takes no search option: its candidates always have today's place and the check";
    }
    if (options.plates.size() > 1) return "--repair reads one file of readings";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ParseCommandLine(const std::vector<std::string>& arguments, Options& options) {
    const auto end_of_options = std::find(arguments.begin(), arguments.end(), "--");
    CLI::App app("Looks up where Chinese licence plates were issued.", "varnel-cli");
    DescribeOptions(app, options);
    // --redact's style is optional and given only as --redact=STYLE, so that
    // the word after a bare --redact stays the file to read.
    std::vector<std::string> reversed(std::make_reverse_iterator(end_of_options), arguments.rend());
    std::replace(reversed.begin(), reversed.end(), std::string("--redact"), std::string("--redact=mask"));
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        return std::string(error.what());
    }
    for (const std::string& extra : app.remaining()) return "unknown option '" + extra + "'";
    // Before "--", a word that begins with "-" is an option, never a plate.
    for (const std::string& plate : options.plates) {
        if (plate.size() > 1 && plate[0] == '-') return "unknown option '" + plate + "'";
    }
    if (end_of_options != arguments.end()) options.plates.insert(options.plates.end(), end_of_options + 1, arguments.end());
    for (const char* mode : {"--trace", "--json", "--csv", "--tsv", "--region", "--list-today", "--redact"}) {
        if (app.count(mode) == 0) continue;
        if (!options.mode.empty()) return "options " + options.mode + " and " + mode + " exclude each other";
        options.mode = mode;
    }
    const bool table = app.count("--csv") + app.count("--tsv") > 0;
    if (options.no_header && !table) return "option --no-header belongs with --csv or --tsv";
    if (table && options.plates.size() > 1) return "--csv and --tsv read one table";
    if (options.extract && (options.mode == "--trace" || options.mode == "--region")) {
        return "options --extract and " + options.mode + " exclude each other";
    }
    if (options.extract && options.plates.size() > 1) return "--extract reads one text";
    if (options.suggest && (table || options.extract || app.count("--region") > 0)) {
        return "option --suggest belongs with plates";
    }
    if (app.count("--region") > 0 && options.region.empty()) return "option --region needs a text";
    if (options.mode == "--list-today") {
        if (options.list_today != "csv" && options.list_today != "tsv" && options.list_today != "json") {
            return "option --list-today takes csv, tsv or json";
        }
        if (!options.plates.empty() || options.extract || options.suggest || options.today || options.check ||
            options.fixed_precision || options.no_header) {
            return "option --list-today takes no plates and no other option but -e and --data";
        }
    }
    if (const auto error = RedactionError(app, options)) return error;
    if (const auto error = RepairError(app, options)) return error;
    if (options.today && options.mode == "--trace") return "options --today and --trace exclude each other";
    if (options.check && options.mode == "--trace") return "options --check and --trace exclude each other";
    if (options.check && options.mode == "--region") return "option --check belongs with plates and tables";
    if (options.strict && !options.check) return "option --strict belongs with --check";
    if (app.count("--color") > 0 && options.color.empty()) return "option --color needs a colour";
    if (app.count("--color") > 0) options.types = true;
    if (options.types && (options.extract || (!options.mode.empty() && options.mode != "--json" && !table))) {
        return "options --types and --color belong with plates and tables";
    }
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
    // The engine's limit of an entry, which the console program does not hold itself.
    std::string examples(kExamples);
    const std::string_view longest = "LONGEST";
    examples.replace(examples.find(longest), longest.size(), std::to_string(kLongestEntry));
    return text + examples;
}


}  // namespace varnel::cli
