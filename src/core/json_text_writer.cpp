#include "core/json_text_writer.h"

#include "core/json_scalars.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <numeric>
#include <utility>

namespace frambolt {

namespace {

constexpr qsizetype kInitialCapacity = 4096;

// Past this size a document is one of the few large ones (a whole project): its buffer grows
// at once to room for four times the last such document, and for 16 MB at least, rather than
// on every doubling. Room never written to is never touched, so it costs no memory; growing
// moves the bytes written so far to fresh pages, which every later reader (the hash, the
// write to disk) then faults in again. The cache hands the room on to the next save.
constexpr qsizetype kLargeDocument = qsizetype(256) * 1024;
constexpr qsizetype kLargeDocumentRoom = qsizetype(16) * 1024 * 1024;
std::atomic<qsizetype> lastLargeDocumentSize{0};
constexpr int kIndentWidth = 2;

// What a byte below 0x80 becomes inside a string: 0 when written as it is, 'u' for a \u00XX
// escape, else the letter after the backslash.
constexpr std::array<char, 128> escapeTable()
{
    std::array<char, 128> table{};
    for (int c = 0; c < 0x20; ++c)
        table[static_cast<std::size_t>(c)] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}
constexpr std::array<char, 128> kEscape = escapeTable();

// Writes the escape of ASCII byte `c` (kEscape[c] != 0) at `d`; returns the end.
char* writeEscape(char* d, unsigned char c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    *d++ = '\\';
    const char e = kEscape[c];
    if (e != 'u') {
        *d++ = e;
        return d;
    }
    *d++ = 'u';
    *d++ = '0';
    *d++ = '0';
    *d++ = kHex[c >> 4];
    *d++ = kHex[c & 0xf];
    return d;
}

bool inRange(unsigned char c, unsigned char lo, unsigned char hi)
{
    return c >= lo && c <= hi;
}

// Length of the well-formed UTF-8 sequence of two or more bytes at `s` (n bytes available),
// or 0 when it is not one: overlong forms, surrogates and values above U+10FFFF are refused.
int utf8SequenceLength(const unsigned char* s, std::size_t n)
{
    const unsigned char c = s[0];
    if (inRange(c, 0xC2, 0xDF))
        return n >= 2 && inRange(s[1], 0x80, 0xBF) ? 2 : 0;
    if (inRange(c, 0xE0, 0xEF)) {
        if (n < 3)
            return 0;
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        return inRange(s[1], lo, hi) && inRange(s[2], 0x80, 0xBF) ? 3 : 0;
    }
    if (inRange(c, 0xF0, 0xF4)) {
        if (n < 4)
            return 0;
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        return inRange(s[1], lo, hi) && inRange(s[2], 0x80, 0xBF) && inRange(s[3], 0x80, 0xBF) ? 4
                                                                                               : 0;
    }
    return 0;
}

} // namespace

JsonValueCache::JsonValueCache() = default;
JsonValueCache::~JsonValueCache() = default;

void JsonValueCache::endDocument()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it->second.used) {
            it = m_entries.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

JsonTextWriter::JsonTextWriter(JsonValueCache* cache) : m_cache(cache)
{
    if (!m_cache)
        return;
    // The last document's buffer, once nobody holds its bytes: its pages are mapped already,
    // so writing the next document does not fault them in again.
    QByteArray last = std::exchange(m_cache->m_buffer, QByteArray());
    if (last.isDetached() && last.capacity() > 0) {
        m_bytes = std::move(last);
        m_bytes.resize(m_bytes.capacity());
        m_data = m_bytes.data();
        m_capacity = m_bytes.size();
    }
}

bool JsonTextWriter::appendCachedValue(const void* value)
{
    const auto found = m_cache->m_entries.find({value, int(m_frames.size())});
    if (found == m_cache->m_entries.end())
        return false;
    found->second.used = true;
    append(found->second.bytes.constData(), found->second.bytes.size());
    return true;
}

void JsonTextWriter::cacheValue(const std::shared_ptr<const void>& value, qsizetype start)
{
    m_cache->m_entries.insert_or_assign(
        JsonValueCache::Key{value.get(), int(m_frames.size())},
        JsonValueCache::Entry{value, QByteArray(m_data + start, m_size - start), true});
}

void JsonTextWriter::grow(qsizetype n)
{
    const qsizetype needed = m_size + n;
    qsizetype capacity = std::max({needed, 2 * m_capacity, kInitialCapacity});
    if (capacity > kLargeDocument)
        capacity = std::max({capacity, 4 * lastLargeDocumentSize.load(std::memory_order_relaxed),
                             kLargeDocumentRoom});
    m_bytes.resize(capacity);
    m_data = m_bytes.data();
    m_capacity = capacity;
}

void JsonTextWriter::newLine(int level)
{
    const qsizetype width = static_cast<qsizetype>(level) * kIndentWidth;
    char* d = space(1 + width);
    *d = '\n';
    std::memset(d + 1, ' ', static_cast<std::size_t>(width));
    m_size += 1 + width;
}

void JsonTextWriter::nextElement()
{
    Frame& frame = m_frames.back();
    if (frame.count++ > 0)
        append(',');
    newLine(static_cast<int>(m_frames.size()));
}

void JsonTextWriter::writeNull()
{
    beforeValue();
    append("null", 4);
}

void JsonTextWriter::writeBool(bool value)
{
    beforeValue();
    if (value)
        append("true", 4);
    else
        append("false", 5);
}

void JsonTextWriter::writeInteger(std::int64_t value)
{
    beforeValue();
    char* d = space(24);
    commit(std::to_chars(d, d + 24, value).ptr);
}

void JsonTextWriter::writeUnsigned(std::uint64_t value)
{
    beforeValue();
    char* d = space(24);
    commit(std::to_chars(d, d + 24, value).ptr);
}

void JsonTextWriter::writeDouble(double value)
{
    if (!std::isfinite(value))
        throw JsonEncodeError("non-finite number");
    beforeValue();
    // nlohmann JSON's own formatting, so that the text matches its dump digit for digit.
    constexpr qsizetype kRoom = 64;
    char* d = space(kRoom);
    commit(nlohmann::detail::to_chars(d, d + kRoom, value));
}

void JsonTextWriter::writeEscapedUtf8(std::string_view utf8)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    char* d = space(static_cast<qsizetype>(6 * n + 2));
    *d++ = '"';
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (kEscape[c])
                d = writeEscape(d, c);
            else
                *d++ = static_cast<char>(c);
            ++i;
            continue;
        }
        const int length = utf8SequenceLength(s + i, n - i);
        if (length == 0)
            throw JsonEncodeError("ill-formed UTF-8 in a string");
        std::memcpy(d, s + i, static_cast<std::size_t>(length));
        d += length;
        i += static_cast<std::size_t>(length);
    }
    *d++ = '"';
    commit(d);
}

void JsonTextWriter::writeString(std::string_view utf8)
{
    beforeValue();
    writeEscapedUtf8(utf8);
}

void JsonTextWriter::writeString(const QString& text)
{
    beforeValue();
    const QChar* units = text.constData();
    const qsizetype n = text.size();
    // ASCII text is written unit by unit; anything else goes through Qt's UTF-8 encoder.
    const qsizetype start = m_size;
    char* d = space(6 * n + 2);
    *d++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i].unicode();
        if (c >= 0x80) {
            m_size = start;
            const QByteArray utf8 = text.toUtf8();
            writeEscapedUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())));
            return;
        }
        if (kEscape[c])
            d = writeEscape(d, static_cast<unsigned char>(c));
        else
            *d++ = static_cast<char>(c);
    }
    *d++ = '"';
    commit(d);
}

void JsonTextWriter::writeUuid(const QUuid& id)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    beforeValue();
    char* d = space(38);
    *d++ = '"';
    const auto hex = [&d](std::uint64_t value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            *d++ = kHex[(value >> shift) & 0xf];
    };
    hex(id.data1, 8);
    *d++ = '-';
    hex(id.data2, 4);
    *d++ = '-';
    hex(id.data3, 4);
    *d++ = '-';
    hex(id.data4[0], 2);
    hex(id.data4[1], 2);
    *d++ = '-';
    for (int i = 2; i < 8; ++i)
        hex(id.data4[i], 2);
    *d++ = '"';
    commit(d);
}

void JsonTextWriter::writeTree(const nlohmann::json& value)
{
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
    case Type::null: writeNull(); return;
    case Type::boolean: writeBool(value.get<bool>()); return;
    case Type::number_integer: writeInteger(value.get<std::int64_t>()); return;
    case Type::number_unsigned: writeUnsigned(value.get<std::uint64_t>()); return;
    case Type::number_float: writeDouble(value.get<double>()); return;
    case Type::string: writeString(std::string_view(value.get_ref<const std::string&>())); return;
    case Type::array:
        beginArray();
        for (const auto& element : value)
            writeTree(element);
        endArray();
        return;
    case Type::object:
        beginObject();
        for (auto it = value.begin(); it != value.end(); ++it) {
            key(it.key());
            writeTree(it.value());
        }
        endObject();
        return;
    case Type::binary:
    case Type::discarded: break;
    }
    throw JsonEncodeError("not a JSON value");
}

void JsonTextWriter::beginObject()
{
    beforeValue();
    m_frames.push_back({m_size, m_members.size(), m_keys.size(), 0, false, false});
    m_inArray = false;
    append('{');
}

void JsonTextWriter::key(std::string_view utf8)
{
    Frame& frame = m_frames.back();
    if (frame.count > 0) {
        Member& previous = m_members.back();
        previous.end = m_size;
        if (!(std::string_view(m_keys).substr(previous.keyOffset, previous.keyLength) < utf8))
            frame.unsorted = true;
        append(',');
    }
    ++frame.count;
    newLine(static_cast<int>(m_frames.size()));
    m_members.push_back({m_size, 0, m_keys.size(), utf8.size()});
    m_keys.append(utf8);
    writeEscapedUtf8(utf8);
    append(": ", 2);
}

void JsonTextWriter::endObject()
{
    const Frame frame = m_frames.back();
    if (frame.count > 0) {
        m_members.back().end = m_size;
        if (frame.unsorted)
            reorderMembers(frame);
        newLine(static_cast<int>(m_frames.size()) - 1);
    }
    append('}');
    m_members.resize(frame.memberBase);
    m_keys.resize(frame.keyBase);
    popFrame();
}

void JsonTextWriter::beginArray()
{
    beforeValue();
    m_frames.push_back({m_size, m_members.size(), m_keys.size(), 0, true, false});
    m_inArray = true;
    append('[');
}

void JsonTextWriter::endArray()
{
    if (m_frames.back().count > 0)
        newLine(static_cast<int>(m_frames.size()) - 1);
    append(']');
    popFrame();
}

void JsonTextWriter::popFrame()
{
    m_frames.pop_back();
    m_inArray = !m_frames.empty() && m_frames.back().isArray;
}

void JsonTextWriter::reorderMembers(const Frame& frame)
{
    const Member* members = m_members.data() + frame.memberBase;
    const std::size_t count = m_members.size() - frame.memberBase;
    const auto keyOf = [this, members](std::size_t i) {
        return std::string_view(m_keys).substr(members[i].keyOffset, members[i].keyLength);
    };
    m_order.resize(count);
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&keyOf](std::size_t a, std::size_t b) { return keyOf(a) < keyOf(b); });

    // Members follow one another after the bracket, each after its separator.
    const qsizetype base = members[0].begin;
    m_scratch.assign(m_data + base, static_cast<std::size_t>(m_size - base));
    m_size = frame.open + 1;
    const int level = static_cast<int>(m_frames.size());
    bool first = true;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = m_order[k];
        // Of members with one key the last written stands, as in a map.
        if (k + 1 < count && keyOf(m_order[k + 1]) == keyOf(i))
            continue;
        if (!first)
            append(',');
        first = false;
        newLine(level);
        append(m_scratch.data() + (members[i].begin - base), members[i].end - members[i].begin);
    }
}

QByteArray JsonTextWriter::take()
{
    if (m_cache)
        m_cache->endDocument();
    if (m_size > kLargeDocument)
        lastLargeDocumentSize.store(m_size, std::memory_order_relaxed);
    m_bytes.resize(m_size);
    QByteArray out = std::move(m_bytes);
    m_bytes = QByteArray();
    if (m_cache)
        m_cache->m_buffer = out;
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_frames.clear();
    m_members.clear();
    m_keys.clear();
    m_inArray = false;
    return out;
}

} // namespace frambolt
