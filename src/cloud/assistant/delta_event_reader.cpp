/*
 * Reads the JSON data of one stream event into its delta text and error message.
 * readDeltaEventData tries FlatAsciiObjectReader first, which handles a flat object of ASCII
 * strings and nulls and gives up on the rest; giving up does not mean that the data is malformed.
 * DeltaSax then reads the same bytes from the beginning through the library's parser, without
 * building a tree. Both must agree on whatever the fast reader accepts, so a rule changed in one,
 * such as the last repeated key winning, has to change in the other.
 */
#include "cloud/assistant/delta_event_reader.h"

#include "cloud/http_client.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace frambolt {

namespace {

using json = nlohmann::json;

// Follows the top level of the value and the inside of a top-level "error" object. A key
// repeated in an object counts with its last value, as in a tree.
class DeltaSax : public nlohmann::json_sax<json> {
public:
    enum class Member { none, delta, error, errorMessage };
    // mistyped marks a member that is present with a value of the wrong type; a null leaves it
    // absent.
    enum class State { absent, string, mistyped };

    // A later null withdraws an earlier string: the text may stay stored, but it is read only
    // while the state is string.
    bool null() override
    {
        // A null member counts as a missing one.
        if (m_pending == Member::delta)
            delta = State::absent;
        else if (m_pending == Member::error)
            error = State::absent;
        else if (m_pending == Member::errorMessage)
            errorMessage = State::absent;
        m_pending = Member::none;
        return true;
    }
    bool boolean(bool) override { return mistype(); }
    bool number_integer(number_integer_t) override { return mistype(); }
    bool number_unsigned(number_unsigned_t) override { return mistype(); }
    bool number_float(number_float_t, const string_t&) override { return mistype(); }
    bool binary(binary_t&) override { return mistype(); }
    bool string(string_t& value) override
    {
        if (m_pending == Member::delta) {
            delta = State::string;
            deltaText = QString::fromUtf8(value.data(), qsizetype(value.size()));
        } else if (m_pending == Member::errorMessage) {
            errorMessage = State::string;
            errorMessageText = QString::fromUtf8(value.data(), qsizetype(value.size()));
        } else if (m_pending == Member::error) {
            error = State::mistyped;
        }
        m_pending = Member::none;
        return true;
    }
    bool start_object(std::size_t) override
    {
        // Objects and arrays share this depth count. Returning false stops the parser, so data
        // nested too deeply is reported as not JSON.
        if (++m_depth > HttpResponse::maximumJsonDepth)
            return false;
        if (m_depth == 1)
            topIsObject = true;
        if (m_pending == Member::error) {
            error = State::string; // an object: read its message
            // A repeated "error" object starts afresh, so the message of the earlier one does not
            // survive.
            errorMessage = State::absent;
            // For {"error":{"message":"x"}} the inner object opens at depth 2, so only a "message"
            // key at depth 2 counts and one nested deeper is passed over.
            m_inError = m_depth;
        } else if (m_pending == Member::delta) {
            delta = State::mistyped;
        } else if (m_pending == Member::errorMessage) {
            errorMessage = State::mistyped;
        }
        m_pending = Member::none;
        return true;
    }
    bool end_object() override
    {
        if (m_inError == m_depth)
            m_inError = 0;
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (++m_depth > HttpResponse::maximumJsonDepth)
            return false;
        // An array is a wrong type for a pending member; clearing m_pending here keeps its
        // elements from being taken for the member's value.
        return mistype();
    }
    bool end_array() override
    {
        --m_depth;
        return true;
    }
    bool key(string_t& name) override
    {
        m_pending = Member::none;
        if (m_depth == 1 && name == "delta")
            m_pending = Member::delta;
        else if (m_depth == 1 && name == "error")
            m_pending = Member::error;
        else if (m_inError != 0 && m_depth == m_inError && name == "message")
            m_pending = Member::errorMessage;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

    bool topIsObject = false;
    State delta = State::absent;
    QString deltaText;
    State error = State::absent; // string here means "an object"
    State errorMessage = State::absent;
    QString errorMessageText;

private:
    // A value of the wrong type for the pending member.
    bool mistype()
    {
        switch (m_pending) {
        case Member::delta: delta = State::mistyped; break;
        case Member::error: error = State::mistyped; break;
        case Member::errorMessage: errorMessage = State::mistyped; break;
        case Member::none: break;
        }
        m_pending = Member::none;
        return true;
    }

    // Set by key() and used up by the next value, so a value is matched to the key right before
    // it.
    Member m_pending = Member::none;
    int m_depth = 0;
    int m_inError = 0; // depth of the top-level "error" object being read, 0 outside
};

// The usual delta event, {"type":"response.output_text.delta","delta":"..."} and the like:
// one object of ASCII members whose values are strings or null. Read by hand, it costs a small
// part of the general reader; anything else (other values, \u escapes, other bytes, a
// malformed body) is left to the general reader, which has the last word.
class FlatAsciiObjectReader {
public:
    // Keeps pointers into the data without copying, so the bytes must outlive the reader; read()
    // moves m_at on and can be used once.
    explicit FlatAsciiObjectReader(QByteArrayView data) : m_at(data.begin()), m_end(data.end()) {}

    std::optional<DeltaEventData> read()
    {
        DeltaEventData result;
        bool deltaIsString = false;
        skipSpace();
        if (!take('{'))
            return std::nullopt;
        skipSpace();
        if (!take('}')) {
            for (;;) {
                std::string name;
                // A quote is required after each comma too, so a trailing comma as in {"a":null,}
                // is not accepted.
                if (!take('"') || !readString(name))
                    return std::nullopt;
                skipSpace();
                if (!take(':'))
                    return std::nullopt;
                skipSpace();
                std::optional<std::string> value;
                if (take('"')) {
                    value.emplace();
                    if (!readString(*value))
                        return std::nullopt;
                } else if (!takeWord("null")) {
                    // Numbers, booleans, arrays and nested objects leave here for the general
                    // reader.
                    return std::nullopt;
                }
                if (name == "delta") {
                    // Overwritten on every "delta", so the last one counts. Latin-1 decoding is
                    // exact because readString lets through only ASCII.
                    deltaIsString = value.has_value();
                    result.delta = value ? std::optional(QString::fromLatin1(
                                               value->data(), qsizetype(value->size())))
                                         : std::nullopt;
                }
                // "error" as a string or null leaves no message; other members are not read.
                skipSpace();
                if (take('}'))
                    break;
                if (!take(','))
                    return std::nullopt;
                skipSpace();
            }
        }
        skipSpace();
        if (m_at != m_end)
            return std::nullopt;
        result.isJson = true;
        result.deltaDecodes = true;
        if (!deltaIsString)
            result.delta.reset();
        return result;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void skipSpace()
    {
        while (m_at != m_end && isSpace(*m_at))
            ++m_at;
    }
    // Moves on only when c is next; read() relies on that to try a quote first and then null at
    // the same place.
    bool take(char c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    bool takeWord(std::string_view word)
    {
        if (m_end - m_at < qsizetype(word.size()) || std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }
    // The rest of a string after its opening quote.
    bool readString(std::string& out)
    {
        while (m_at != m_end) {
            const char c = *m_at++;
            if (c == '"')
                return true;
            // Raw control characters are invalid in JSON strings and bytes from 0x80 up need UTF-8
            // decoding; both are left to the general reader.
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at == m_end)
                return false;
            switch (*m_at++) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: return false; // \u and anything else: the general reader
            }
        }
        return false;
    }

    const char* m_at;
    const char* m_end;
};

} // namespace

DeltaEventData readDeltaEventData(QByteArrayView data)
{
    if (std::optional<DeltaEventData> flat = FlatAsciiObjectReader(data).read())
        return *std::move(flat);
    DeltaEventData result;
    DeltaSax sax;
    result.isJson = json::sax_parse(data.begin(), data.end(), &sax);
    // An array or a plain number is JSON but has no members, so only isJson is set for it.
    if (!result.isJson || !sax.topIsObject)
        return result;
    // A missing or null delta still counts as decoding; only a value of another type does not.
    result.deltaDecodes = sax.delta != DeltaSax::State::mistyped;
    if (sax.delta == DeltaSax::State::string)
        result.delta = sax.deltaText;
    // An "error" that is not an object, or whose message is not a string, leaves no message.
    if (sax.error == DeltaSax::State::string && sax.errorMessage == DeltaSax::State::string)
        result.errorMessage = sax.errorMessageText;
    return result;
}

} // namespace frambolt
