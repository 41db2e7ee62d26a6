/*
 * Scan walks the text once with a JsonCursor: it opens the array, has ScanObject fill one Record
 * per element, and accepts the result only when nothing but white space follows the closing
 * bracket. The first mismatch, inside an element or between two, ends the walk and empties the
 * output, so a caller never receives part of a table.
 */
#include "economy/FlatTableScan.h"

#include "engine/core/JsonCursor.h"

namespace {

// A balance table's element: a flat object of plain values.
bool ScanObject(engine::JsonCursor& c, FlatTableScan::Record& record)
{
    if (!c.Take('{'))
        return false;
    if (c.Take('}'))
        return true;
    do {
        if (!c.Take('"'))
            return false;
        std::string_view key;
        if (!c.String(key) || !c.Take(':'))
            return false;
        nlohmann::json value;
        if (!c.Scalar(value))
            return false; // nested values and anything else
        record.fields.emplace_back(key, std::move(value));
    } while (c.Take(','));
    return c.Take('}');
}

} // namespace

const nlohmann::json* FlatTableScan::Record::Find(std::string_view key) const
{
    // Searching from the back makes the last of repeated keys win, as overwriting does in ToJson.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->first == key)
            return &it->second;
    return nullptr;
}

nlohmann::json FlatTableScan::Record::ToJson() const
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : fields)
        object[std::string(key)] = value;
    return object;
}

bool FlatTableScan::Scan(std::string_view text, std::vector<Record>& out)
{
    out.clear();
    engine::JsonCursor c { text };
    bool ok = c.Take('[');
    if (ok && !c.Take(']')) {
        do {
            Record& record = out.emplace_back();
            ok = ScanObject(c, record);
        } while (ok && c.Take(','));
        ok = ok && c.Take(']');
    }
    c.SkipSpace();
    if (!ok || c.at != text.size()) {
        out.clear();
        return false;
    }
    return true;
}
