// SPDX-License-Identifier: Apache-2.0
#pragma once
// The whole-plate check's answers as the console modes write them. Plates fall
// into few distinct answers, so each answer's text is made once, when first met.

#include <string>
#include <unordered_map>

#include "lookup/plate_check.h"
#include "text_codec.h"

namespace varnel::cli {

class CheckTexts {
public:
    explicit CheckTexts(const TextCodec& codec) : codec_(codec) {}

    // After "号牌校验：": "有效，…" or "无效，…", in the console's encoding.
    const std::string& Verdict(const PlateCheck& check);
    // The kind with its energy, and "有效" or "无效，" and why: the table's two columns.
    const std::string& Kind(const PlateCheck& check);
    const std::string& Column(const PlateCheck& check);

private:
    struct Texts {
        std::string verdict, kind, column;
    };
    Texts& For(const PlateCheck& check);
    std::string Converted(std::string_view gbk) const;

    const TextCodec& codec_;
    std::unordered_map<PlateCheck, Texts, PlateCheckHash> texts_;
};

}  // namespace varnel::cli
