// varnel-cli: looks up the region of licence plates given as arguments or, one
// per line, on standard input, with the same search as the window program.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/plate_search.h"
#include "platform.h"
#include "text_codec.h"

namespace varnel::cli {
namespace {

constexpr std::string_view kRejected = "请正确输入您要查找车牌号码（如：沪A0001）";
constexpr std::size_t kFlushSize = 1 << 20;
// No plate is near this long; longer input lines are skipped unread.
constexpr std::size_t kLongestLine = 4096;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Standard input or output failed: the program stops at once with exit status 3.
// A closed pipe carries no message, as with cat and grep.
struct IoError {
    std::string message;
};

IoError ReadError() { return {std::string("cannot read input: ") + std::strerror(errno)}; }

IoError WriteError() {
    if (WriteFailedOnClosedPipe()) return {};
    return {std::string("cannot write output: ") + std::strerror(errno)};
}

// Collects the output and writes it in large blocks.
class Output {
public:
    explicit Output(const TextCodec& codec) : codec_(codec) { buffer_.reserve(2 * kFlushSize); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Text already in the console's encoding.
    void Append(std::string_view text) { buffer_.append(text); }
    void AppendGbk(std::string_view gbk_text) { codec_.AppendFromGbk(gbk_text, buffer_); }
    void EndLine() {
        buffer_.append(line_end_);
        if (buffer_.size() >= kFlushSize) Flush();
    }
    void Line(std::string_view tag, std::string_view gbk_text) {
        Append(tag);
        AppendGbk(gbk_text);
        EndLine();
    }
    // Writes GBK `text` whose lines end in LF, with the console's line ends.
    void Text(std::string_view gbk_text) {
        for (std::size_t start = 0; start < gbk_text.size();) {
            const std::size_t end = std::min(gbk_text.find('\n', start), gbk_text.size());
            Line({}, gbk_text.substr(start, end - start));
            start = end + 1;
        }
    }
    // Throws IoError when the output cannot be written.
    void Flush() {
        errno = 0;
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size() || std::fflush(stdout) != 0) {
            throw WriteError();
        }
        buffer_.clear();
    }

private:
    const TextCodec& codec_;
    const std::string_view line_end_ = codec_.encoding() == Encoding::Gbk ? "\r\n" : "\n";
    std::string buffer_;
};

// Prints the lines that the results area would receive. Fixed texts are
// converted once: a row's region when first found, and the texts around the
// plate in the heading and not-found lines, so that per plate only the plate's
// own bytes are converted.
class ResultsSink : public SearchSink {
public:
    ResultsSink(Output& output, const TextCodec& codec, std::size_t rows)
        : output_(output), codec_(codec), regions_(rows),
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
        std::optional<std::string>& text = regions_.at(row);
        if (!text) text = Converted(region);
        output_.Append(*text);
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
    std::vector<std::optional<std::string>> regions_;  // by row, converted when first found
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

class Run {
public:
    Run(const TextCodec& codec, bool auto_adjust, bool trace)
        : codec_(codec), auto_adjust_(auto_adjust), output_(codec), results_(output_, codec, table_.Count()),
          trace_(output_),
          sink_(trace ? static_cast<SearchSink&>(trace_) : results_) {}

    // Messages name the text as `kind` `number`: "argument 2", "line 7".
    void Search(std::string_view text, bool text_is_utf8, const char* kind, std::size_t number) {
        const TextCodec& input = text_is_utf8 ? utf8_codec() : codec_;
        if (!input.ToGbk(text, plate_)) {
            Fail(kind, number,
                 input.encoding() == Encoding::Gbk ? "not valid GBK text"
                                                   : "not valid UTF-8 text, or a character outside GBK");
            return;
        }
        switch (SearchPlate(table_, plate_, auto_adjust_, sink_)) {
            case SearchOutcome::Found: break;
            case SearchOutcome::NotFound: status_ = std::max(status_, 1); break;
            case SearchOutcome::Rejected: {
                std::string message;
                codec_.AppendFromGbk(kRejected, message);
                Fail(kind, number, message);
                break;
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
        char block[1 << 16];
        std::size_t got;
        errno = 0;
        while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
            for (std::size_t start = 0; start < got;) {
                const auto* newline = static_cast<const char*>(std::memchr(block + start, '\n', got - start));
                const std::size_t end = newline == nullptr ? got : newline - block;
                if (!overlong && line.size() + (end - start) > kLongestLine) {
                    overlong = true;
                    line.clear();
                }
                if (!overlong) line.append(block + start, end - start);
                if (newline == nullptr) break;
                SearchLine(line, overlong, ++number);
                line.clear();
                overlong = false;
                start = end + 1;
            }
        }
        if (std::ferror(in)) throw ReadError();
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
    PlateTable table_{std::vector<std::string>(PlateListing().begin(), PlateListing().end())};
    Output output_;
    ResultsSink results_;
    TraceSink trace_;
    SearchSink& sink_;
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
    std::string encoding = "utf-8";
    bool help = false;
    bool version = false;
    std::vector<std::string> plates;
};

constexpr std::string_view kExamples =
    "\n"
    "Examples:\n"
    "  varnel-cli 沪A0001                  search plates given as arguments\n"
    "  varnel-cli -e gbk < plates.txt      search each line of a GBK file\n"
    "  varnel-cli --trace -f 沪AM1234       show every step of one search\n"
    "\n"
    "\n"
    "Standard input: one plate per line; blank lines are skipped, and lines longer\n"
    "than 4096 bytes are reported and skipped.\n"
    "Exit status: 0 all plates found, 1 some not found, 2 a plate rejected or a usage\n"
    "error, 3 standard input or output failed.\n";

void DescribeOptions(CLI::App& app, Options& options) {
    app.set_help_flag();  // help is written by the program itself, in the chosen encoding
    app.allow_extras();   // unknown options are reported by name below
    app.add_option("PLATE", options.plates, "plates to search; without any, one plate per line of standard input");
    app.add_flag("-f,--fixed-precision", options.fixed_precision,
                 "start every search at 6 bytes instead of the plate's length")
        ->group("Search");
    app.add_flag("--trace", options.trace, "print every step of the search instead of the results")->group("Search");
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
    } catch (const CLI::ArgumentMismatch&) {
        return "option -e/--encoding needs an encoding (utf-8 or gbk)";
    } catch (const CLI::ParseError& error) {
        return std::string(error.what());
    }
    for (const std::string& extra : app.remaining()) return "unknown option '" + extra + "'";
    // Before "--", a word that begins with "-" is an option, never a plate.
    for (const std::string& plate : options.plates) {
        if (plate.size() > 1 && plate[0] == '-') return "unknown option '" + plate + "'";
    }
    if (end_of_options != arguments.end()) options.plates.insert(options.plates.end(), end_of_options + 1, arguments.end());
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

int Execute(int argc, char** argv) {
    UseBinaryStreams();
    const CommandLine line = ReadCommandLine(argc, argv);
    Options options;
    if (const auto error = ParseCommandLine(line.arguments, options)) return UsageError(*error);
    const std::optional<Encoding> encoding = EncodingNamed(options.encoding);
    if (!encoding) return UsageError("unknown encoding '" + options.encoding + "' (use utf-8 or gbk)");

    const TextCodec codec(*encoding);
    if (options.help || options.version) {
        Output output(codec);
        output.Text(options.help ? HelpText() : "varnel-cli 2.00\n");
        output.Flush();
        return 0;
    }
    Run run(codec, !options.fixed_precision, options.trace);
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
