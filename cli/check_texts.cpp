// SPDX-License-Identifier: Apache-2.0
#include "check_texts.h"

namespace varnel::cli {

CheckTexts::Texts& CheckTexts::For(const PlateCheck& check) {
    const auto [it, added] = texts_.try_emplace(check);
    Texts& texts = it->second;
    if (added) {
        texts.verdict = Converted(CheckVerdict(check));
        texts.kind = Converted(KindText(check));
        texts.column = Converted(ValidityText(check));
    }
    return texts;
}

std::string CheckTexts::Converted(std::string_view gbk) const {
    std::string text;
    codec_.AppendFromGbk(gbk, text);
    return text;
}

const std::string& CheckTexts::Verdict(const PlateCheck& check) { return For(check).verdict; }
const std::string& CheckTexts::Kind(const PlateCheck& check) { return For(check).kind; }
const std::string& CheckTexts::Column(const PlateCheck& check) { return For(check).column; }

}  // namespace varnel::cli
