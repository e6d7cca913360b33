#include "results_transcript.h"

#include "forms/files.h"

namespace varnel {

void ResultsTranscript::AppendLine(std::string_view gbk_line) {
    std::string added;
    added.reserve(gbk_line.size() + 2);
    if (area_.LastLineEmpty()) {
        added.append(gbk_line).append("\r\n");
    } else {
        added.append("\r\n").append(gbk_line);
    }
    area_.AppendText(added);
}

void ResultsTranscript::SaveToFile(const std::string& gbk_path) const { forms::WriteWholeFile(gbk_path, Text()); }

}  // namespace varnel
