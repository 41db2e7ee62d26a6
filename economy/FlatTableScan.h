#pragma once
// FlatTableScan: a quick reader for the common shape of a balance table, a
// JSON array of flat objects whose values are plain strings (no escapes, no
// bytes above 0x7f), numbers, true, false or null. It gives the same values
// the JSON library's document would (numbers typed alike: negative integers
// signed, the others unsigned, fractions and exponents floating), without
// building the document, which is most of the cost of reading a 300 KB
// table at start-up. Any other text (nested values, escapes, syntax errors,
// a byte-order mark, numbers out of range) makes Scan return false and the
// caller reads the text through the library instead, so messages and
// results stay those of the library's path.
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

class FlatTableScan {
public:
    // One element: its keys (views into the scanned text, which must outlive
    // the record) and values, in file order; a repeated key keeps both.
    struct Record {
        std::vector<std::pair<std::string_view, nlohmann::json>> fields;
        // The value of `key` (the last one when repeated, as in the
        // library's document), or null when absent.
        const nlohmann::json* Find(std::string_view key) const;
        // The element as the library's document would hold it.
        nlohmann::json ToJson() const;
    };

    // Fills `out` with the elements of `text`; false (and `out` cleared) when
    // the text is not of the shape above.
    static bool Scan(std::string_view text, std::vector<Record>& out);
};
