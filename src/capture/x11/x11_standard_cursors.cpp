/*
 * Draws glyphs of the server's cursor font into one-bit pixmaps, reads them back and colours them
 * into images with a hotspot. A table pairs glyph numbers with cursor kinds, the font class
 * measures glyphs and fetches their bits, and the function at the end combines source and mask
 * bits. The mask glyph's box is measured first and used for both glyphs, so that both bit arrays
 * share one index. A pair that cannot be measured or drawn is left out.
 */
#include "capture/x11/x11_standard_cursors.h"

#include "platform/detail/xcb_handles.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace frambolt {

namespace {

template <class T>
using Reply = detail::XcbReply<T>;

// Source glyphs of the core cursor font (the mask is the next glyph) and the kinds they show.
struct StandardGlyph {
    std::uint16_t glyph;
    MouseTraceCursorKind kind;
};
// A glyph and its mask must both fit in one byte, because they are sent as 8-bit text; the largest
// here is 152 with its mask at 153. Several rows may share a kind, and the row order is the order
// of the result.
constexpr StandardGlyph kStandardGlyphs[] = {
    {68, MouseTraceCursorKind::arrow},               // left_ptr
    {132, MouseTraceCursorKind::arrow},              // top_left_arrow
    {152, MouseTraceCursorKind::iBeam},              // xterm
    {60, MouseTraceCursorKind::pointingHand},        // hand2
    {58, MouseTraceCursorKind::pointingHand},        // hand1
    {34, MouseTraceCursorKind::crosshair},           // crosshair
    {30, MouseTraceCursorKind::crosshair},           // cross
    {130, MouseTraceCursorKind::crosshair},          // tcross
    {24, MouseTraceCursorKind::operationNotAllowed}, // circle
};

// Where and how big the server draws a glyph cursor: the box of the mask glyph, with the
// glyph origin as the hotspot.
struct GlyphBox {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
};

// Holds the font open on a borrowed connection, which must outlive it. Check isOpen before asking
// for boxes or bits.
class CursorFont {
public:
    CursorFont(xcb_connection_t* c, xcb_window_t root) : m_c(c), m_root(root)
    {
        m_font = xcb_generate_id(c);
        // The checked open waits for the server's verdict, so a missing font is seen here instead
        // of turning up later as an error among the connection's events.
        Reply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_open_font_checked(c, m_font, 6, "cursor")));
        if (error) {
            // With 0 the destructor has nothing to close and isOpen reports false.
            m_font = 0;
            return;
        }
        m_info.reset(xcb_query_font_reply(c, xcb_query_font(c, m_font), nullptr));
        const xcb_setup_t* setup = xcb_get_setup(c);
        m_lsbFirst = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
        m_scanlinePad = setup->bitmap_format_scanline_pad;
    }
    ~CursorFont()
    {
        if (m_font)
            xcb_close_font(m_c, m_font);
    }
    CursorFont(const CursorFont&) = delete;
    CursorFont& operator=(const CursorFont&) = delete;

    bool isOpen() const { return m_font && m_info; }

    std::optional<GlyphBox> box(std::uint16_t glyph) const
    {
        const xcb_charinfo_t* info = charInfo(glyph);
        if (!info)
            return std::nullopt;
        GlyphBox box;
        // Bearings are measured from the glyph origin: -1 to 9 gives a width of 10 with hotX 1,
        // and ascent 2 with descent 14 gives a height of 16 with hotY 2.
        box.width = info->right_side_bearing - info->left_side_bearing;
        box.height = info->ascent + info->descent;
        box.hotX = info->left_side_bearing > 0 ? 0 : -info->left_side_bearing;
        box.hotY = info->ascent;
        // X rejects a pixmap without width or height, so an empty glyph stops here.
        if (box.width <= 0 || box.height <= 0)
            return std::nullopt;
        return box;
    }

    // The glyph's bits in the box, one byte per pixel (0 or 1); empty on failure.
    std::vector<std::uint8_t> bits(std::uint16_t glyph, const GlyphBox& box) const
    {
        const xcb_pixmap_t pixmap = xcb_generate_id(m_c);
        xcb_create_pixmap(m_c, 1, pixmap, m_root, std::uint16_t(box.width),
                          std::uint16_t(box.height));
        const xcb_gcontext_t gc = xcb_generate_id(m_c);
        // Values must follow the order of the mask bits: foreground, background, font.
        const std::uint32_t clear[] = {0, 0, m_font};
        xcb_create_gc(m_c, gc, pixmap, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, clear);
        const xcb_rectangle_t all{0, 0, std::uint16_t(box.width), std::uint16_t(box.height)};
        // A new pixmap has undefined contents, so it is filled with 0 before the glyph is drawn
        // with 1.
        xcb_poly_fill_rectangle(m_c, pixmap, gc, 1, &all);
        const std::uint32_t ink = 1;
        xcb_change_gc(m_c, gc, XCB_GC_FOREGROUND, &ink);
        const std::uint8_t text[] = {1, 0, std::uint8_t(glyph)}; // one glyph, no delta
        xcb_poly_text_8(m_c, pixmap, gc, std::int16_t(box.hotX), std::int16_t(box.hotY),
                        sizeof text, text);
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_XY_PIXMAP, pixmap, 0, 0, std::uint16_t(box.width),
                          std::uint16_t(box.height), 1),
            nullptr));
        // Freed before the reply is checked, so a failed read leaves nothing behind on the server.
        xcb_free_gc(m_c, gc);
        xcb_free_pixmap(m_c, pixmap);
        if (!image)
            return {};
        const int pad = std::max<int>(m_scanlinePad, 8);
        // Rows are padded to whole units: 10 pixels with a pad of 32 take 32 bits, a stride of 4
        // bytes.
        const int stride = (box.width + pad - 1) / pad * pad / 8;
        if (xcb_get_image_data_length(image.get()) < stride * box.height)
            return {};
        const std::uint8_t* data = xcb_get_image_data(image.get());
        std::vector<std::uint8_t> out(std::size_t(box.width) * box.height);
        for (int y = 0; y < box.height; ++y) {
            for (int x = 0; x < box.width; ++x) {
                const std::uint8_t byte = data[y * stride + x / 8];
                // Pixel 10 lies in byte 1, at bit 2 when the lowest bit comes first and at bit 5
                // otherwise.
                const int bit = m_lsbFirst ? x % 8 : 7 - x % 8;
                out[std::size_t(y) * box.width + x] = (byte >> bit) & 1;
            }
        }
        return out;
    }

private:
    // Points into m_info, so the result lives as long as the font object; null for a glyph outside
    // the font's range.
    const xcb_charinfo_t* charInfo(std::uint16_t glyph) const
    {
        if (!m_info || glyph < m_info->min_char_or_byte2 || glyph > m_info->max_char_or_byte2)
            return nullptr;
        const int count = xcb_query_font_char_infos_length(m_info.get());
        if (count == 0)
            return &m_info->max_bounds; // every glyph has the same metrics
        const int index = glyph - m_info->min_char_or_byte2;
        return index < count ? xcb_query_font_char_infos(m_info.get()) + index : nullptr;
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    xcb_font_t m_font = 0;
    Reply<xcb_query_font_reply_t> m_info;
    bool m_lsbFirst = true;
    int m_scanlinePad = 32;
};

} // namespace

std::vector<StandardCursorPicture> x11StandardCursorPictures(xcb_connection_t* connection,
                                                             std::uint32_t root)
{
    CursorFont font(connection, root);
    if (!font.isOpen())
        return {};
    std::vector<StandardCursorPicture> out;
    for (const StandardGlyph& standard : kStandardGlyphs) {
        const std::uint16_t maskGlyph = standard.glyph + 1;
        const auto box = font.box(maskGlyph);
        if (!box)
            continue;
        const auto mask = font.bits(maskGlyph, *box);
        const auto source = font.bits(standard.glyph, *box);
        if (mask.empty() || source.empty())
            continue;
        // The server shows a glyph cursor opaque where the mask is set: in the foreground
        // colour where the source is set too, else in the background colour.
        const QRgb colourings[][2] = {{0xff000000, 0xffffffff}, {0xffffffff, 0xff000000}};
        for (const auto& colours : colourings) {
            QImage image(box->width, box->height, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < box->height; ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < box->width; ++x) {
                    const std::size_t i = std::size_t(y) * box->width + x;
                    // Mask 0 is transparent whatever the source says. The values are fully opaque
                    // or zero, so premultiplied and straight alpha agree.
                    row[x] = mask[i] ? colours[source[i] ? 0 : 1] : 0;
                }
            }
            out.push_back({standard.kind, image, QPoint(box->hotX, box->hotY)});
        }
    }
    return out;
}

} // namespace frambolt
