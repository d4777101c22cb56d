/*
 * Checks a read-only view over a shared map: reads go to the wrapped map, while writes throw and
 * leave it as it was. The fixture keeps its own pointer to the map, so a test can change the map
 * behind the view and see the change through it. Copying out and construction are tested for their
 * refusals too: a target that is too small and a null map.
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "game/util/ReadOnlyDictionary.h"

namespace {

using Map = std::map<std::string, int>;
using View = ReadOnlyDictionary<std::string, int>;

class ReadOnlyDictionaryTest : public ::testing::Test {
protected:
    // The view is built from this pointer, so source has to be declared, and thereby initialised,
    // first.
    std::shared_ptr<Map> source = std::make_shared<Map>(Map{{"a", 1}, {"b", 2}});
    View view{source};
};

TEST_F(ReadOnlyDictionaryTest, ReadsAreForwarded) {
    EXPECT_TRUE(view.IsReadOnly());
    EXPECT_EQ(view.Count(), 2u);
    EXPECT_TRUE(view.ContainsKey("a"));
    EXPECT_FALSE(view.ContainsKey("z"));
    EXPECT_EQ(view["b"], 2);
    EXPECT_THROW(view["z"], std::out_of_range);

    // -7 is not in the map, so the 1 below can only have come from the lookup.
    int value = -7;
    EXPECT_TRUE(view.TryGetValue("a", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(view.TryGetValue("z", value));

    EXPECT_TRUE(view.Contains({"a", 1}));
    EXPECT_FALSE(view.Contains({"a", 2}));  // the value must match too
    EXPECT_FALSE(view.Contains({"z", 1}));

    // The expected order is that of std::map, sorted by key; the values follow their keys.
    EXPECT_EQ(std::vector<std::string>(view.Keys().begin(), view.Keys().end()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(std::vector<int>(view.Values().begin(), view.Values().end()), (std::vector<int>{1, 2}));
    EXPECT_EQ(Map(view.begin(), view.end()), *source);
}

TEST_F(ReadOnlyDictionaryTest, EveryWriteIsRefusedAndChangesNothing) {
    // Writes that would change nothing in a plain map, such as removing a missing key, must throw
    // as well: the refusal does not depend on the contents.
    const std::vector<std::pair<const char*, std::function<void(View&)>>> writes = {
        {"Add(key, value)", [](View& v) { v.Add("c", 3); }},
        {"Add(existing key)", [](View& v) { v.Add("a", 9); }},
        {"Add(pair)", [](View& v) { v.Add(View::value_type{"c", 3}); }},
        {"Remove(key)", [](View& v) { v.Remove("a"); }},
        {"Remove(missing key)", [](View& v) { v.Remove("z"); }},
        {"Remove(pair)", [](View& v) { v.Remove(View::value_type{"a", 1}); }},
        {"Clear()", [](View& v) { v.Clear(); }},
        {"Set(key, value)", [](View& v) { v.Set("a", 5); }},
        {"Set(new key)", [](View& v) { v.Set("c", 5); }},
    };
    // A copy of the contents, not of the pointer, or the comparison would hold whatever happened.
    const Map before = *source;
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        try {
            write(view);
            // ADD_FAILURE records the failure and goes on, so the remaining writes are still
            // tried.
            ADD_FAILURE() << "write was allowed";
        } catch (const NotSupportedException& e) {
            EXPECT_STREQ(e.what(), "This dictionary is read-only");
        }
        EXPECT_EQ(*source, before);
    }
    static_assert(std::is_base_of_v<std::logic_error, NotSupportedException>);
}

TEST_F(ReadOnlyDictionaryTest, ChangesToTheWrappedDictionaryShowThrough) {
    (*source)["c"] = 3;
    source->erase("a");
    // One entry added and one erased leaves 2, the same count as before, so the key checks below
    // are what prove the change.
    EXPECT_EQ(view.Count(), 2u);
    EXPECT_TRUE(view.ContainsKey("c"));
    EXPECT_FALSE(view.ContainsKey("a"));
    EXPECT_EQ(std::vector<std::string>(view.Keys().begin(), view.Keys().end()), (std::vector<std::string>{"b", "c"}));

    // The same holds for a hash map underneath.
    auto hashed = std::make_shared<std::unordered_map<int, std::string>>();
    // The third argument names the wrapped map type, which has to be given when it is not the
    // default.
    ReadOnlyDictionary<int, std::string, std::unordered_map<int, std::string>> hashedView(hashed);
    (*hashed)[4] = "four";
    EXPECT_EQ(hashedView[4], "four");
    EXPECT_EQ(hashedView.Count(), 1u);
}

TEST_F(ReadOnlyDictionaryTest, CopyToWritesFromTheIndexOrNothingWhenItDoesNotFit) {
    std::vector<std::pair<std::string, int>> array(3, {"-", 0});
    // Index 1 plus two entries fills the three places exactly; the element before the index is
    // left alone.
    view.CopyTo(std::span(array), 1);
    EXPECT_EQ(array, (std::vector<std::pair<std::string, int>>{{"-", 0}, {"a", 1}, {"b", 2}}));

    std::vector<std::pair<std::string, int>> small(2, {"-", 0});
    const auto untouched = small;
    // 1 + 2 = 3 places are needed and there are 2. The first entry would still have fitted, so the
    // comparison below shows that the size is checked before anything is written.
    EXPECT_THROW(view.CopyTo(std::span(small), 1), std::out_of_range);
    // Here the index itself lies past the end, where an unsigned 2 - 5 would wrap to a huge amount
    // of free room.
    EXPECT_THROW(view.CopyTo(std::span(small), 5), std::out_of_range);
    EXPECT_EQ(small, untouched);
}

TEST(ReadOnlyDictionaryConstruction, RefusesToWrapNothing) {
    // Refused at construction, so a view always has a map to read from.
    EXPECT_THROW(View(std::shared_ptr<Map>()), std::invalid_argument);
}

}  // namespace
