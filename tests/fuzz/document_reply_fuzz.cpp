// The document database's replies: one document, a query's documents, a count. The first
// byte picks the reply and its HTTP status; the rest is the body. The fields read go back
// through the value helpers the account code uses on them.

#include "fuzz_check.h"

#include "cloud/document_client.h"

namespace {

constexpr int statuses[] = {200, 200, 400, 403, 404, 409, 500, 503};
const QString root = QStringLiteral("projects/p/databases/(default)/documents");

void readFields(const frambolt::docvalue::Fields& fields)
{
    using namespace frambolt;
    frambolt::fuzz::check(fields.is_object(), "fields are an object");
    for (const auto& [name, value] : fields.items()) {
        docvalue::asText(value);
        docvalue::asBool(value);
        docvalue::asNumber(value);
        docvalue::asTimestamp(value);
        docvalue::isNull(value);
        if (auto map = docvalue::asMap(value))
            readFields(*map);
        if (auto values = docvalue::asArray(value)) {
            for (const auto& item : *values)
                readFields(docvalue::Fields{{"item", item}});
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size == 0)
        return 0;
    HttpResponse response;
    response.status = statuses[data[0] & 7];
    response.body = fuzz::bytesOf(data + 1, size - 1);
    const HttpResult result = response;
    switch ((data[0] >> 3) % 3) {
    case 0:
        if (const auto snapshot = decodeDocumentReply(result, QStringLiteral("users/u"), root)) {
            fuzz::check(snapshot->path == QStringLiteral("users/u"), "the path asked for");
            readFields(snapshot->fields);
        }
        break;
    case 1:
        if (const auto documents = decodeQueryReply(result, root)) {
            for (const auto& snapshot : *documents)
                readFields(snapshot.fields);
        }
        break;
    default: decodeCountReply(result); break;
    }
    return 0;
}
