// The economy of the shipped content: what the first won levels pay against what the shop asks.
// A new player should buy a first skin with about the third won level: three typical wins of the
// first levels pay at least the first price, two do not. "Typical" is every enemy killed, a
// perfect slice in four kills, no combos or bounces and no win video; the coins placed along the
// tracks count too. The kill counts come from the level records, the scores from GameConfig and
// the prices from the shop's buy buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "game/flow/GameConfig.h"
#include "game/items/ItemCostOverride.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(DISCRAIL_SOURCE_DIR) / "content";

nlohmann::json Read(const fs::path& p) {
    std::ifstream in(p);
    EXPECT_TRUE(in) << p;
    return in ? nlohmann::json::parse(in) : nlohmann::json{};
}

// Enemies of level n's record (hostages are not killed) and the coins of its scene.
struct LevelPay {
    int kills = 0, coins = 0;
};
LevelPay Of(int n) {
    LevelPay pay;
    nlohmann::json record = Read(kContent / "levels" / (std::to_string(n) + ".json"));
    for (const auto& block : record.value("blocks", nlohmann::json::array()))
        for (const auto& entry : block.value("encounter", nlohmann::json::array()))
            if (entry.value("enemy", "") != "Hostage") ++pay.kills;
    std::ifstream scene(kContent / "scenes" / "levels" / (std::to_string(n) + ".json"));
    std::string text((std::istreambuf_iterator<char>(scene)), std::istreambuf_iterator<char>());
    // A coin is written out in full or as an instance of the coin prefab.
    for (const char* mark : {"\"CurrencyTag\"", "\"prefabs/pickups/Coin.json\""})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
            ++pay.coins;
    return pay;
}

TEST(Balance, ThreeTypicalWinsOfTheFirstLevelsBuyTheFirstSkinAndTwoDoNot) {
    Korvel::GameConfig config =
        Korvel::GameConfig::FromJson(Read(kContent / "settings" / "GameConfig.json"), "GameConfig.json");
    const auto& pv = config.playerVariables;
    auto typical = [&](int n) {
        LevelPay p = Of(n);
        return p.kills * pv.normalKillScore + p.kills / 4 * pv.perfectKillScore + p.coins;
    };

    // The shop's price of a type's first skin: a fresh install owns one item of each type.
    TestWorld tw;
    Engine::GameObject* shop =
        Engine::Resources::Load<Engine::GameObject>(tw.world(), "prefabs/items/Shop", nullptr);
    ASSERT_NE(shop, nullptr);
    auto overrides = shop->GetComponentsInChildren<Korvel::Items::ItemCostOverride>(true);
    ASSERT_EQ(overrides.size(), 2u) << "one buy button per skin type";
    const int price = overrides[0]->baseCost + overrides[0]->increasePerUnlock;
    for (auto* o : overrides)
        EXPECT_EQ(o->baseCost + o->increasePerUnlock, price) << "both types start at one price";

    for (int n = 1; n <= 3; ++n)
        EXPECT_GT(Of(n).kills, 0) << "level " << n << " holds enemies";
    const int two = typical(1) + typical(2), three = two + typical(3);
    EXPECT_LT(two, price) << "two wins do not buy a skin yet";
    EXPECT_GE(three, price) << "the third win does";
    // Not by a fluke of bonuses: the bare kills of three levels pay it too, and two wins with
    // every second kill perfect still fall short.
    EXPECT_GE((Of(1).kills + Of(2).kills + Of(3).kills) * pv.normalKillScore, price);
    EXPECT_LT((Of(1).kills + Of(2).kills) * pv.normalKillScore +
                  (Of(1).kills + Of(2).kills) / 2 * pv.perfectKillScore,
              price);
}

} // namespace
