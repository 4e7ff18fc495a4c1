// AuthService::ensureUserDocument: the account's users document, kept current on every
// sign-in, listener report and profile refresh, and read back into the profile.

#include "cloud/auth_service.h"

#include "cloud/cloud_log.h"
#include "cloud/document_client.h"
#include "cloud/user_profile_document.h"
#include "core/main_thread_check.h"

#include <QPointer>

#include <memory>

namespace frambolt {

namespace {

struct DocumentStep {
    QString path;
    docvalue::Fields oldData = docvalue::Fields::object();
    bool existed = false;
    docvalue::Fields writeData = docvalue::Fields::object();
    std::function<void(std::optional<FramboltUserProfile>)> done;

    const docvalue::Fields& fallbackSource() const { return existed ? oldData : writeData; }
    void finish(const docvalue::Fields& source) { done(UserProfileDocument::profile(source)); }
};

// The sign-in fields of the document: e-mail and display name, never plan or role fields.
docvalue::Fields signInFields(const IdentityUser& user)
{
    docvalue::Fields fields = docvalue::Fields::object();
    if (user.email && !user.email->isEmpty())
        fields["email"] = docvalue::text(*user.email);
    std::optional<QString> name;
    if (user.displayName && !user.displayName->isEmpty())
        name = user.displayName;
    else if (user.email)
        name = UserProfileDocument::displayNameFromEmail(*user.email);
    if (name && !name->isEmpty())
        fields["displayName"] = docvalue::text(*name);
    return fields;
}

} // namespace

void AuthService::ensureUserDocument(const IdentityUser& user, bool /*isNewUser*/,
                                     std::function<void(std::optional<FramboltUserProfile>)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Whether the starting plan fields are written depends only on whether the document
    // exists, not on the new-user flag.
    if (!m_documents) {
        done(std::nullopt);
        return;
    }
    // Local accounts (a demo project without a database emulator) keep no users document:
    // the profile is that of an empty one, as when a read fails, without asking.
    if (!m_documents->hasStore()) {
        done(UserProfileDocument::profile(docvalue::Fields::object()));
        return;
    }
    auto step = std::make_shared<DocumentStep>();
    step->path =
        QStringLiteral("%1/%2").arg(QLatin1String(UserProfileDocument::collection), user.uid);
    step->done = std::move(done);
    QPointer<AuthService> self(this);
    const docvalue::Fields signIn = signInFields(user);

    m_documents->get(step->path, [self, step, signIn](auto snapshot) {
        if (!self)
            return;
        if (!snapshot) {
            qCWarning(lcCloud) << "The user document could not be read:" << snapshot.error().code;
            step->finish(docvalue::Fields::object());
            return;
        }
        step->existed = snapshot->exists;
        step->oldData = snapshot->fields;

        // Reads the document back after a successful write.
        auto readBack = [self, step] {
            if (!self)
                return;
            self->m_documents->get(step->path, [step](auto again) {
                if (!again) {
                    step->finish(step->fallbackSource());
                    return;
                }
                step->finish(again->fields.empty() ? step->fallbackSource() : again->fields);
            });
        };

        DocumentWrite write;
        write.path = step->path;
        write.fields = signIn;
        write.serverTimestampFields = {QStringLiteral("lastSignInTime")};
        if (!step->existed) {
            // The starting plan is written only into a document that still does not exist,
            // so a plan another writer set in the meantime is never replaced.
            write.fields["subscriptionPlan"] = docvalue::text(QStringLiteral("free"));
            write.fields["subscriptionStatus"] = docvalue::text(QStringLiteral("inactive"));
            write.fields["subscriptionUpdatedAt"] = docvalue::null();
            write.serverTimestampFields << QStringLiteral("createdAt");
            write.mustExist = false;
        }
        step->writeData = write.fields;

        self->m_documents->commit({write}, [self, step, signIn, readBack](auto written) {
            if (!self)
                return;
            if (written) {
                readBack();
                return;
            }
            const int code = written.error().code;
            if (!step->existed &&
                (code == DocumentError::failedPrecondition ||
                 code == DocumentError::alreadyExists || code == DocumentError::notFound)) {
                // Created meanwhile: refresh only the sign-in fields.
                DocumentWrite refresh;
                refresh.path = step->path;
                refresh.fields = signIn;
                refresh.serverTimestampFields = {QStringLiteral("lastSignInTime")};
                self->m_documents->commit({refresh}, [step, readBack](auto again) {
                    if (again)
                        readBack();
                    else
                        step->finish(step->fallbackSource());
                });
                return;
            }
            qCWarning(lcCloud) << "The user document could not be written:" << code;
            step->finish(step->fallbackSource());
        });
    });
}

} // namespace frambolt
