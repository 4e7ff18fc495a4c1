/*
 * Builds annotation geometries and converts both geometries and whole annotations to and from
 * JSON. For a geometry the "kind" string selects the payload keys: the reader matches it against
 * three names and goes through the factories, while the writer derives it from the alternative the
 * variant holds. A new shape therefore needs a change in the kind strings, the reader and the
 * writer together. The annotation's own fields come from the table in the header.
 */
#include "project/zel_annotation.h"

namespace frambolt {

ZelAnnotationGeometry ZelAnnotationGeometry::path(std::vector<ZelPoint> points)
{
    // Naming Path picks the variant alternative; the outer braces fill the aggregate's single
    // member, `shape`.
    return {Path{std::move(points)}};
}

ZelAnnotationGeometry ZelAnnotationGeometry::rect(ZelRect rect)
{
    return {Rect{rect}};
}

ZelAnnotationGeometry ZelAnnotationGeometry::text(ZelPoint point, QString value)
{
    return {Text{point, std::move(value)}};
}

QString kindString(ZelAnnotationGeometry::Kind kind)
{
    switch (kind) {
    case ZelAnnotationGeometry::Kind::path: return QStringLiteral("path");
    case ZelAnnotationGeometry::Kind::rect: return QStringLiteral("rect");
    case ZelAnnotationGeometry::Kind::text: return QStringLiteral("text");
    }
    // Reached only for a value outside the enumeration, which gives a null string.
    return {};
}

void readJson(const JsonObjectReader& in, ZelAnnotationGeometry& out)
{
    // The comparison is exact, so "Rect" is refused while "rect" is accepted. `out` is assigned
    // only once the payload has been decoded, and an unknown kind throws without touching it.
    const QString kind = in.required<QString>("kind");
    // Only the payload keys of the named kind are read; keys of other kinds are ignored.
    if (kind == QLatin1String("path"))
        out = ZelAnnotationGeometry::path(in.required<std::vector<ZelPoint>>("points"));
    else if (kind == QLatin1String("rect"))
        out = ZelAnnotationGeometry::rect(in.required<ZelRect>("rect"));
    else if (kind == QLatin1String("text"))
        out = ZelAnnotationGeometry::text(in.required<ZelPoint>("point"),
                                          in.required<QString>("value"));
    else
        throw JsonDecodeError("kind: unknown geometry kind");
}

void writeJson(JsonObjectWriter& out, const ZelAnnotationGeometry& in)
{
    out.put("kind", kindString(in.kind()));
    // At most one of these pointers is non-null, so the keys written always belong to the kind
    // written above.
    if (const auto* path = in.asPath()) {
        out.put("points", path->points);
    } else if (const auto* rect = in.asRect()) {
        out.put("rect", rect->rect);
    } else if (const auto* text = in.asText()) {
        out.put("point", text->point);
        out.put("value", text->value);
    }
}

void readJson(const JsonObjectReader& in, ZelAnnotation& out)
{
    FRAMBOLT_ZEL_ANNOTATION_FIELDS(FRAMBOLT_ZEL_READ_FIELD)
}

void writeJson(JsonObjectWriter& out, const ZelAnnotation& in)
{
    FRAMBOLT_ZEL_WRITE_FIELDS(ZelAnnotation, FRAMBOLT_ZEL_ANNOTATION_FIELDS);
}

} // namespace frambolt
