/*
 * Builds the SPA pods with which a stream's consumer says what it takes: first the raw video
 * formats, then, with a format agreed, the buffers and metadata blocks. Each pod is written
 * through the caller's builder and the returned pointers lead into its storage, so that storage
 * must stay in place until the pods have been used. No state is kept between calls.
 */
#include "capture/wayland/pipewire_stream_params.h"

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

namespace frambolt {

std::int32_t cursorMetaBlockSize(int side)
{
    // Four bytes a pixel after the two headers: a side of 256 gives 262144 bytes of pixels, the
    // largest side asked for (1024) 4194304.
    return std::int32_t(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) +
           std::int32_t(side) * side * 4;
}

const spa_pod* videoFormatParam(spa_pod_builder& builder)
{
    const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080);
    const spa_rectangle smallest = SPA_RECTANGLE(1, 1);
    const spa_rectangle largest = SPA_RECTANGLE(16384, 16384);
    const spa_fraction defaultRate = SPA_FRACTION(60, 1);
    // A rate of 0/1 is how PipeWire names a variable rate, so the range must start there to meet
    // such streams.
    const spa_fraction slowest = SPA_FRACTION(0, 1);
    const spa_fraction fastest = SPA_FRACTION(1000, 1);
    // A choice lists its preferred value first and then the alternatives, hence five ids for four
    // formats, with BGRx twice.
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &smallest, &largest),
        SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &slowest, &fastest)));
}

std::size_t bufferParams(spa_pod_builder& builder, std::span<const spa_pod*> params)
{
    // A span too short gets nothing rather than part of the list.
    if (params.size() < 4)
        return 0;
    // Four buffers preferred, 2 to 16 accepted, each with one block, as the packed formats need a
    // single plane. The data types are a mask with one bit per type.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd) |
                                 (1 << SPA_DATA_DmaBuf))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    // Any block from the pointer word alone up to the largest shape: the desktop's own size is
    // the one agreed.
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(cursorMetaBlockSize(256), int(sizeof(spa_meta_cursor)),
                                 cursorMetaBlockSize(largestCursorBlockSide))));
    // A window's stream may be larger than the window and say which part it fills.
    params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_VideoCrop), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
    return 4;
}

} // namespace frambolt
