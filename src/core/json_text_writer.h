#pragma once

// Writes JSON text straight from values, in the stored-record layout: two-space indentation,
// `"key": value` members, object keys in byte order, `{}` and `[]` for empty containers,
// floats in nlohmann JSON's shortest round-trip form ("0.1", "1.0", "1e+21", "-0.0"), strings
// as UTF-8 with only quotes, backslashes and control characters escaped. The bytes are the
// ones nlohmann JSON's dump(2) gives for the same tree.
//
// Members may be written in any key order: an object whose keys did not arrive in order is
// rearranged when it ends, and of two members with one key the later one is kept. Writing
// keys in order spares that copy.
//
// Thread contract: a writer is used by one thread at a time.

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace frambolt {

class JsonTextWriter {
public:
    JsonTextWriter();

    // Values: the document itself, the next array element or the value of the last key.
    void writeNull();
    void writeBool(bool value);
    void writeInteger(std::int64_t value);
    void writeUnsigned(std::uint64_t value);
    void writeDouble(double value);          // throws JsonEncodeError for NaN and infinities
    void writeString(std::string_view utf8); // throws JsonEncodeError for ill-formed UTF-8
    void writeString(const QString& text);
    void writeUuid(const QUuid& id);             // upper case, without braces
    void writeTree(const nlohmann::json& value); // throws JsonEncodeError as above

    void beginObject();
    void key(std::string_view utf8); // starts a member of the innermost object
    void endObject();
    void beginArray();
    void endArray();

    // The text written so far; the writer is left empty.
    QByteArray take();

private:
    struct Frame {
        qsizetype open = 0;         // offset of the opening bracket
        std::size_t memberBase = 0; // first entry of this object in m_members
        std::size_t keyBase = 0;    // first byte of this object's keys in m_keys
        int count = 0;              // members or elements written
        bool isArray = false;
        bool unsorted = false; // a key arrived that is not after the previous one
    };
    struct Member {
        qsizetype begin = 0; // offset of the key's opening quote
        qsizetype end = 0;   // offset just past the value
        std::size_t keyOffset = 0;
        std::size_t keyLength = 0;
    };

    // Room for n more bytes at the end; the pointer is valid until the next call.
    char* space(qsizetype n)
    {
        if (m_size + n > m_capacity)
            grow(n);
        return m_data + m_size;
    }
    void commit(const char* end) { m_size = end - m_data; }
    void append(const char* text, qsizetype n)
    {
        std::memcpy(space(n), text, static_cast<std::size_t>(n));
        m_size += n;
    }
    void append(char c) { *space(1) = c, ++m_size; }
    void grow(qsizetype n);
    void newLine(int level); // "\n" and the indentation of `level`
    void beforeValue()
    {
        if (m_inArray)
            nextElement();
    }
    void nextElement();
    void writeEscapedUtf8(std::string_view utf8);
    void reorderMembers(const Frame& frame);
    void popFrame();

    QByteArray m_bytes;
    char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    bool m_inArray = false;
    std::vector<Frame> m_frames;
    std::vector<Member> m_members; // of every open object, innermost last
    std::string m_keys;            // raw bytes of the keys in m_members
    std::string m_scratch;
    std::vector<std::size_t> m_order;
};

} // namespace frambolt
