// varnel-cli: looks up the region of licence plates given as arguments or, one
// per line, on standard input, with the same search as the window program.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "lookup/plate_search.h"
#include "platform.h"
#include "text_codec.h"

namespace varnel::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: varnel-cli [options] [PLATE ...]\n"
    "Looks up where Chinese licence plates were issued. Without PLATE, reads one\n"
    "plate per line from standard input.\n"
    "\n"
    "Options:\n"
    "  -f, --fixed-precision  start every search at 6 bytes instead of the plate's length\n"
    "  -e, --encoding ENC     utf-8 (default) or gbk, for arguments, input and output;\n"
    "                         with gbk every output line ends in CR LF\n"
    "      --trace            print every step of the search instead of the results\n"
    "  -h, --help             show this help\n"
    "      --                 end of options\n"
    "\n"
    "Exit status: 0 all plates found, 1 some not found, 2 a plate rejected or a usage error.\n";

constexpr std::string_view kRejected = "请正确输入您要查找车牌号码（如：沪A0001）";
constexpr std::size_t kFlushSize = 1 << 16;

// Collects the output and writes it in large blocks.
class Output {
public:
    explicit Output(const TextCodec& codec) : codec_(codec) { buffer_.reserve(2 * kFlushSize); }
    ~Output() { Flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Line(std::string_view tag, std::string_view gbk_text) {
        buffer_.append(tag);
        codec_.AppendFromGbk(gbk_text, buffer_);
        buffer_.append(codec_.encoding() == Encoding::Gbk ? "\r\n" : "\n");
        if (buffer_.size() >= kFlushSize) Flush();
    }
    void Flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
        std::fflush(stdout);
        buffer_.clear();
    }

private:
    const TextCodec& codec_;
    std::string buffer_;
};

// Prints the lines that the results area would receive.
class ResultsSink : public SearchSink {
public:
    explicit ResultsSink(Output& output) : output_(output) {}
    void AppendLine(std::string_view line) override { output_.Line({}, line); }
    void ShowPrecision(std::string_view) override {}
    void SetBusy(bool) override {}

private:
    Output& output_;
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
        : codec_(codec), auto_adjust_(auto_adjust), output_(codec), results_(output_), trace_(output_),
          sink_(trace ? static_cast<SearchSink&>(trace_) : results_) {}

    // `where` names the input line in messages; empty for an argument.
    void Search(std::string_view text, bool text_is_utf8, const std::string& where) {
        const TextCodec& input = text_is_utf8 ? utf8_codec() : codec_;
        if (!input.ToGbk(text, plate_)) {
            Fail(where + (input.encoding() == Encoding::Gbk ? "not valid GBK text"
                                                             : "not valid UTF-8 text, or a character outside GBK"));
            return;
        }
        switch (SearchPlate(table_, plate_, auto_adjust_, sink_)) {
            case SearchOutcome::Found: break;
            case SearchOutcome::NotFound: status_ = std::max(status_, 1); break;
            case SearchOutcome::Rejected: {
                std::string message = where;
                codec_.AppendFromGbk(kRejected, message);
                Fail(message);
                break;
            }
        }
    }

    void SearchLines(std::FILE* in) {
        std::string pending;
        char block[1 << 16];
        std::size_t number = 0;
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
            pending.append(block, got);
            std::size_t start = 0;
            for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
                SearchLine(std::string_view(pending).substr(start, end - start), ++number);
            }
            pending.erase(0, start);
        }
        if (!pending.empty()) SearchLine(pending, ++number);
    }

    int Finish() {
        output_.Flush();
        return status_;
    }

private:
    void SearchLine(std::string_view line, std::size_t number) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Search(line, false, "line " + std::to_string(number) + ": ");
    }

    void Fail(const std::string& message) {
        output_.Flush();  // keep the order of results and messages on a shared terminal
        std::fprintf(stderr, "varnel-cli: %s\n", message.c_str());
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

int Main(int argc, char** argv) {
    UseBinaryStreams();
    const CommandLine line = ReadCommandLine(argc, argv);
    bool auto_adjust = true;
    bool trace = false;
    Encoding encoding = Encoding::Utf8;
    std::size_t first_plate = line.arguments.size();
    for (std::size_t i = 0; i < line.arguments.size(); ++i) {
        const std::string& arg = line.arguments[i];
        if (arg == "--") {
            first_plate = i + 1;
            break;
        }
        if (arg == "-h" || arg == "--help") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            return 0;
        }
        if (arg == "-f" || arg == "--fixed-precision") {
            auto_adjust = false;
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "-e" || arg == "--encoding" || arg.rfind("--encoding=", 0) == 0) {
            std::string value;
            if (arg.rfind("--encoding=", 0) == 0) {
                value = arg.substr(std::strlen("--encoding="));
            } else if (i + 1 < line.arguments.size()) {
                value = line.arguments[++i];
            } else {
                return UsageError("option " + arg + " needs an encoding (utf-8 or gbk)");
            }
            if (value == "utf-8" || value == "UTF-8" || value == "utf8") {
                encoding = Encoding::Utf8;
            } else if (value == "gbk" || value == "GBK") {
                encoding = Encoding::Gbk;
            } else {
                return UsageError("unknown encoding '" + value + "' (use utf-8 or gbk)");
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option '" + arg + "'");
        } else {
            first_plate = i;
            break;
        }
    }

    const TextCodec codec(encoding);
    Run run(codec, auto_adjust, trace);
    if (first_plate == line.arguments.size()) {
        run.SearchLines(stdin);
    } else {
        for (std::size_t i = first_plate; i < line.arguments.size(); ++i) {
            run.Search(line.arguments[i], line.utf8, {});
        }
    }
    return run.Finish();
}

}  // namespace
}  // namespace varnel::cli

int main(int argc, char** argv) { return varnel::cli::Main(argc, argv); }
