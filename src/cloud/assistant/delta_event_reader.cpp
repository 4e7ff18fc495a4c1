#include "cloud/assistant/delta_event_reader.h"

#include "cloud/http_client.h"

#include <nlohmann/json.hpp>

namespace frambolt {

namespace {

using json = nlohmann::json;

// Follows the top level of the value and the inside of a top-level "error" object. A key
// repeated in an object counts with its last value, as in a tree.
class DeltaSax : public nlohmann::json_sax<json> {
public:
    enum class Member { none, delta, error, errorMessage };
    enum class State { absent, string, mistyped };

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
        if (++m_depth > HttpResponse::maximumJsonDepth)
            return false;
        if (m_depth == 1)
            topIsObject = true;
        if (m_pending == Member::error) {
            error = State::string; // an object: read its message
            errorMessage = State::absent;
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

    Member m_pending = Member::none;
    int m_depth = 0;
    int m_inError = 0; // depth of the top-level "error" object being read, 0 outside
};

} // namespace

DeltaEventData readDeltaEventData(QByteArrayView data)
{
    DeltaEventData result;
    DeltaSax sax;
    result.isJson = json::sax_parse(data.begin(), data.end(), &sax);
    if (!result.isJson || !sax.topIsObject)
        return result;
    result.deltaDecodes = sax.delta != DeltaSax::State::mistyped;
    if (sax.delta == DeltaSax::State::string)
        result.delta = sax.deltaText;
    if (sax.error == DeltaSax::State::string && sax.errorMessage == DeltaSax::State::string)
        result.errorMessage = sax.errorMessageText;
    return result;
}

} // namespace frambolt
