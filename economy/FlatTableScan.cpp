#include "economy/FlatTableScan.h"

#include <charconv>
#include <cstdint>

namespace {

struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    void SkipSpace()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
            ++at;
    }
    bool Take(char c)
    {
        SkipSpace();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool Peek(char c)
    {
        SkipSpace();
        return at < text.size() && text[at] == c;
    }
    // A string without escapes or bytes above 0x7f (the opening quote taken).
    bool String(std::string_view& out)
    {
        std::size_t start = at;
        while (at < text.size()) {
            auto c = static_cast<unsigned char>(text[at]);
            if (c == '"') {
                out = text.substr(start, at - start);
                ++at;
                return true;
            }
            if (c < 0x20 || c == '\\' || c >= 0x80)
                return false;
            ++at;
        }
        return false;
    }
    bool Word(std::string_view w)
    {
        if (text.substr(at, w.size()) != w)
            return false;
        at += w.size();
        return true;
    }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }
    // A number in JSON's grammar, typed as the library types it.
    bool Number(nlohmann::json& out)
    {
        std::size_t start = at;
        bool negative = at < text.size() && text[at] == '-';
        if (negative)
            ++at;
        if (at >= text.size() || !Digit(text[at]))
            return false;
        if (text[at] == '0')
            ++at;
        else
            while (at < text.size() && Digit(text[at]))
                ++at;
        bool integer = true;
        if (at < text.size() && text[at] == '.') {
            integer = false;
            ++at;
            if (at >= text.size() || !Digit(text[at]))
                return false;
            while (at < text.size() && Digit(text[at]))
                ++at;
        }
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            integer = false;
            ++at;
            if (at < text.size() && (text[at] == '+' || text[at] == '-'))
                ++at;
            if (at >= text.size() || !Digit(text[at]))
                return false;
            while (at < text.size() && Digit(text[at]))
                ++at;
        }
        const char* first = text.data() + start;
        const char* last = text.data() + at;
        if (integer && negative) {
            std::int64_t v = 0;
            auto [p, ec] = std::from_chars(first, last, v);
            if (ec != std::errc() || p != last)
                return false; // out of range: the library's path decides
            out = v;
            return true;
        }
        if (integer) {
            std::uint64_t v = 0;
            auto [p, ec] = std::from_chars(first, last, v);
            if (ec != std::errc() || p != last)
                return false;
            out = v;
            return true;
        }
        double v = 0;
        auto [p, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || p != last)
            return false; // overflow (1e400) and the like
        out = v;
        return true;
    }
    bool Value(nlohmann::json& out)
    {
        SkipSpace();
        if (at >= text.size())
            return false;
        char c = text[at];
        if (c == '"') {
            ++at;
            std::string_view s;
            if (!String(s))
                return false;
            out = std::string(s);
            return true;
        }
        if (c == '-' || Digit(c))
            return Number(out);
        if (Word("true")) {
            out = true;
            return true;
        }
        if (Word("false")) {
            out = false;
            return true;
        }
        if (Word("null")) {
            out = nullptr;
            return true;
        }
        return false; // nested values and anything else
    }
    bool Object(FlatTableScan::Record& record)
    {
        if (!Take('{'))
            return false;
        if (Take('}'))
            return true;
        do {
            if (!Take('"'))
                return false;
            std::string_view key;
            if (!String(key) || !Take(':'))
                return false;
            nlohmann::json value;
            if (!Value(value))
                return false;
            record.fields.emplace_back(key, std::move(value));
        } while (Take(','));
        return Take('}');
    }
};

} // namespace

const nlohmann::json* FlatTableScan::Record::Find(std::string_view key) const
{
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
    Cursor c { text };
    bool ok = c.Take('[');
    if (ok && !c.Take(']')) {
        do {
            Record& record = out.emplace_back();
            ok = c.Object(record);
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
