/*
 * Checks the text that is sent to the assistant's model, without any network. Prompts are built
 * per profile from a knowledge base, which is the built-in one or a file that replaces it, and
 * each must end with the answer format that replies are later split by. The compatibility prompt
 * packs the same instructions, the project context and the user's request into one text. The last
 * test pins the token estimate for plain text.
 */
#include "cloud/assistant/project_chat_prompts.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace frambolt {
namespace {

using namespace ProjectChatPrompts;
using Profile = ProjectChatPromptProfile;

// Written out by hand, so a new profile is covered by the format test only once it is added here.
constexpr Profile allProfiles[] = {Profile::conversation,      Profile::fullProject,
                                   Profile::focusedOperations, Profile::focusedOperationsRecovery,
                                   Profile::captionSegments,   Profile::captionSegmentsRecovery};

TEST(ProjectChatPrompts, EveryPromptEndsWithTheAnswerFormat)
{
    const QString knowledge = builtInKnowledgeBaseMarkdown();
    for (Profile profile : allProfiles) {
        SCOPED_TRACE(promptProfileCaseName(profile).toStdString());
        const QString prompt = instructions(profile, knowledge);
        EXPECT_TRUE(prompt.startsWith(
            "You are Nimbra, the Frambolt AI assistant inside a native video editor.\n\n"));
        const qsizetype format =
            prompt.indexOf("Always reply in exactly this format:\n\nRESPONSE:\n");
        ASSERT_GT(format, 0);
        // Each search starts just past the previous match, so the markers must appear in this
        // order after the start of the format. An earlier mention of a marker in the instructions
        // does not count.
        qsizetype last = format;
        for (const char* marker : {"\nRESPONSE:\n", "\n\nEDIT_SUMMARY:\n", "\n\nOPERATIONS_JSON:\n",
                                   "\n\nPROJECT_JSON:\n"}) {
            const qsizetype at = prompt.indexOf(QLatin1String(marker), last);
            ASSERT_GE(at, last) << marker;
            last = at + 1;
        }
        // 14 is the length of "PROJECT_JSON:\n". What follows the last marker must be a single
        // placeholder in angle brackets, so nothing may be appended after the format.
        const QString tail = prompt.mid(prompt.lastIndexOf("PROJECT_JSON:\n") + 14);
        EXPECT_TRUE(tail.startsWith('<') && tail.endsWith('>')) << tail.toStdString();
        EXPECT_FALSE(tail.contains('\n'));
        for (QChar c : prompt)
            ASSERT_LT(c.unicode(), 0x80);
    }
    EXPECT_TRUE(instructions(Profile::captionSegmentsRecovery, knowledge)
                    .endsWith("PROJECT_JSON:\n<NONE>"));
    EXPECT_TRUE(instructions(Profile::focusedOperations, knowledge)
                    .contains("OPERATIONS_JSON:\n<NONE or a ```json fenced code block containing "
                              "{\"mode\":\"operations\",\"operations\":[...]} >"));
}

TEST(ProjectChatPrompts, KnowledgeBaseAndItsOverride)
{
    const QString builtIn = builtInKnowledgeBaseMarkdown();
    EXPECT_TRUE(builtIn.startsWith("# Frambolt Nimbra Knowledge Base\n\n- "));
    // The first bullet counts as well, because the blank line after the heading also ends in a
    // line break.
    EXPECT_EQ(builtIn.count("\n- "), 29);
    const QString full = instructions(Profile::fullProject, builtIn);
    EXPECT_TRUE(full.contains("Frambolt knowledge base:\n" + builtIn + "\n\nBehaviors:\n"));

    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its bytes are on disk before the loader opens
    // the path.
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // A file replaces the built-in text only if it has usable content. Blank, wrongly encoded and
    // missing files fall back to the built-in text, and blank lines around good content are
    // trimmed.
    EXPECT_EQ(loadKnowledgeBaseMarkdown(write("blank.md", " \n\t\n")), builtIn);
    EXPECT_EQ(loadKnowledgeBaseMarkdown(write("own.md", "\n\n# Ours\n- rule\n\n")),
              "# Ours\n- rule");
    EXPECT_EQ(loadKnowledgeBaseMarkdown(write("bad.md", "# \xff\xfe")), builtIn);
    EXPECT_EQ(loadKnowledgeBaseMarkdown(dir.filePath("missing.md")), builtIn);
    EXPECT_EQ(loadKnowledgeBaseMarkdown(std::nullopt), builtIn);
}

TEST(ProjectChatPrompts, CompatibilityPromptParts)
{
    const QString knowledge = builtInKnowledgeBaseMarkdown();
    const QString base = instructions(Profile::conversation, knowledge);
    const QString without = compatibilityBackendPrompt(Profile::conversation, knowledge, "Hi",
                                                       "Summary", "{}", QString());
    EXPECT_EQ(without, base + "\n\nCurrent Frambolt context:\nSummary\n\nCurrent Frambolt JSON "
                              "context:\n```json\n{}\n```\n\nUser request:\nHi");
    // A prefix of 23 characters plus 4977 makes 5000, of which the prompt quotes just the first
    // 160.
    const QString dataURL = "data:image/jpeg;base64," + QString(4977, 'A');
    const QString with = compatibilityBackendPrompt(Profile::conversation, knowledge, "Hi",
                                                    "Summary", "{}", dataURL);
    // The part after the instructions starts with a blank line, so section 0 is empty, section 1
    // is the context summary and section 2 is the note about the preview.
    const QString note = with.mid(base.size()).section("\n\n", 2, 2);
    EXPECT_TRUE(note.startsWith("A current preview frame exists in the native editor"));
    EXPECT_TRUE(note.endsWith("Preview frame reference:\n" + dataURL.left(160)));
}

TEST(ProjectChatPrompts, TokenEstimates)
{
    const auto words = [](int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << "a";
        return list.join(' ');
    };
    struct Case {
        QString text;
        qint64 tokens;
    };
    // The values fit the larger of characters / 4 and words * 1.15, both rounded up: 40 letters
    // give 10, and 20 one-letter words give 23 although their 39 characters give 10. An emoji with
    // a skin tone counts as one character, so five give 2. The Unicode line separators in the last
    // case split words: 3 * 1.15 = 3.45, so 4. Blank text gives 0.
    const Case cases[] = {
        {"  \n", 0},
        {"Hello world", 3},
        {QString(40, 'w'), 10},
        {words(20), 23},
        {words(100), 115},
        {QString::fromUtf8("👍🏽👍🏽👍🏽👍🏽👍🏽"), 2},
        {"a\u2028b\u0085c", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(approximateTextTokenCount(c.text), c.tokens) << c.text.toStdString();
}

} // namespace
} // namespace frambolt
