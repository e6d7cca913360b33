// SPDX-License-Identifier: Apache-2.0
#include "text_json.h"

#include <cstdio>

namespace varnel {
namespace {

using namespace std::string_view_literals;

void AppendPosition(std::string& json, const TextPosition& at) {
    json.append("\"line\":"sv).append(std::to_string(at.line));
    json.append(",\"column\":"sv).append(std::to_string(at.column));
    json.append(",\"start\":"sv).append(std::to_string(at.start));
    json.append(",\"end\":"sv).append(std::to_string(at.end));
}

void AppendTextAndPlate(std::string& json, const PlateInText& plate, const GbkCodec& codec) {
    json.append(",\"text\":"sv);
    AppendJsonString(json, plate.text);
    std::string utf8;
    codec.AppendUtf8(plate.plate, utf8);
    json.append(",\"plate\":"sv);
    AppendJsonString(json, utf8);
}

}  // namespace

void AppendJsonString(std::string& json, std::string_view text) {
    json.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json.push_back('\\');
            json.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json.append(escaped);
        } else {
            json.push_back(c);
        }
    }
    json.push_back('"');
}

void AppendPlateInText(std::string& json, const TextPosition& at, const PlateInText& plate, const GbkCodec& codec) {
    AppendPosition(json, at);
    AppendTextAndPlate(json, plate, codec);
}

void AppendRedactionLogLine(std::string& json, const TextPosition& at, const Replacement& replacement,
                            RedactStyle style, bool with_plate, const GbkCodec& codec) {
    json.push_back('{');
    AppendPosition(json, at);
    if (with_plate) AppendTextAndPlate(json, replacement.plate, codec);
    json.append(",\"valid\":"sv).append(replacement.plate.check.valid ? "true"sv : "false"sv);
    json.append(",\"style\":\""sv).append(RedactStyleName(style)).append("\""sv);
    json.append(",\"token\":"sv);
    AppendJsonString(json, replacement.token);
    json.push_back('}');
}

}  // namespace varnel
