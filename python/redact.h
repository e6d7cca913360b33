// SPDX-License-Identifier: Apache-2.0
#pragma once
// varnel.redact's engine side (redact.cpp).

#include <pybind11/pybind11.h>

#include <string>

namespace varnel::python {

// `text` with its plates replaced, as `varnel-cli --redact=STYLE` writes it;
// the key is bytes, or str as UTF-8. ValueError for a bad style, or a key or
// token that does not belong with it.
pybind11::str Redact(pybind11::handle text, const std::string& style, pybind11::handle key, pybind11::handle token,
                     bool valid_only);
// Each str of `texts` redacted as Redact does, on the machine's threads with
// the interpreter's lock released; anything but a str stays as it is (None, NaN).
pybind11::list RedactMany(const pybind11::list& texts, const std::string& style, pybind11::handle key,
                          pybind11::handle token, bool valid_only);

}  // namespace varnel::python
