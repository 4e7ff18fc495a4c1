/*
 * Compares the hash with two well-known digests, then with Qt's own hash for data fed in pieces.
 */
#include "core/sha256.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using frambolt::Sha256;

TEST(Sha256, GivesTheStandardDigests)
{
    EXPECT_EQ(Sha256::hexDigestOf(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hexDigestOf("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, HashesDataAddedInPiecesLikeTheWhole)
{
    // Larger than a block and not a multiple of one, cut at uneven places.
    QByteArray bytes;
    // The i / 251 term breaks the pattern's repeat every 256 bytes, so that swapped blocks would
    // show.
    for (int i = 0; i < 100'003; ++i)
        bytes.append(char(i * 7 + i / 251));
    Sha256 pieces;
    const QByteArrayView all(bytes);
    // One byte opens a block, the empty piece must change nothing, 4095 more end exactly on a
    // 64-byte boundary, and the rest leaves 35 bytes over.
    pieces.addData(all.first(1));
    pieces.addData(all.sliced(1, 0));
    pieces.addData(all.sliced(1, 4'095));
    pieces.addData(all.sliced(4'096));
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(pieces.hexDigest(), expected);
    EXPECT_EQ(Sha256::hexDigestOf(bytes), expected);
}
