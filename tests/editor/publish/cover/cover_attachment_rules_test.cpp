#include "editor/model/publish/cover/cover_attachment_rules.h"

#include <QSet>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using AttachmentKind = CoverAttachmentKind;

// Which files exist is a set of paths here, so every case is written out.
struct Files {
    QSet<QString> present;
    CoverFileExists exists() const
    {
        return [this](const QUrl& url) { return present.contains(url.toLocalFile()); };
    }
};

CoverAttachment at(AttachmentKind kind, const QString& path)
{
    return {kind, QUrl::fromLocalFile(path)};
}

std::vector<QString> describe(const CoverAttachments& list)
{
    std::vector<QString> out;
    for (const auto& a : list)
        out.push_back(a.id());
    return out;
}

TEST(CoverAttachmentRules, NormalisationOrdersKindsDropsRepeatsAndCapsReferences)
{
    const Files files{
        {"/c/w.png", "/c/b.png", "/c/cam.png", "/c/s.png", "/c/r1.png", "/c/r2.png", "/c/r3.png"}};
    const CoverAttachments given{
        at(AttachmentKind::referenceImage, "/c/r1.png"),
        at(AttachmentKind::coverStyle, "/c/s.png"),
        at(AttachmentKind::cameraFrame, "/c/cam.png"),
        at(AttachmentKind::referenceImage, "/c/x/../r1.png"),
        at(AttachmentKind::videoFrame, "/c/w.png"),
        at(AttachmentKind::videoFrame, "/c/other.png"),
        at(AttachmentKind::backgroundFrame, "/c/b.png"),
        at(AttachmentKind::referenceImage, "/c/r2.png"),
        at(AttachmentKind::referenceImage, "/c/r3.png"),
        at(AttachmentKind::referenceImage, "/c/w.png"),
    };
    // Three existing main ingredients leave room for two reference images; the style never
    // counts; "x/../r1.png" is r1 again; w.png as a reference differs from w.png as window.
    EXPECT_EQ(describe(normalizedCoverAttachments(given, files.exists())),
              (std::vector<QString>{"videoFrame|/c/w.png", "backgroundFrame|/c/b.png",
                                    "cameraFrame|/c/cam.png", "coverStyle|/c/s.png",
                                    "referenceImage|/c/r1.png", "referenceImage|/c/r2.png"}));

    // While the camera file is missing, three reference images fit, and the camera keeps its
    // slot in the list but is not available.
    Files noCamera = files;
    noCamera.present.remove("/c/cam.png");
    const auto normalized = normalizedCoverAttachments(given, noCamera.exists());
    EXPECT_EQ(
        std::ranges::count(normalized, AttachmentKind::referenceImage, &CoverAttachment::kind), 3);
    const auto available = availableCoverAttachments(given, noCamera.exists());
    EXPECT_EQ(std::ranges::count(available, AttachmentKind::cameraFrame, &CoverAttachment::kind),
              0);
    EXPECT_EQ(selectedVisibleCoverAttachments(given, noCamera.exists()).size(), 5u);
}

TEST(CoverAttachmentRules, AddingObeysTheLimitAndReportsWhatWasAdded)
{
    Files files{{"/c/w.png", "/c/b.png", "/c/cam.png", "/c/r1.png", "/c/n1.png", "/c/n2.png"}};
    const CoverAttachments mains{at(AttachmentKind::videoFrame, "/c/w.png"),
                                 at(AttachmentKind::backgroundFrame, "/c/b.png"),
                                 at(AttachmentKind::cameraFrame, "/c/cam.png"),
                                 at(AttachmentKind::referenceImage, "/c/r1.png")};
    // Four visible: of three chosen files (one already attached as the window) one is added.
    auto one = addingCoverReferenceImages(mains,
                                          {QUrl::fromLocalFile("/c/./w.png"),
                                           QUrl::fromLocalFile("/c/n1.png"),
                                           QUrl::fromLocalFile("/c/n2.png")},
                                          files.exists());
    EXPECT_EQ(one.added, 1);
    EXPECT_EQ(one.status, "Added 1 cover reference image.");
    EXPECT_FALSE(one.statusIsError);
    EXPECT_EQ(one.list.back().id(), "referenceImage|/c/n1.png");

    // Five visible: the limit message, nothing added.
    auto full =
        addingCoverReferenceImages(one.list, {QUrl::fromLocalFile("/c/n2.png")}, files.exists());
    EXPECT_EQ(full.added, 0);
    EXPECT_EQ(full.status, "You can attach up to 5 cover reference images.");
    EXPECT_TRUE(full.statusIsError);

    // Two at once read in the plural; files already attached add nothing and say nothing.
    auto two = addingCoverReferenceImages(
        {}, {QUrl::fromLocalFile("/c/n1.png"), QUrl::fromLocalFile("/c/n2.png")}, files.exists());
    EXPECT_EQ(two.status, "Added 2 cover reference images.");
    auto none =
        addingCoverReferenceImages(two.list, {QUrl::fromLocalFile("/c/n2.png")}, files.exists());
    EXPECT_EQ(none.added, 0);
    EXPECT_FALSE(none.status);
}

TEST(CoverAttachmentRules, RemovingReplacingAndTheNumbersOfReferences)
{
    const Files files{{"/c/w.png", "/c/r1.png", "/c/r2.png", "/c/s.png", "/lib/pic.png"}};
    const CoverAttachments list{at(AttachmentKind::videoFrame, "/c/w.png"),
                                at(AttachmentKind::coverStyle, "/c/s.png"),
                                at(AttachmentKind::referenceImage, "/c/r1.png"),
                                at(AttachmentKind::referenceImage, "/c/r2.png")};
    const CoverAttachment second = at(AttachmentKind::referenceImage, "/c/r2.png");
    EXPECT_EQ(coverAttachmentTitle(second, list, files.exists()), "Reference 2");
    EXPECT_EQ(coverAttachmentTitle(list[1], list, files.exists()), "Cover Style");

    // The first reference leaves: the second becomes number 1.
    auto removed = removingCoverAttachment(list, list[2], {}, files.exists());
    EXPECT_EQ(coverAttachmentTitle(second, removed, files.exists()), "Reference 1");
    // The style is never removed; a main ingredient leaves its placeholder behind.
    EXPECT_EQ(removingCoverAttachment(list, list[1], {}, files.exists()),
              normalizedCoverAttachments(list, files.exists()));
    const CoverAttachment placeholder =
        at(AttachmentKind::videoFrame, "/c/frambolt-publish-cover-video-placeholder-T.png");
    auto emptied = removingCoverAttachment(list, list[0], placeholder, files.exists());
    EXPECT_EQ(emptied.front(), placeholder);
    EXPECT_TRUE(isAutomaticCoverIngredient(placeholder));

    // A picked picture keeps a reference's place; the status names the slot as it was.
    auto replaced = replacingCoverAttachment(list, list[2], QUrl::fromLocalFile("/lib/pic.png"),
                                             files.exists());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->status, "Selected Reference 1 from Media.");
    EXPECT_EQ(replaced->list[2].id(), "referenceImage|/lib/pic.png");
    EXPECT_EQ(replaced->list[3].id(), "referenceImage|/c/r2.png");
    // A main slot takes the library picture, which is then no automatic ingredient.
    auto window = replacingCoverAttachment(list, list[0], QUrl::fromLocalFile("/lib/pic.png"),
                                           files.exists());
    EXPECT_EQ(window->list.front().id(), "videoFrame|/lib/pic.png");
    EXPECT_FALSE(isAutomaticCoverIngredient(window->list.front()));
    EXPECT_FALSE(replacingCoverAttachment(list, list[1], QUrl::fromLocalFile("/lib/pic.png"),
                                          files.exists()));
}

} // namespace
} // namespace frambolt
