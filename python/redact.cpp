// SPDX-License-Identifier: Apache-2.0
#include "redact.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/keyed_hash.h"
#include "lookup/plate_redactor.h"
#include "module_support.h"

namespace varnel::python {
namespace {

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

}  // namespace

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

py::list RedactMany(const py::list& texts, const std::string& style, py::handle key, py::handle token,
                    bool valid_only) {
    const RedactRules rules = RulesOf(style, key, token, valid_only);
    const std::size_t count = texts.size();
    std::vector<std::optional<std::string_view>> utf8(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (PyUnicode_Check(texts[i].ptr())) utf8[i] = Utf8OfNamed(texts[i], [i] { return "text " + std::to_string(i); });
    }
    std::vector<std::string> redacted(count);
    {
        // Each thread a share of the texts, with a redactor (and keyed hash) of its own.
        py::gil_scoped_release unlocked;
        const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 64);
        const std::size_t share = (count + threads - 1) / threads;
        std::vector<std::exception_ptr> failures(threads);
        std::vector<std::thread> running;
        for (std::size_t t = 0; t < threads && t * share < count; ++t) {
            running.emplace_back([&, t] {
                try {
                    PlateRedactor redactor(TheEngine(), rules);
                    for (std::size_t i = t * share; i < std::min(count, (t + 1) * share); ++i) {
                        if (utf8[i]) redactor.RedactText(*utf8[i], redacted[i]);
                    }
                } catch (...) {
                    failures[t] = std::current_exception();
                }
            });
        }
        for (std::thread& thread : running) thread.join();
        for (const std::exception_ptr& failure : failures) {
            if (failure) std::rethrow_exception(failure);
        }
    }
    py::list out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = utf8[i] ? py::object(py::str(redacted[i])) : py::object(texts[i]);
    return out;
}

}  // namespace varnel::python
