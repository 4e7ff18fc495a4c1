#include "core/boxed_optional.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using frambolt::BoxedOptional;

namespace {

struct Look {
    std::string background;
    std::vector<int> keyframes;
    bool operator==(const Look&) const = default;
};

} // namespace

TEST(BoxedOptional, CopiesOwnTheirValue)
{
    BoxedOptional<Look> original(Look{"blue", {1, 2}});
    BoxedOptional<Look> copy = original;
    copy->background = "red";
    copy->keyframes.push_back(3);
    EXPECT_EQ(original->background, "blue");
    EXPECT_EQ(original->keyframes, (std::vector<int>{1, 2}));

    // Assigned over an existing value, and from itself.
    original = copy;
    EXPECT_EQ(*original, *copy);
    copy->background = "green";
    EXPECT_EQ(original->background, "red");
    original = *&original;
    EXPECT_EQ(original->background, "red");

    // A move leaves the source empty; copies of an empty box are empty.
    BoxedOptional<Look> moved = std::move(copy);
    EXPECT_EQ(moved->background, "green");
    EXPECT_FALSE(copy); // NOLINT(bugprone-use-after-move): a moved-from box is empty
    const BoxedOptional<Look> empty;
    const BoxedOptional<Look> emptyCopy = empty;
    EXPECT_FALSE(emptyCopy.has_value());
}

TEST(BoxedOptional, ComparesAndConvertsLikeAnOptional)
{
    const BoxedOptional<Look> none;
    const BoxedOptional<Look> blue(Look{"blue", {}});
    const BoxedOptional<Look> otherBlue(std::optional(Look{"blue", {}}));
    EXPECT_EQ(blue, otherBlue); // equal values in different boxes
    EXPECT_NE(blue, none);
    EXPECT_EQ(none, BoxedOptional<Look>(std::nullopt));
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(blue, std::optional(Look{"blue", {}}));
    EXPECT_FALSE(blue == std::optional<Look>());
    EXPECT_EQ(blue.toOptional(), std::optional(Look{"blue", {}}));
    EXPECT_EQ(none.toOptional(), std::nullopt);
    EXPECT_EQ(none.value_or(Look{"grey", {}}).background, "grey");
    EXPECT_EQ(blue.value_or(Look{"grey", {}}).background, "blue");
    EXPECT_THROW((void)none.value(), std::bad_optional_access);

    BoxedOptional<Look> box;
    box = std::optional(Look{"red", {}});
    EXPECT_EQ(box->background, "red");
    box = std::optional<Look>();
    EXPECT_FALSE(box);
    box.emplace(Look{"teal", {4}});
    EXPECT_EQ(box->keyframes, std::vector<int>{4});
    box.reset();
    EXPECT_EQ(box, none);
}
