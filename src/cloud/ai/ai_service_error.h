#pragma once

// The fixed failures of the AI features, one list for all of them. A feature's error table
// (AIErrorTable) names the cases it reports, in its own order (a case's code is its place
// there), with the sentence the user reads for each. Pure value; any thread.

namespace frambolt {

enum class AIServiceError {
    // The service refused the request; its words stand in for the sentence when it sent any.
    requestFailed,
    // The service could not do the edit asked for; its words stand in as above.
    editFailed,
    authenticationRequired,
    missingAPIKey,
    malformedAPIKey,
    // The shared backend does not answer; the local path (a key of one's own) still can.
    backendUnavailable,
    invalidResponse,
    // A well-formed reply whose captions cannot be read.
    invalidCaptionResponse,
    // A successful reply without the audio it should carry.
    missingAudioData,
    // No functions base is configured: nothing was sent.
    cloudProjectRequired,
};

} // namespace frambolt
