/*
 * Checks the statistics screen by writing counters into the preference store, calling Show and
 * reading the label texts back from the tree. Show is what carries stored values to the labels, so
 * each test saves first and shows afterwards. Single-player and multiplayer figures come from
 * separate keys and land in separate label groups.
 */
#include <gtest/gtest.h>

#include <locale>

#include "shell/Prefs.h"
#include "tests/shell/ShellScreensFixture.h"

namespace gsd {
namespace {

class StatisticsUITest : public ShellScreensTest {
protected:
    // Builds label names by joining group and counter, as in "SingleplayerWins", and returns the
    // texts in the fixed order wins, losses, accuracy, destroyed ships that the expected lists
    // follow.
    std::vector<std::string> Texts(const char* group) {
        std::vector<std::string> texts;
        for (const char* counter : {"Wins", "Losses", "Accuracy", "DestroyedShips"})
            texts.push_back(tree.ReadText(std::string(group) + counter).Value());
        return texts;
    }
};

TEST_F(StatisticsUITest, WithNoGamesPlayedEveryCounterIsZero) {
    Start();
    statistics->Show();
    // With no shots stored the accuracy would be 0 divided by 0, so the screen has to show "0.00"
    // instead of a not-a-number text.
    const std::vector<std::string> zero{"0", "0", "0.00", "0"};
    EXPECT_EQ(Texts("Singleplayer"), zero);
    EXPECT_EQ(Texts("Multiplayer"), zero);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"StatisticsPanel"});
}

TEST_F(StatisticsUITest, AccuracyIsHitsPerShotWithTwoDecimals) {
    const struct {
        int hits;
        int misses;
        const char* shown;
    } cases[] = {
        {4, 3, "57.14"}, {1, 2, "33.33"}, {17, 3, "85.00"}, {5, 0, "100.00"}, {0, 9, "0.00"}, {2, 1, "66.67"},
    };
    Start();
    for (const auto& c : cases) {
        Prefs::Save("shot_hit_count", c.hits);
        Prefs::Save("shot_miss_count", c.misses);
        statistics->Show();
        EXPECT_EQ(tree.ReadText("SingleplayerAccuracy").Value(), c.shown) << c.hits << " hits, " << c.misses << " misses";
    }
}

// A locale whose decimal mark is a comma, as on many players' devices.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(StatisticsUITest, TheDecimalMarkIsAPointWhateverTheLocale) {
    // The locale takes ownership of the facet, so the new needs no delete. The global locale is
    // switched before the shell starts, so that streams created from then on would pick up the
    // comma.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    Start();
    Prefs::Save("shot_hit_count", 4);
    Prefs::Save("shot_miss_count", 3);
    statistics->Show();
    // The label was already written under the comma locale. Restoring the old one before the check
    // keeps the setting from reaching other tests in the process.
    std::locale::global(previous);
    EXPECT_EQ(tree.ReadText("SingleplayerAccuracy").Value(), "57.14");
}

TEST_F(StatisticsUITest, MultiplayerCountersAreKeptApartAndTheScreenIsRefilledOnEveryShow) {
    Start();
    Prefs::Save("win", 2);
    Prefs::Save("lose", 1);
    Prefs::Save("destroyed_ships_count", 15);
    Prefs::Save("internet_game_win", 7);
    Prefs::Save("internet_game_lose", 4);
    Prefs::Save("internet_game_shot_hit_count", 1);
    Prefs::Save("internet_game_shot_miss_count", 2);
    Prefs::Save("internet_game_destroyed_ships_count", 40);
    statistics->Show();
    // No single-player shots are stored, so its accuracy stays 0.00 although the multiplayer one
    // is 1 / (1 + 2) = 33.33. A mix-up of the keys would show in either list.
    EXPECT_EQ(Texts("Singleplayer"), (std::vector<std::string>{"2", "1", "0.00", "15"}));
    EXPECT_EQ(Texts("Multiplayer"), (std::vector<std::string>{"7", "4", "33.33", "40"}));

    // The stored 2 becomes 3, and a second Show on the same screen has to read the store anew.
    Prefs::Add("win", 1);
    statistics->Show();
    EXPECT_EQ(tree.ReadText("SingleplayerWins").Value(), "3");
}

}  // namespace
}  // namespace gsd
