// The account documents an administrator lists, as the database hands them over from any
// writer. The input is the fields object in the wire form; everything is read through the
// administration readers, the search match and the listing order.

#include "fuzz_check.h"

#include "cloud/admin/admin_user_service.h"
#include "cloud/admin/managed_user.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const nlohmann::json fields = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (fields.is_discarded() || !fields.is_object())
        return 0;

    const FramboltManagedUser user =
        ManagedUserDocument::managedUser(QStringLiteral("u1"), fields, FramboltAIUsageSummary{});
    fuzz::check(user.id == QStringLiteral("u1"), "the record keeps its document's ID");
    fuzz::check(!user.emailDisplay().isEmpty(), "an address or its placeholder is shown");
    fuzz::check(!user.email || (!user.email->isEmpty() && *user.email == user.email->trimmed()),
                "an address is trimmed and never blank");
    fuzz::check(ManagedUserDocument::matchesSearch(QStringLiteral("u1"), fields, QString()),
                "a blank search matches every account");
    fuzz::check(
        ManagedUserDocument::matchesSearch(QStringLiteral("u1"), fields, QStringLiteral("U1")),
        "the ID matches in any letter case");
    const auto plan = user.profile.normalizedSubscriptionPlan();
    fuzz::check(plan == "free" || plan == "pro" || plan == "pro_plus", "a known plan");

    std::vector<DocumentSnapshot> documents{{"users/b", true, fields, {}},
                                            {"users/a", true, fields, {}}};
    FramboltAdminUserService::sortByCreationDateDescending(documents);
    fuzz::check(documents.size() == 2 && documents[0].path == "users/a",
                "equal dates list by ascending ID");
    return 0;
}
