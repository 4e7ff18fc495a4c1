/*
 * Builds a set of functions that ask the model at call time instead of copying its state, so an
 * access made before sign-in follows later account changes. Usage totals and ID tokens come back
 * through callbacks, an ID token failure as the error's description.
 */
#include "app/model/ai_access_port.h"

#include "app/model/app_model.h"
#include "app/model/account/account_session.h"
#include "app/model/account/ai_usage_recording.h"
#include "cloud/auth_service.h"

namespace frambolt {

AIAccess makeAIAccess(const AppModel& model)
{
    const AppModel* m = &model;
    AIAccess access;
    access.authenticatedUserID = [m]() -> std::optional<QString> {
        const auto& user = m->accountSession().authenticatedUser();
        return user ? std::optional(user->uid) : std::nullopt;
    };
    access.functionsBaseURL = [m] { return m->accountSession().resolvedFirebaseFunctionsBaseURL(); };
    access.canUseFramboltAIBackend = [m] { return m->accountSession().canUseFramboltAIBackend(); };
    access.isAITokenLimitReached = [m] { return m->accountSession().isAITokenLimitReached(); };
    access.refreshAIUsageSummary = [m](AIAccess::UsageSummaryDone done) {
        m->aiUsageRecording().refreshAIUsageSummaryFromServer(
            [done = std::move(done)](const FramboltAIUsageSummary& summary) {
                // An empty callback still lets the refresh run; only its answer is dropped.
                if (done)
                    done(summary.totalTokensUsed, summary.tokenLimit);
            });
    };
    // Looked up once, here: without a cloud account service, currentIDToken stays as AIAccess
    // initialises it.
    if (AuthService* auth = m->services().get<AuthStateSource>().cloudAuthService()) {
        access.currentIDToken = [auth](AIAccess::IDTokenDone done) {
            auth->currentIDToken([done = std::move(done)](std::expected<QString, AuthError> token) {
                if (token)
                    done(*token);
                else
                    done(std::unexpected(token.error().description()));
            });
        };
    }
    return access;
}

} // namespace frambolt
