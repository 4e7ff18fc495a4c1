#include "core/boxed_optional.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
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

TEST(BoxedOptional, CopiesShareTheirValueUntilOneIsWritten)
{
    BoxedOptional<Look> original(Look{"blue", {1}});
    const BoxedOptional<Look> copy = original;
    EXPECT_EQ(&*copy, &*std::as_const(original)); // no copy of the value yet

    // A value held from the box never changes: the box writes to a copy of its own.
    const std::shared_ptr<const Look> held = original.sharedValue();
    original->background = "red";
    EXPECT_EQ(held->background, "blue");
    EXPECT_EQ(copy->background, "blue");
    EXPECT_NE(held.get(), &*std::as_const(original));

    // Assigned values, values moved out and values made in place leave the sharers alone.
    BoxedOptional<Look> third = copy;
    third = Look{"green", {}};
    BoxedOptional<Look> fourth = copy;
    const Look taken = *std::move(fourth);
    BoxedOptional<Look> fifth = copy;
    fifth.value().keyframes.push_back(2);
    EXPECT_EQ(taken.background, "blue");
    EXPECT_EQ(*copy, (Look{"blue", {1}}));
    EXPECT_EQ(held.get(), &*copy);

    // A box alone with its value changes it in place.
    BoxedOptional<Look> alone(Look{"teal", {}});
    const Look* before = &*std::as_const(alone);
    alone->keyframes.push_back(3);
    alone = Look{"navy", {}};
    EXPECT_EQ(&*std::as_const(alone), before);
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
