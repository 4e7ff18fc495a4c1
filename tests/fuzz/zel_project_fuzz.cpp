// A .zel project document: a decoded project encodes, and its bytes decode to the same
// project and encode to the same bytes.

#include "fuzz_check.h"

#include "project/zel_project_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const ZelProjectService service;
    const auto project = service.decodeProject(fuzz::bytesOf(data, size));
    if (!project)
        return 0;
    const auto encoded = service.encodedData(*project);
    fuzz::check(encoded.has_value(), "a decoded project encodes");
    const auto again = service.decodeProject(*encoded);
    fuzz::check(again.has_value(), "an encoded project decodes");
    fuzz::check(*again == *project, "the project survives a round trip");
    fuzz::check(service.encodedData(*again) == encoded, "equal projects give equal bytes");
    return 0;
}
