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
//
// A writer may keep the encodings of shared values for the next document in a JsonValueCache
// (a project saved after each edit re-encodes only the looks that changed).

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace frambolt {

// Encodings of shared values, kept from one document to the next by the writers that use the
// cache, one after another. A value is keyed by its object's address and its depth in the
// document; the cache holds the object meanwhile, so only objects that never change while
// they are shared may be written through it (BoxedOptional's values). Entries the last
// document did not use are dropped when it is taken. The cache also hands the last document's
// buffer to the next writer once its bytes are let go.
class JsonValueCache {
public:
    JsonValueCache();
    ~JsonValueCache();
    JsonValueCache(const JsonValueCache&) = delete;
    JsonValueCache& operator=(const JsonValueCache&) = delete;

    std::size_t size() const { return m_entries.size(); }

private:
    friend class JsonTextWriter;
    struct Key {
        const void* value = nullptr;
        int depth = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept
        {
            return std::hash<const void*>()(key.value) ^ (std::size_t(key.depth) << 1);
        }
    };
    struct Entry {
        std::shared_ptr<const void> value; // keeps the address from being reused
        QByteArray bytes;
        bool used = true;
    };
    void endDocument(); // drops the entries not used since the last call
    std::unordered_map<Key, Entry, KeyHash> m_entries;
    QByteArray m_buffer; // the last document, whose buffer the next one reuses when it can
};

class JsonTextWriter {
public:
    explicit JsonTextWriter(JsonValueCache* cache = nullptr);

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

    // The value of the last key: the bytes `value` gave at this depth in an earlier document
    // of the cache, else what `write` writes for it (then kept). Without a cache, or for an
    // array element, `write` always runs. `value` is never null.
    template <class Write>
    void writeShared(const std::shared_ptr<const void>& value, Write&& write)
    {
        if (!m_cache || m_inArray) {
            write();
            return;
        }
        if (appendCachedValue(value.get()))
            return;
        const qsizetype start = m_size;
        write();
        cacheValue(value, start);
    }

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
    bool appendCachedValue(const void* value);
    void cacheValue(const std::shared_ptr<const void>& value, qsizetype start);

    JsonValueCache* m_cache = nullptr;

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
